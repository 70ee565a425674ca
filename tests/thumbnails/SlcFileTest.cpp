/*
 * Checks how SlcFile recognises, reads, bounds and draws slice contours, using files built in
 * memory by TinySlc or by the fixture writer. The order of calls matters: readStream takes the
 * content and settles binary(), then the matching prepareForRenderBinary or prepareForRenderAscii
 * fills the layers and the box, and render comes last. Some tests make these calls one by one,
 * others let loadReader bring the reader to the point where layers can be inspected or drawn.
 * Damaged content is expected to keep what was read before the damage.
 */
#include "SlcFile.h"

#include "SlcFixtureWriter.h"
#include "ThumbnailTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using SlcFixtures::Layer;
using SlcFixtures::PlainHeader;
using SlcFixtures::Ring;
using SlcFixtures::square;
using SlcFixtures::TinySlc;

const float Infinity = std::numeric_limits<float>::infinity();

// A slice-contour file without the end mark, its layers as given.
TinySlc slcOf(std::vector<Layer> layers, bool endMark = true)
{
    // endMark defaults to true, so the mark is present unless the caller passes false.
    TinySlc file;
    file.layers = std::move(layers);
    file.endMark = endMark;
    // Follows the height of the last layer. Without layers it is 0, because back() may not be
    // called on an empty vector.
    file.top = file.layers.empty() ? 0 : file.layers.back().z;
    return file;
}

// The offset of the first layer in a TinySlc with its one sample entry.
int firstLayerOffset()
{
    // After the header come 256 reserved bytes, one byte with the number of sample entries, and 16
    // bytes for the single entry, which is four floats.
    return PlainHeader.size() + 256 + 1 + 16;
}

void putUint32(QByteArray &bytes, int offset, std::uint32_t value)
{
    // Copied bytewise because the offset need not be aligned for a 32-bit value. The caller must
    // keep offset + 4 within the array.
    std::memcpy(bytes.data() + offset, &value, 4);
}

// The layers as heights and rings, for comparing with what a file was made of.
std::vector<Layer> layersOf(const SlcFile &reader)
{
    std::vector<Layer> layers;
    for (const SlcFile::Layer &layer : reader.layers()) {
        // The reader keeps the height in each boundary, not in the layer, so a layer without
        // boundaries has lost its height and comes out as 0.
        Layer out{layer.empty() ? 0.f : layer.front().z, {}};
        for (const SlcFile::Boundary &boundary : layer) {
            Ring ring;
            // Points are stored flat as x, y, x, y. Testing i + 1 keeps the pair inside the vector
            // and also copes with an empty one, where size() - 1 would wrap around.
            for (std::size_t i = 0; i + 1 < boundary.points.size(); i += 2)
                ring.push_back({boundary.points[i], boundary.points[i + 1]});
            out.rings.push_back(ring);
        }
        layers.push_back(out);
    }
    return layers;
}

TEST(SlcFile, TellsBinaryFromText)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool binary;
    };
    const QByteArray afterHeader = PlainHeader + QByteArray(256, ' ');
    QByteArray highLast = afterHeader + QByteArray(99, '1');
    highLast[highLast.size() - 1] = char(0x80);
    QByteArray highHundredth = afterHeader + QByteArray(100, '1');
    highHundredth[highHundredth.size() - 1] = char(0xFF);
    // The rows fix the rule: without a 0x1A byte the content is text, even if its bytes are high.
    // Otherwise 256 bytes are skipped and the next 99 are searched for a byte of 0x80 or more.
    // Content that ends within the skipped part counts as binary.
    const Case cases[] = {
        {"no 0x1A byte: text", QByteArray(400, char(0x90)), false},
        {"empty content: text", QByteArray(), false},
        {"ending inside the 256 reserved bytes: binary", PlainHeader + QByteArray(255, ' '), true},
        {"ending exactly after them: text", afterHeader, false},
        {"a byte of 0x80 as the 99th after them: binary", highLast, true},
        {"a high byte only as the 100th: text", highHundredth, false},
        {"the program's binary file", SlcFixtures::writtenSlc({{0, {square(0, 0, 2)}}}, {{0, 0.1f, 0.004f, 0}}, true),
         true},
        {"the program's text file", SlcFixtures::writtenSlc({{0, {square(0, 0, 2)}}}, {{0, 0.1f, 0.004f, 0}}, false),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SlcFile reader;
        ComMemoryStream stream(c.bytes);
        ASSERT_TRUE(reader.readStream(&stream));
        EXPECT_EQ(reader.binary(), c.binary);
    }
}

TEST(SlcFile, BinaryLayersAndTheirBox)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::size_t layers;
        std::array<float, 3> min;
        std::array<float, 3> max;
        bool endMark;
    };
    const TinySlc three;
    TinySlc rule = slcOf({{1, {{{10, 0}, {0, 0}, {5, 5}}}}});
    // A value that lowers the minimum is not tried as a maximum too, so a single point leaves the
    // maxima at their start value of -FLT_MAX.
    TinySlc onePoint = slcOf({{1, {{{3, 4}}}}});
    // The first layer read has no boundary: it is dropped, and the box's lowest z is set
    // by no later layer.
    TinySlc droppedFirst = slcOf({{1, {}}, {2, {square(0, 0, 1)}}, {3, {square(0, 0, 1)}}});
    TinySlc noLayer = slcOf({});
    // Each coordinate is judged by itself, not the whole point: the y of 1 beside an infinite x
    // still becomes the minimum, and the x of 2 beside a NaN does the same.
    TinySlc notFinite = slcOf({{1, {{{Infinity, 1}, {2, NAN}, {-Infinity, -Infinity}, {4, 5}}}}});
    TinySlc cut = slcOf({{1, {square(0, 0, 1)}}, {2, {square(0, 0, 3)}}}, false);
    const Case cases[] = {
        {"three layers", three.binary(), 3, {0, 0, 0}, {2, 2, 0.2f}, true},
        // (10, 0) lowers the minimum, (0, 0) lowers it again, only (5, 5) reaches the
        // maximum: x runs from 0 to 5.
        {"the bounds rule", rule.binary(), 1, {0, 0, 1}, {5, 5, 1}, true},
        {"a one-point boundary sets the minima only", onePoint.binary(), 1, {3, 4, 1}, {-FLT_MAX, -FLT_MAX, 1}, true},
        {"a dropped empty first layer", droppedFirst.binary(), 2, {0, 0, 0}, {1, 1, 3}, true},
        {"the end mark before any layer", noLayer.binary(), 0, {FLT_MAX, FLT_MAX, 0}, {-FLT_MAX, -FLT_MAX, 0}, true},
        {"values that are not finite stay out of the box", notFinite.binary(), 1, {2, 1, 1}, {4, 5, 1}, true},
        {"no end mark: the layers read are kept", cut.binary(), 2, {0, 0, 1}, {3, 3, 2}, false},
        {"cut inside the second layer's points", cut.binary().chopped(10), 1, {0, 0, 1}, {1, 1, 1}, false},
        {"cut inside the reserved bytes", three.binary().left(PlainHeader.size() + 100), 0, {FLT_MAX, FLT_MAX, 0},
         {-FLT_MAX, -FLT_MAX, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SlcFile reader;
        ComMemoryStream stream(c.bytes);
        ASSERT_TRUE(reader.readStream(&stream));
        ASSERT_TRUE(reader.binary());
        // The return value tells whether the end mark was reached, not whether the layers are
        // usable: a file without the mark gives false, yet keeps its layers and stays valid.
        EXPECT_EQ(reader.prepareForRenderBinary(), c.endMark);
        EXPECT_EQ(reader.layers().size(), c.layers);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(reader.minCoord()[i], c.min[i]) << "minimum " << i;
            EXPECT_EQ(reader.maxCoord()[i], c.max[i]) << "maximum " << i;
        }
        EXPECT_TRUE(reader.valid());
    }
}

TEST(SlcFile, CountsPastTheContentEndTheReading)
{
    // Two layers of one square each; the counts of the second layer are raised past what
    // the file holds. The first layer is always kept, and nothing is read outside the
    // content (the sanitizers watch the reads).
    const TinySlc file = slcOf({{1, {square(0, 0, 1)}}, {2, {square(0, 0, 2)}}});
    const QByteArray good = file.binary();
    // The first layer takes 48 bytes: 8 for its height and boundary count, 8 for the boundary's
    // own header, and four vertices of two floats each. In the second layer the boundary count is
    // therefore at + 4 and the vertex count at + 8.
    const int secondLayer = firstLayerOffset() + 8 + 8 + 4 * 8;
    struct Case
    {
        const char *name;
        int offset;
        std::uint32_t value;
        std::size_t layers;
        std::size_t secondBoundaries;
    };
    // A vertex takes 8 bytes, so 0x20000000 vertices need 2^32 bytes, which is 0 in 32 bits and
    // would pass a size check done in that width. A bad vertex count loses the second layer, as no
    // boundary of it was complete. A bad boundary count keeps the one boundary that was.
    const Case cases[] = {
        {"a boundary count past the content", secondLayer + 4, 0xFFFFFFF0u, 2, 1},
        {"a vertex count past the content", secondLayer + 8, 0x10000000u, 1, 0},
        {"a vertex count whose block overflows 32 bits", secondLayer + 8, 0x20000000u, 1, 0},
        {"the largest vertex count", secondLayer + 8, 0xFFFFFFFEu, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        putUint32(bytes, c.offset, c.value);
        SlcFile reader;
        ASSERT_TRUE(loadReader(reader, bytes));
        ASSERT_EQ(reader.layers().size(), c.layers);
        EXPECT_EQ(layersOf(reader)[0].rings, std::vector<Ring>{square(0, 0, 1)});
        if (c.layers > 1) {
            EXPECT_EQ(reader.layers()[1].size(), c.secondBoundaries);
        }
    }
}

TEST(SlcFile, ReadsThePrograms200EntrySampleTableAsEntries)
{
    // The count byte is unsigned: 200 entries are passed over, not read as layers.
    const std::vector<std::array<float, 4>> samples(200, {0, 0.1f, 0.004f, 0});
    const std::vector<Layer> layers = {{0, {square(0, 0, 2)}}, {0.1f, {square(0, 0, 2), square(3, 3, 1)}}};
    // As a signed byte 200 would be -56, and the 200 * 16 = 3200 bytes of entries would not be
    // skipped correctly.
    const QByteArray bytes = SlcFixtures::writtenSlc(layers, samples, true);
    ASSERT_FALSE(bytes.isEmpty());
    SlcFile reader;
    ComMemoryStream stream(bytes);
    ASSERT_TRUE(reader.readStream(&stream));
    ASSERT_TRUE(reader.binary());
    EXPECT_TRUE(reader.prepareForRenderBinary());
    EXPECT_EQ(layersOf(reader).size(), 2u);
    EXPECT_EQ(layersOf(reader)[1].rings, layers[1].rings);
    // Only the second ring of the upper layer reaches x = 4, from 3 + 1, so this fails if that
    // ring is missed.
    EXPECT_EQ(reader.maxCoord()[0], 4);
    EXPECT_EQ(reader.maxCoord()[2], 0.1f);
}

TEST(SlcFile, ReadsTheTextForms)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::vector<Layer> layers;
        std::array<float, 3> min;
        std::array<float, 3> max;
    };
    // These values are exact in binary floating point, so they survive the way through text and
    // can be compared with ==.
    const std::vector<Layer> source = {{0.5f, {square(0, 0, 2)}}, {0.75f, {square(1, 1, 0.5f), square(-1, 0, 1)}}};
    const QByteArray written = SlcFixtures::writtenSlc(source, {{0.5f, 0.25f, 0.004f, 0}}, false);
    ASSERT_FALSE(written.isEmpty());
    TinySlc handMade = slcOf(source);
    // In the short texts the first line is height and boundary count, and "4 0" opens a boundary
    // of four points. In the last row the first boundary fails at the x: the layer stays without
    // rings, the lowest z is already 0.5, and the highest is still 0.
    const Case cases[] = {
        {"the program's writer", written, source, {-1, 0, 0.5f}, {2, 2, 0.75f}},
        {"by hand, with CR LF", handMade.ascii(), source, {-1, 0, 0.5f}, {2, 2, 0.75f}},
        {"without a header: the layers alone", "0.5 1\n4 0\n0 0\n2 0\n2 2\n0 2\n", {source[0]}, {0, 0, 0.5f},
         {2, 2, 0.5f}},
        // A layer whose numbers run out keeps the boundaries read before.
        {"numbers running out", "0.5 2\n4 0\n0 0\n2 0\n2 2\n0 2\n4 0\n1 1\n", {source[0]}, {0, 0, 0.5f}, {2, 2, 0.5f}},
        {"a word that is no number", "0.5 1\n4 0\n0 0\n2 0\nx 2\n0 2\n", {{0.5f, {}}}, {FLT_MAX, FLT_MAX, 0.5f},
         {-FLT_MAX, -FLT_MAX, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SlcFile reader;
        ComMemoryStream stream(c.bytes);
        ASSERT_TRUE(reader.readStream(&stream));
        ASSERT_FALSE(reader.binary());
        reader.prepareForRenderAscii();
        const std::vector<Layer> layers = layersOf(reader);
        ASSERT_EQ(layers.size(), c.layers.size());
        for (std::size_t i = 0; i < layers.size(); ++i) {
            // Only rings are compared, since layersOf gives height 0 for a layer without
            // boundaries while the table says 0.5.
            EXPECT_EQ(layers[i].rings, c.layers[i].rings) << "layer " << i;
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(reader.minCoord()[i], c.min[i]) << "minimum " << i;
            EXPECT_EQ(reader.maxCoord()[i], c.max[i]) << "maximum " << i;
        }
    }
}

TEST(SlcFile, DrawsOneStripPerBoundaryAtItsHeight)
{
    SlcFile reader;
    ASSERT_TRUE(loadReader(reader, slcOf({{1, {square(0, 0, 1), square(2, 2, 1)}}, {2, {square(0, 0, 3)}}}).binary()));
    RecordingSink sink;
    reader.render(sink);
    ASSERT_EQ(sink.strips.size(), 3u);
    EXPECT_EQ(sink.strips[1].z, 1);
    EXPECT_EQ(sink.strips[2].z, 2);
    // The strip holds the four corners as stored, without repeating the first one at the end.
    EXPECT_EQ(sink.strips[2].xy, (std::vector<float>{0, 0, 3, 0, 3, 3, 0, 3}));
    EXPECT_TRUE(sink.triangles.empty());
}

} // namespace
