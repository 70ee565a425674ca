/*
 * Loads, saves and resamples SLC slice files through SlcFileHandling and compares the resulting
 * stacks, measures and log lines with values worked out independently here. Input comes from
 * hand-built bytes (TinySlc, or a byte array edited at known offsets) or from an object built in
 * memory; the fixture writes it to a numbered file in a temporary directory, and layersOf turns a
 * loaded stack back into plain heights and rings for an exact comparison. The log is shared state,
 * so a count of ERROR lines means something only after TestLog::restart. The tests of several
 * batches shrink the reader's limits first and derive their layer counts from the shrunken values.
 * Loads cut short are also checked for the layers they keep and the point records they leave
 * alive.
 */
#include "SlcFileHandling.h"

#include "BinaryStreamWriter.h"
#include "FileHandlingFactory.h"
#include "Matrix4d.h"
#include "MeshBenchRun.h"
#include "MeshBenchSave.h"
#include "ParallelLoop.h"
#include "SlcLayerBatch.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SlicePoint.h"
#include "SliceSampleEntry.h"
#include "SliceStack.h"
#include "StlObject.h"
#include "VStdFile.h"

#include "FixtureFiles.h"
#include "MemoryStream.h"
#include "ProgressRecorder.h"
#include "SlcFixtureWriter.h"
#include "SmallFileReads.h"
#include "SmallParallelBlocks.h"
#include "TestLog.h"
#include "ZipEntries.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// NaN is unequal even to itself, so a ring or height holding it could not pass expectSameLayers.
// Expected layers therefore leave out whatever the reader drops for it.
const float NaN = std::numeric_limits<float>::quiet_NaN();
// The hand-made files of the shared fixtures (SlcFixtureWriter.h).
using SlcFixtures::Layer;
using SlcFixtures::PlainHeader;
using SlcFixtures::Ring;
using SlcFixtures::square;
using SlcFixtures::TinySlc;

// The layers of a stack as heights and rings, for comparing.
std::vector<Layer> layersOf(const SliceStack &stack)
{
    // Copies the floats as they are, in stack order, so that a later comparison is exact and does
    // not depend on the stack staying alive.
    std::vector<Layer> out;
    for (const SliceLayer *l : stack.layers) {
        Layer layer{l->z, {}};
        for (const SliceContour *c : l->contours) {
            Ring ring;
            for (const SlicePoint *p : c->points)
                ring.push_back({p->x, p->y});
            layer.rings.push_back(ring);
        }
        out.push_back(layer);
    }
    return out;
}

// Heights and coordinates are compared without a tolerance, since loading and saving must keep
// each float. The size check stops this helper before it indexes past the shorter list, but a
// failed ASSERT here returns only to the caller, which runs on.
void expectSameLayers(const std::vector<Layer> &actual, const std::vector<Layer> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        EXPECT_EQ(actual[i].z, expected[i].z);
        EXPECT_EQ(actual[i].rings, expected[i].rings);
    }
}

// The walls and caps of the layers as the binary reader measures them, the obvious way.
void layerMeasures(const std::vector<Layer> &layers, double t0, double &area, double &volume)
{
    // The shoelace sum is signed: counter-clockwise rings count positive and clockwise holes
    // negative, so adding the rings of a layer subtracts its holes. The clockwise ring (5,5) (5,6)
    // (6,6) (6,5) gives 5 - 6 - 6 + 5 = -2, halved to -1.
    const auto ringArea = [](const Ring &r) {
        double twice = 0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const auto &a = r[i];
            // The index wraps round because a ring does not repeat its first vertex; without the
            // wrap the closing edge would be missing from the sum.
            const auto &b = r[(i + 1) % r.size()];
            twice += double(a[0]) * b[1] - double(b[0]) * a[1];
        }
        return twice / 2;
    };
    // The perimeter includes the closing edge. Holes add to it like outer rings, as their walls
    // are surface too.
    const auto ringLength = [](const Ring &r) {
        double length = 0;
        for (std::size_t i = 0; i < r.size(); ++i)
            length += std::hypot(double(r[(i + 1) % r.size()][0]) - r[i][0], double(r[(i + 1) % r.size()][1]) - r[i][1]);
        return length;
    };
    area = 0;
    volume = 0;
    // Starting from an area of 0 makes the first layer's whole area count as its bottom cap.
    double previous = 0;
    for (const Layer &l : layers) {
        double a = 0;
        double p = 0;
        for (const Ring &r : l.rings) {
            a += ringArea(r);
            p += ringLength(r);
        }
        // Combines the change of area since the layer before with the wall of height t0 in one
        // hypotenuse. For a single 1 by 1 square with t0 = 0.1 that is hypot(1, 0.4), about 1.077,
        // and the closing cap below adds 1, about 2.077 altogether; the volume is 0.1.
        area += std::hypot(a - previous, t0 * p);
        volume += t0 * a;
        previous = a;
    }
    // The last layer has no successor to be compared with, so its full area closes the top.
    area += previous;
}

// Gives each test its own directory, a restarted log and a running number for file names, so that
// files made in one test do not overwrite one another.
class SlcFileHandlingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test writes to a
        // directory that could not be made.
        ASSERT_TRUE(dir.isValid());
        TestLog::restart();
    }
    void TearDown() override { TestLog::restart(); }

    QString path(const QString &name) const { return dir.filePath(name); }

    QString fileWith(const QByteArray &bytes)
    {
        // The counter is raised before use and shared with saved, so repeated calls within a test
        // get fresh paths and earlier files stay readable.
        const QString p = dir.filePath(QStringLiteral("f%1.slc").arg(++files));
        EXPECT_TRUE(writeFile(p, bytes));
        return p;
    }

    // The file loaded by path (load tells text from binary); result the load's answer.
    std::unique_ptr<StlObject> loaded(const QByteArray &bytes, int &result)
    {
        // The object is handed back whether or not the load succeeded: the tests of cut files look
        // at the whole layers a failed load leaves in it.
        auto o = std::make_unique<StlObject>();
        SlcFileHandling reader(fileWith(bytes), o.get());
        result = reader.load();
        return o;
    }

    // For input that must load. The checks here are EXPECTs, as a function that returns a value
    // cannot use ASSERT; a failure is reported and the object still comes back, so callers that
    // dereference the stack rely on the load having made one.
    std::unique_ptr<StlObject> loadedOk(const QByteArray &bytes)
    {
        int result = 0;
        auto o = loaded(bytes, result);
        EXPECT_EQ(result, 1) << TestLog::text().toStdString();
        EXPECT_TRUE(o->hasSliceStack());
        return o;
    }

    // The object written by the binary (or text) writer, as bytes.
    QByteArray saved(StlObject &o, bool binary = true, float layerThickness = 0, Matrix4d *transform = nullptr)
    {
        const QString p = dir.filePath(QStringLiteral("saved%1.slc").arg(++files));
        SlcFileHandling writer(p, &o);
        // The spacing and the transform are plain members of the writer and must be set before the
        // save call. A spacing of 0 writes the layers as they stand; a positive one resamples
        // them.
        writer._layerThickness = layerThickness;
        // The writer gets the bare pointer, so the caller's matrix has to outlive this call.
        writer._transform = transform;
        EXPECT_EQ(binary ? writer.saveBinaryFile() : writer.saveAsciiFile(), 1) << TestLog::text().toStdString();
        return readFile(p);
    }

    QTemporaryDir dir;
    int files = 0;
    ZipEntries zips;
};

TEST_F(SlcFileHandlingTest, HeaderWordsAreReadWhateverTheirCase)
{
    // Each header is tried in front of a text body and a binary body, since both forms start with
    // the same kind of header. Headers that load are then written out again, which shows how the
    // parsed numbers turn back into words.
    struct Case
    {
        const char *name;
        QByteArray header;
        bool loads;
        std::uint32_t unit;
        std::uint32_t type;
        const char *typeWritten;
    };
    // A unit other than MM reads as 1, which is why CM comes back as INCH. Type 2 has no word of
    // its own when written and shares SUPPORT with type 1, so a written file does not tell them
    // apart.
    const Case cases[] = {
        {"upper case", PlainHeader, true, 0, 0, "-TYPE PART\n"},
        {"lower case", "-slcver 2.0\r\n-unit mm\r\n-type part\r\n\x1A", true, 0, 0, "-TYPE PART\n"},
        {"inches", "-UNIT INCH\r\n\x1A", true, 1, 0, "-TYPE PART\n"},
        {"centimetres are not millimetres", "-UNIT CM\r\n\x1A", true, 1, 0, "-TYPE PART\n"},
        {"a support", "-TYPE SUPPORT\r\n\x1A", true, 0, 1, "-TYPE SUPPORT\n"},
        {"a base is other, written as a support", "-TYPE BASE\r\n\x1A", true, 0, 2, "-TYPE SUPPORT\n"},
        {"a word running into the end byte", "-TYPE PART\x1A", false, 0, 0, ""},
        {"a numeric keyword without a number", "-CHORDDEV fine\r\n\x1A", false, 0, 0, ""},
        {"a numeric keyword at the end", "-ARCRES \x1A", false, 0, 0, ""},
        {"no end byte", "-SLCVER 2.0\r\n", false, 0, 0, ""},
        {"an end byte past 2048 bytes", "-SLCVER 2.0 " + QByteArray(2100, ' ') + "\x1A", false, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool text : {false, true}) {
            SCOPED_TRACE(text ? "text" : "binary");
            TinySlc slc;
            slc.header = c.header;
            TestLog::restart();
            auto o = std::make_unique<StlObject>();
            SlcFileHandling reader(fileWith(text ? slc.ascii() : slc.binary()), o.get());
            // An ASSERT, because the checks below read the parsed header, which has no expected
            // values after an unexpected failure.
            ASSERT_EQ(reader.load(), c.loads ? 1 : 0);
            if (!c.loads) {
                EXPECT_EQ(TestLog::linesWith("ERROR"), 1) << TestLog::text().toStdString();
                continue;
            }
            EXPECT_EQ(reader._header.unit, c.unit);
            EXPECT_EQ(reader._header.type, c.type);
            // The length counts the end byte 0x1A as well: the header in the case includes it.
            EXPECT_EQ(reader._header.headerLength, std::uint32_t(c.header.size()));
            SlcFileHandling writer(path(QStringLiteral("header.slc")), o.get());
            // The header belongs to the handler, not to the object, so it has to be carried over
            // by hand; otherwise the new writer would write its own defaults.
            writer._header = reader._header;
            ASSERT_EQ(writer.saveBinaryFile(), 1);
            const QByteArray written = readFile(writer._filePath);
            // The binary form ends its header lines with a bare line feed, even where the header
            // read had carriage returns; the text form is checked elsewhere for both characters.
            EXPECT_TRUE(written.startsWith("-SLCVER 2.0\n-UNIT " + QByteArray(c.unit ? "INCH" : "MM") + '\n'
                                           + c.typeWritten + "-PACKAGE Velmora\n-EXTENTS "))
                << written.left(120).toStdString();
        }
    }
}

TEST_F(SlcFileHandlingTest, BinaryLayersFillTheStackWithTheirMeasures)
{
    TinySlc slc;
    slc.layers[1].rings.push_back({{5, 5}, {5, 6}, {6, 6}, {6, 5}}); // a hole, clockwise
    const auto o = loadedOk(slc.binary());
    const SliceStack &stack = *o->sliceStack();
    // The hole must stay the second contour of its layer, as contours keep file order; the checks
    // below index it by that position.
    expectSameLayers(layersOf(stack), slc.layers);
    const SliceContour &hole = *stack.layers[1]->contours[1];
    EXPECT_FALSE(hole.counterClockwise);
    EXPECT_TRUE(stack.layers[1]->contours[0]->counterClockwise);
    // The hole spans x from 5 to 6, so its extent is 1 whatever its direction.
    EXPECT_EQ(hole.extentX, 1.f);
    EXPECT_EQ(stack.layers[2]->contours[0]->extentY, 1.f);
    // The box of every boundary, from the first layer's height to the last's.
    Point3d min;
    Point3d max;
    o->getBoundingBox(min, max);
    EXPECT_EQ(min, Point3d(0, 0, 0));
    // The height is the float 0.2f widened to double, about 0.200000003; the double 0.2 would not
    // compare equal.
    EXPECT_EQ(max, Point3d(6, 6, double(0.2f)));
    EXPECT_EQ(stack.min, min);
    EXPECT_EQ(stack.max, max);
    // A slice stack brings no triangles, although area and volume are still set from its layers.
    EXPECT_EQ(o->triangleCount(), 0u);
    double area = 0;
    double volume = 0;
    // The thickness passed in is the float the file holds, so both sides start from the same value
    // and the tolerance has to cover only the rounding of the sums.
    layerMeasures(slc.layers, 0.1f, area, volume);
    EXPECT_NEAR(o->area(), area, 1e-9);
    EXPECT_NEAR(o->volume(), volume, 1e-9);
    // The spacing of the layers became the entry's thickness, and each layer took it.
    ASSERT_EQ(stack.samples.size(), 1u);
    EXPECT_FLOAT_EQ(stack.samples[0]->layerThickness, 0.1f);
    for (const SliceLayer *l : stack.layers)
        EXPECT_FLOAT_EQ(l->thickness, 0.1f);
}

TEST_F(SlcFileHandlingTest, LayersBelowThePreviousOneAreDropped)
{
    TinySlc slc;
    // The second entry starts at 0.25, below the last layers, yet it stays untouched: the search
    // takes the first entry that fits, and entry 0 at height 0 does so each time.
    slc.samples = {{0, 0.1f, 0.004f, 0}, {0.25f, 0.1f, 0.004f, 0}, {1.f, 0.5f, 0, 0}};
    // The third layer, at 0.05, lies below the one at 0.1. Its square of side 9 is larger than the
    // rest, so it would show in the bounding box if it were measured before being dropped.
    slc.layers = {{0.f, {square(0, 0, 1)}},  {0.1f, {square(0, 0, 1)}}, {0.05f, {square(0, 0, 9)}},
                  {0.3f, {square(0, 0, 1)}}, {0.4f, {square(0, 0, 1)}}, {0.45f, {square(0, 0, 1)}}};
    slc.top = 0.45f;
    const auto o = loadedOk(slc.binary());
    const SliceStack &stack = *o->sliceStack();
    std::vector<Layer> kept = slc.layers;
    // Index 2 is the layer at 0.05. The next one, at 0.3, is then compared with 0.1, the last
    // layer kept.
    kept.erase(kept.begin() + 2);
    expectSameLayers(layersOf(stack), kept);
    // Each accepted layer from the third sets the first entry at or below the layer before
    // it, here always entry 0, to the spacing; the last spacing stays.
    ASSERT_EQ(stack.samples.size(), 3u);
    // The spacings set in turn are 0.3 - 0.1, 0.4 - 0.3 and 0.45 - 0.4, each replacing the one
    // before, so 0.05 remains. The other two entries keep the thickness they had in the file.
    EXPECT_FLOAT_EQ(stack.samples[0]->layerThickness, 0.45f - 0.4f);
    EXPECT_FLOAT_EQ(stack.samples[1]->layerThickness, 0.1f);
    EXPECT_FLOAT_EQ(stack.samples[2]->layerThickness, 0.5f);
    Point3d max;
    o->getBoundingBoxMax(max);
    EXPECT_EQ(max.x, 1.0); // the dropped layer's boundary is not in the box
    const QByteArray log = TestLog::text();
    EXPECT_EQ(TestLog::linesWith("ERROR"), 0) << log.toStdString();
    EXPECT_TRUE(log.contains("WARNING: dropped 1 layers below the layer before them")) << log.toStdString();
}

// Calls acceptLayer directly on small stacks to pin down its two results: whether the layer is
// accepted, and which sample entry takes the distance to the last layer.
TEST_F(SlcFileHandlingTest, AcceptedLayerSetsTheFirstEntryAtOrBelowTheLastLayer)
{
    struct Case
    {
        const char *name;
        std::vector<float> entryMins;
        float lastZ;
        float newZ;
        bool accepted;
        int entrySet; // -1: none
    };
    // With entries at 2 and 0.5 and the last layer at 1, entry 0 starts too high and entry 1 fits,
    // so a new layer at 1.25 sets entry 1 to 0.25. When no entry fits, as with 3 and 2, the last
    // one is set. An equal height sets a thickness of 0.
    const Case cases[] = {
        {"the first entry lies below", {0.f, 5.f}, 1.f, 1.5f, true, 0},
        {"only a later entry lies below", {2.f, 0.5f}, 1.f, 1.25f, true, 1},
        {"none lies below: the last", {3.f, 2.f}, 1.f, 1.5f, true, 1},
        {"an entry exactly at the last layer", {1.f, 0.f}, 1.f, 2.f, true, 0},
        {"an equal height is accepted", {0.f}, 1.f, 1.f, true, 0},
        {"a lower layer is not", {0.f}, 1.f, 0.75f, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SliceStack stack;
        for (float minZ : c.entryMins)
            stack.samples.push_back(new SliceSampleEntry{minZ, 9.f, 0, 0});
        // Two layers are needed, because a stack with one or none accepts the layer without
        // setting an entry. The lower of them plays no part in the expected spacing.
        for (float z : {c.lastZ - 1, c.lastZ}) {
            stack.layers.push_back(new SliceLayer);
            stack.layers.back()->z = z;
        }
        SliceLayer layer;
        layer.z = c.newZ;
        SlcFileHandling handler;
        EXPECT_EQ(handler.acceptLayer(layer, stack), c.accepted);
        // Every entry is checked, so a wrong choice shows twice: in the entry that should have
        // changed and in the one that should still hold 9. The heights are exact binary fractions,
        // which lets the differences be compared exactly.
        for (std::size_t i = 0; i < stack.samples.size(); ++i)
            EXPECT_EQ(stack.samples[i]->layerThickness, int(i) == c.entrySet ? c.newZ - c.lastZ : 9.f) << i;
    }
    // With at most one layer every layer is accepted, and nothing is set.
    SliceStack one;
    // This entry starts at 0, below the layer at 5, and would be the one to set; it keeps its 9
    // only because the stack holds a single layer.
    one.samples.push_back(new SliceSampleEntry{0, 9.f, 0, 0});
    one.layers.push_back(new SliceLayer);
    one.layers.back()->z = 5;
    SliceLayer lower;
    SlcFileHandling handler;
    EXPECT_TRUE(handler.acceptLayer(lower, one));
    EXPECT_EQ(one.samples[0]->layerThickness, 9.f);
}

// The binary form counts its entries in one byte, and 200 lies beyond the range of a signed one,
// where it would read as -56.
TEST_F(SlcFileHandlingTest, TwoHundredSampleEntriesAreRead)
{
    TinySlc slc;
    slc.samples.clear();
    // Start, thickness and last value follow different patterns over the index, so entries that
    // are swapped, shifted or read with fields out of place do not match.
    for (int i = 0; i < 200; ++i)
        slc.samples.push_back({float(i), 0.1f + float(i) / 1000, 0.004f, float(i % 3)});
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        const auto o = loadedOk(text ? slc.ascii() : slc.binary());
        const SliceStack &stack = *o->sliceStack();
        // An ASSERT, since the loop below indexes up to 199 without looking at the size again.
        ASSERT_EQ(stack.samples.size(), 200u);
        // The first entry reaches down to the lowest layer; the binary reader set its thickness.
        for (std::size_t i = 1; i < 200; ++i) {
            EXPECT_EQ(stack.samples[i]->minZ, slc.samples[i][0]) << i;
            EXPECT_FLOAT_EQ(stack.samples[i]->layerThickness, slc.samples[i][1]) << i;
            EXPECT_EQ(stack.samples[i]->reserved, slc.samples[i][3]) << i;
        }
    }
}

// A bad height drops the whole layer, while a bad vertex drops only its boundary and leaves the
// others of that layer in order. Neither makes the load fail.
TEST_F(SlcFileHandlingTest, NonFiniteHeightsAndVerticesAreDroppedAndCounted)
{
    TinySlc slc;
    // Comparisons with NaN are false, so a test for lying below the previous layer does not catch
    // it, and infinity passes as a rise but would make later layers look too low. Both need a
    // check of their own.
    slc.layers = {{0.f, {square(0, 0, 1)}},
                  {NaN, {square(0, 0, 1)}},
                  {0.1f, {square(0, 0, 1), {{0, 0}, {NaN, 1}, {1, 1}}, square(3, 3, 1)}},
                  {std::numeric_limits<float>::infinity(), {}},
                  {0.2f, {square(0, 0, 1)}}};
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        TestLog::restart();
        const auto o = loadedOk(text ? slc.ascii() : slc.binary());
        expectSameLayers(layersOf(*o->sliceStack()),
                         {{0.f, {square(0, 0, 1)}}, {0.1f, {square(0, 0, 1), square(3, 3, 1)}}, {0.2f, {square(0, 0, 1)}}});
        const QByteArray log = TestLog::text();
        EXPECT_EQ(TestLog::linesWith("ERROR"), 0) << log.toStdString();
        // Once something was dropped the warning gives all three counts, those that are 0
        // included: here 0 layers too low, 2 bad heights and 1 bad boundary.
        EXPECT_TRUE(log.contains("0 layers below the layer before them, 2 layers at a height that is not a finite "
                                 "number and 1 boundaries with a vertex that is not a finite number"))
            << log.toStdString();
    }
}

// Damages a good file in one place per case and expects one ERROR line that tells the place.
// Counts are checked against the bytes left, so a false one must end in that message and not in a
// huge allocation.
TEST_F(SlcFileHandlingTest, MalformedFilesFailWithOneErrorLine)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *logged;
    };
    // For faults that a well-formed writer can still produce, such as an empty table; false counts
    // and cuts are made in the finished bytes below.
    const auto tiny = [](auto change) {
        TinySlc t;
        change(t);
        return t.binary();
    };
    const QByteArray good = TinySlc().binary();
    const int body = PlainHeader.size() + 256; // the sample count's offset
    // One byte of sample count and 16 bytes for the single entry stand between the table's start
    // and the first layer. A layer starts with a 4-byte height and a 4-byte boundary count, so its
    // first boundary's vertex count lies 8 bytes further on.
    const int firstLayer = body + 1 + 16;
    QByteArray hugeLayer = good.left(firstLayer);
    // The first four zero bytes are the height 0.0f, the other four the boundary count. Together
    // they replace the 8 bytes with which the first layer starts.
    const std::uint32_t hugeBoundaries[2] = {0, 4000000000u};
    hugeLayer.append(reinterpret_cast<const char *>(hugeBoundaries), 8);
    hugeLayer += good.mid(firstLayer + 8);
    QByteArray hugeRing = good;
    // This is 4,294,967,280 vertices. At 8 bytes each that is about 34 billion bytes, more than 32
    // bits can hold, so the size has to be compared in a wider type.
    const std::uint32_t hugeCount = 0xFFFFFFF0u;
    std::memcpy(hugeRing.data() + firstLayer + 8, &hugeCount, 4);
    QByteArray tooManyEntries = good;
    // Only the count changes. The case then leaves 59 bytes after it, where 200 entries of 16
    // bytes would take 3,200.
    tooManyEntries[body] = char(200);
    const Case cases[] = {
        {"an empty file", QByteArray(), "0x1A"},
        {"no end byte", "-SLCVER 2.0\r\n" + QByteArray(400, ' '), "0x1A"},
        // A file may move past its end, where nothing looks like text; an entry cannot.
        {"cut within the reserved bytes", good.left(PlainHeader.size() + 100), ""},
        {"no sample table", good.left(body), "sample table"},
        {"an empty sample table", tiny([](TinySlc &t) { t.samples.clear(); }), "the sample table is empty"},
        {"more sample entries than bytes", tooManyEntries.left(body + 60), "cannot hold its 200 sample entries"},
        {"cut within the first layer's counts", good.left(firstLayer + 6), "ends before the end mark"},
        {"more boundaries than bytes", hugeLayer, "counts 4000000000 boundaries"},
        {"more vertices than bytes", hugeRing, "a boundary of 4294967280 vertices does not fit"},
        {"cut within a boundary", good.left(firstLayer + 8 + 8 + 20), "a boundary of 4 vertices"},
        {"no end mark", tiny([](TinySlc &t) { t.endMark = false; }), "ends before the end mark"},
        {"no layer before the end mark", tiny([](TinySlc &t) { t.layers.clear(); }), "no layer comes before"},
        {"only layers at no finite height", tiny([](TinySlc &t) { t.layers = {{NaN, {square(0, 0, 1)}}}; }),
         "no layer comes before"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same bytes go through a file and through a zip entry. These are different ways to
        // the data and have to agree on the result and on the message.
        for (const bool zipped : {false, true}) {
            SCOPED_TRACE(zipped ? "zip entry" : "file");
            TestLog::restart();
            StlObject o;
            SlcFileHandling reader(QStringLiteral("object.slc"), &o);
            if (zipped) {
                const auto entry = zips.entryWith(c.bytes, dir.path(), QStringLiteral("object.slc"));
                EXPECT_EQ(reader.loadFromStream(entry.get()), 0);
            } else {
                // The stream load above takes its bytes from the entry, so the handler's path
                // names no file there; for the plain load it has to be replaced by a real one.
                reader._filePath = fileWith(c.bytes);
                EXPECT_EQ(reader.load(), 0);
            }
            const QByteArray log = TestLog::text();
            // Exactly one line: a failure met deep in a layer must not be reported again by the
            // levels above it.
            EXPECT_EQ(TestLog::linesWith("ERROR"), 1) << log.toStdString();
            EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        }
    }
}

// The text form is read word by word, so a fault is reported with the word at which reading
// stopped, and the end of the file shows up as an empty word.
TEST_F(SlcFileHandlingTest, MalformedTextFilesFailWithOneErrorLine)
{
    struct Case
    {
        const char *name;
        QByteArray body; // after the header and the reserved blanks
        int result;
        const char *logged;
    };
    // The end of a text file is judged by what was read last. A lone number after a whole layer,
    // as 0.5 in the last case, passes as the top height and the load succeeds without an end mark;
    // 0.5 followed by the count 7 is a second layer with nothing behind it, and fails.
    const Case cases[] = {
        {"no sample count", "", 0, "the sample table has no count"},
        {"a sample count that is no number", "x\r\n", 0, "the sample table has no count, but \"x\""},
        {"a negative sample count", "-1\r\n0 0.1 0 0\r\n", 0, "has no count, but \"-1\""},
        {"more sample entries than bytes", "4000000000\r\n0 0.1 0 0\r\n", 0, "cannot hold its 4000000000 sample"},
        {"an entry cut short", "1\r\n0 0.1", 0, "sample entry 1 of 1 breaks off at \"\""},
        {"an entry that is no number", "1\r\n0 0.1 0.004 x\r\n", 0, "sample entry 1 of 1 breaks off at \"x\""},
        {"no layer", "1\r\n0 0.1 0 0\r\n", 0, "no layer comes before"},
        {"a height that is no number", "1\r\n0 0.1 0 0\r\nhigh\r\n", 0, "layer 1 breaks off within its height"},
        {"more boundaries than bytes", "1\r\n0 0.1 0 0\r\n0\r\n4000000\r\n1\r\n0\r\n", 0,
         "a boundary count beyond the bytes left"},
        {"more vertices than bytes", "1\r\n0 0.1 0 0\r\n0\r\n1\r\n3000\r\n0\r\n0 0\r\n", 0,
         "a vertex count beyond the bytes left"},
        {"a vertex that is no number", "1\r\n0 0.1 0 0\r\n0\r\n1\r\n3\r\n0\r\n0 0\r\n1 x\r\n0 1\r\n", 0,
         "layer 1 breaks off within a vertex, at \"x\""},
        {"cut inside a layer", "1\r\n0 0.1 0 0\r\n0\r\n1\r\n3\r\n0\r\n0 0\r\n1 0\r\n", 0,
         "layer 1 breaks off within a vertex, at \"\""},
        {"cut after a layer's height", "1\r\n0 0.1 0 0\r\n0\r\n1\r\n1\r\n0\r\n1 1\r\n0.5\r\n7\r\n", 0,
         "layer 2 breaks off within a boundary count beyond the bytes left"},
        {"a word longer than any number", "1\r\n0 0.1 0 0\r\n0\r\n1\r\n1\r\n0\r\n" + QByteArray(100, '1') + " 0\r\n", 0,
         "breaks off within a vertex"},
        {"a clean end after a layer", "1\r\n0 0.1 0 0\r\n0\r\n1\r\n3\r\n0\r\n0 0\r\n1 0\r\n0 1\r\n", 1, ""},
        {"a clean end after the top height", "1\r\n0 0.1 0 0\r\n0\r\n0\r\n0.5\r\n", 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestLog::restart();
        // Neither expected result is -1, so a load that left the variable alone would not pass.
        int result = -1;
        loaded(PlainHeader + QByteArray(256, ' ') + c.body, result);
        EXPECT_EQ(result, c.result);
        const QByteArray log = TestLog::text();
        // Successful cases are held to no ERROR line at all, so a clean end must not be reported
        // as a break.
        EXPECT_EQ(TestLog::linesWith("ERROR"), c.result ? 0 : 1) << log.toStdString();
        EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
    }
}

// A stack to write: two squares per layer over the given heights, one sample entry of the
// thickness; the object's box as a reader leaves it.
std::unique_ptr<StlObject> slicedObject(const std::vector<float> &heights, float thickness)
{
    // The heights must not be empty, as the first one becomes the start of the sample entry.
    // Objects are handed over as bare pointers: points to contours, contours to layers, layers to
    // the stack and the stack to the object.
    auto o = std::make_unique<StlObject>();
    auto *stack = new SliceStack;
    stack->samples.push_back(new SliceSampleEntry{heights.front(), thickness, 0.004f, 0});
    for (std::size_t i = 0; i < heights.size(); ++i) {
        auto *layer = new SliceLayer;
        layer->z = heights[i];
        // The first square grows by 1 per layer, which makes the layers tell themselves apart when
        // a test asks which one was copied. The small square fixes the largest x at 10.25; with
        // four layers the largest y is 4 + 3 = 7.
        for (const Ring &ring : {square(0, 0, 4 + float(i)), square(10, 1.5f, 0.25f)}) {
            auto *c = new SliceContour;
            for (const auto &p : ring)
                c->points.push_back(new SlicePoint(p[0], p[1]));
            layer->contours.push_back(c);
        }
        stack->layers.push_back(layer);
    }
    stack->applySampleTable();
    o->setSliceStack(stack);
    // The box is taken from the stack, so this has to come after the stack is filled and set.
    o->updateBoundingBox(false);
    return o;
}

// Writes one object in both forms and reads each back through the same load call. The measures are
// compared only between two loads of the binary form, one from a file and one from a zip entry.
TEST_F(SlcFileHandlingTest, BothFormsRoundTrip)
{
    const auto o = slicedObject({0.5f, 0.6f, 0.7f, 0.8f}, 0.1f);
    const std::vector<Layer> written = layersOf(*o->sliceStack());
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const QByteArray bytes = saved(*o, binary);
        EXPECT_TRUE(bytes.startsWith(binary ? "-SLCVER 2.0\n" : "-SLCVER 2.0\r\n"));
        if (!binary) {
            // The text ends with the top height and the end mark 0xFFFFFFFF in decimal, without a
            // line break after it.
            EXPECT_TRUE(bytes.endsWith("\r\n0.8\r\n4294967295")) << bytes.right(30).toStdString();
            // After the end byte come 256 blanks, the entry count, the entry's four numbers, and
            // then the first layer: height 0.5, 2 boundaries, 4 vertices, a 0, and the first
            // vertex. The heights use few digits, yet must read back as the same floats.
            EXPECT_TRUE(bytes.contains("\x1A" + QByteArray(256, ' ') + "1\r\n0.5 0.1 0.004 0\r\n0.5\r\n2\r\n4\r\n0\r\n0 0\r\n"));
        }
        const auto back = loadedOk(bytes);
        // Exact equality holds for the text form too, so its decimals must be precise enough to
        // give back each float.
        expectSameLayers(layersOf(*back->sliceStack()), written);
        EXPECT_EQ(back->sliceStack()->samples.size(), 1u);
        Point3d min;
        Point3d max;
        back->getBoundingBox(min, max);
        EXPECT_EQ(min, Point3d(0, 0, double(0.5f)));
        EXPECT_EQ(max, Point3d(10.25, 7, double(0.8f)));
        if (!binary)
            continue;
        // The same bytes as a project's zip entry.
        StlObject zipped;
        SlcFileHandling reader(QStringLiteral("object.slc"), &zipped);
        const auto entry = zips.entryWith(bytes, dir.path(), QStringLiteral("object.slc"));
        ASSERT_EQ(reader.loadFromStream(entry.get()), 1) << TestLog::text().toStdString();
        expectSameLayers(layersOf(*zipped.sliceStack()), written);
        EXPECT_DOUBLE_EQ(zipped.area(), back->area());
        EXPECT_DOUBLE_EQ(zipped.volume(), back->volume());
    }
}

TEST_F(SlcFileHandlingTest, ResamplingWritesCopiesOfTheLayerAtOrBelow)
{
    const auto o = slicedObject({0.f, 0.1f, 0.2f, 0.3f, 0.4f}, 0.1f);
    // Five layers 0.1 apart span 0.4, and a spacing of 0.05 makes 8 steps of that and so 9 layers.
    // The load sets the entry's thickness from the spacing it finds.
    const auto back = loadedOk(saved(*o, true, 0.05f));
    const SliceStack &stack = *back->sliceStack();
    ASSERT_EQ(stack.layers.size(), 9u); // 0, 0.05 ... 0.4
    const std::vector<Layer> source = layersOf(*o->sliceStack());
    const std::vector<Layer> resampled = layersOf(stack);
    for (std::size_t i = 0; i < resampled.size(); ++i) {
        SCOPED_TRACE(i);
        // The height is the step multiplied by the index, not a running sum. As 0.05f is exactly
        // half of 0.1f, even indices fall exactly on a source layer: index 4 gives layer 2, and
        // index 3, at 1.5 thicknesses, gives layer 1.
        const double z = double(0.05f) * double(i);
        EXPECT_EQ(resampled[i].z, float(z));
        // Whole first-layer thicknesses above the bottom.
        EXPECT_EQ(resampled[i].rings, source[static_cast<std::size_t>(std::floor(z / double(0.1f)))].rings);
    }
    EXPECT_FLOAT_EQ(stack.samples[0]->layerThickness, 0.05f);

    // Far from 0, where a float sum of the steps would drift: the count comes out right and
    // the heights keep rising.
    const auto high = slicedObject({10000.f, 10000.5f, 10001.f}, 0.5f);
    // As a float, 0.001 is slightly too large, so 1,000 steps would pass the top at 10001; 999
    // steps and the start make 1,000 layers. Near 10,000 neighbouring floats lie about 0.00098
    // apart, just under the step, so each height still rounds to a higher float than the one
    // before.
    const std::vector<Layer> highLayers = layersOf(*loadedOk(saved(*high, true, 0.001f))->sliceStack());
    ASSERT_EQ(highLayers.size(), 1000u); // 10000 to 10000.999
    for (std::size_t i = 1; i < highLayers.size(); ++i)
        ASSERT_GT(highLayers[i].z, highLayers[i - 1].z) << i;
    EXPECT_FLOAT_EQ(highLayers.back().z, 10000.999f);

    // A first layer thinner than the spacing points past the stack: the top layer serves.
    const auto thin = slicedObject({0.f, 0.1f, 0.2f}, 0.1f);
    // Only the first layer's thickness is changed. At height 0.1 the quotient is 0.1 / 0.05 = 2,
    // the top layer, and at 0.2 it is 4, beyond the three layers, so it is held at 2.
    thin->sliceStack()->layers[0]->thickness = 0.05f;
    const std::vector<Layer> thinSource = layersOf(*thin->sliceStack());
    const std::vector<Layer> thinLayers = layersOf(*loadedOk(saved(*thin, true, 0.1f))->sliceStack());
    ASSERT_EQ(thinLayers.size(), 3u);
    EXPECT_EQ(thinLayers[0].rings, thinSource[0].rings);
    EXPECT_EQ(thinLayers[1].rings, thinSource[2].rings);
    EXPECT_EQ(thinLayers[2].rings, thinSource[2].rings);
}

// A refusal has to come before the file is opened for writing, since opening would already empty
// it. Each case therefore starts with a file of known content.
TEST_F(SlcFileHandlingTest, ObjectsThatCannotBeWrittenAreRefusedBeforeTheFileIsTouched)
{
    struct Case
    {
        const char *name;
        float layerThickness;
        int samples;
        bool layers;
        bool binaryOnly;
        const char *logged;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A step of 1e-9 over a height of 0.1 would make about 100 million layers, above the limit of
    // 16,777,216. A count of 256 does not fit in the binary form's single byte, whose largest
    // value is 255, so that case is not asked of the text form.
    const Case cases[] = {
        {"a negative thickness", -0.05f, 1, true, true, "is not a finite number of 0 or more"},
        {"a thickness that is not finite", NaN, 1, true, true, "is not a finite number of 0 or more"},
        {"an infinite thickness", inf, 1, true, true, "is not a finite number of 0 or more"},
        {"a step too fine to count", 1e-9f, 1, true, true, "would write more than 16777216 layers"},
        {"more entries than the count byte holds", 0, 256, true, true, "256 sample entries do not fit"},
        {"no sample entry", 0, 0, true, false, "no sample entry"},
        {"no layer", 0, 1, false, false, "holds no layer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = slicedObject({0.f, 0.1f}, 0.1f);
        SliceStack &stack = *o->sliceStack();
        // The vector holds bare pointers and clearing it frees nothing, so the entries are deleted
        // first.
        for (SliceSampleEntry *e : stack.samples)
            delete e;
        stack.samples.clear();
        for (int i = 0; i < c.samples; ++i)
            stack.samples.push_back(new SliceSampleEntry{float(i), 0.1f, 0, 0});
        if (!c.layers)
            stack.clear();
        for (const bool binary : {true, false}) {
            if (!binary && c.binaryOnly)
                continue;
            SCOPED_TRACE(binary ? "binary" : "text");
            TestLog::restart();
            const QString p = fileWith("kept");
            SlcFileHandling writer(p, o.get());
            writer._layerThickness = c.layerThickness;
            EXPECT_EQ(binary ? writer.saveBinaryFile() : writer.saveAsciiFile(), 0);
            // The old content proves that the writer did not get as far as opening the file.
            EXPECT_EQ(readFile(p), "kept");
            const QByteArray log = TestLog::text();
            EXPECT_EQ(TestLog::linesWith("ERROR"), 1) << log.toStdString();
            EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
        }
    }
    // A mesh without layers.
    StlObject mesh;
    // With no stack at all both writers refuse, and no file may appear where none was before.
    SlcFileHandling writer(path(QStringLiteral("mesh.slc")), &mesh);
    EXPECT_EQ(writer.saveBinaryFile(), 0);
    EXPECT_EQ(writer.saveAsciiFile(), 0);
    EXPECT_FALSE(QFile::exists(writer._filePath));
}

// The transform applies to what is written for the layers, not to the object: the extents line
// still gives the object's own box, and the source stack is unchanged when the heights are
// compared.
TEST_F(SlcFileHandlingTest, TransformScalesHeightsButNotTheExtentsLine)
{
    const auto o = slicedObject({1.f, 1.25f, 1.5f}, 0.25f);
    Matrix4d scaleZ;
    // Element 10 is the third one on the diagonal of the 4 by 4 matrix and scales z. The heights
    // 1, 1.25 and 1.5 become 2, 2.5 and 3, all exact in binary, so they can be compared without a
    // tolerance.
    scaleZ.m[10] = 2;
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const QByteArray bytes = saved(*o, binary, 0, &scaleZ);
        EXPECT_TRUE(bytes.contains("-EXTENTS 0,10.25 0,6 1,1.5")) << bytes.left(150).toStdString();
        const auto back = loadedOk(bytes);
        const SliceStack &stack = *back->sliceStack();
        ASSERT_EQ(stack.layers.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(stack.layers[i]->z, 2 * o->sliceStack()->layers[i]->z) << i;
        // The spacing doubles with the heights, from 0.25 to 0.5, while x and y stay as they were.
        EXPECT_FLOAT_EQ(stack.samples[0]->layerThickness, 0.5f);
        EXPECT_EQ(layersOf(stack)[1].rings, layersOf(*o->sliceStack())[1].rings);
        Point3d max;
        back->getBoundingBoxMax(max);
        EXPECT_EQ(max.z, 3.0);
    }
}

// Puts a file together from the handler's single steps, as a caller that produces layers one after
// another would. The order is that of the format: header, 256 reserved bytes, sample table,
// layers, top height, end mark.
TEST_F(SlcFileHandlingTest, SlicingWritesItsTableAndLayersThroughTheHandler)
{
    const auto o = slicedObject({2.f, 2.5f}, 0.5f);
    const QString p = path(QStringLiteral("sliced.slc"));
    SlcFileHandling writer(p, o.get());
    {
        // The inner block ends before the file is read back, so that the file is closed by then.
        VStdFile file(p, VStdFile::WriteBinary);
        BinaryStreamWriter out(file);
        std::string header;
        EXPECT_TRUE(writer.writeHeaderText(header, writer._header));
        out.write(header.data(), header.size());
        out.writeZeros(256);
        EXPECT_EQ(writer.writeSampleTable(out, 0.5f), 1);
        for (const SliceLayer *l : o->sliceStack()->layers)
            EXPECT_EQ(writer.writeLayer(out, *l), 1);
        out.writeFloat(2.5f);
        out.writeUint32(0xFFFFFFFFu);
        // Finishing the writer reports whether the bytes were taken; without that check a failed
        // write would show up only as a confusing load error.
        ASSERT_TRUE(out.finish());
    }
    const auto back = loadedOk(readFile(p));
    expectSameLayers(layersOf(*back->sliceStack()), layersOf(*o->sliceStack()));
    const SliceSampleEntry &entry = *back->sliceStack()->samples[0];
    EXPECT_EQ(entry.minZ, 2.f);
    EXPECT_EQ(entry.lineWidthCompensation, 0.004f);
    // The separate header file uses carriage return and line feed, as the text form does, unlike
    // the header put into the binary file.
    EXPECT_TRUE(writer.writeHeaderFile(path(QStringLiteral("header.txt")), writer._header));
    EXPECT_TRUE(readFile(path(QStringLiteral("header.txt"))).startsWith("-SLCVER 2.0\r\n-UNIT MM\r\n"));
}

// The factor is the float 3.2f widened to double, about 3.20000005, and the product is cut down to
// a whole number: 1,000 bytes give 3,200.
TEST_F(SlcFileHandlingTest, EstimateIsThreePointTwoBytesPerFileByte)
{
    const QByteArray bytes = TinySlc().binary();
    // Neither the estimate nor the load of a missing file needs an object, so a null one will do
    // here.
    SlcFileHandling handler(fileWith(bytes), nullptr);
    EXPECT_EQ(handler.estimateMemory(), static_cast<std::int64_t>(double(3.2f) * bytes.size()));
    MemoryStream stream(QByteArray(1000, 'x'));
    EXPECT_EQ(handler.estimateMemory(&stream), 3200);
    handler._filePath = path(QStringLiteral("missing.slc"));
    EXPECT_EQ(handler.estimateMemory(), 0);
    EXPECT_EQ(handler.load(), 0);
}

// One load has a ring of one vertex and the other a ring of 3,000, or 24,000 bytes, so that
// progress is checked both for a tiny file and for one with many steps.
TEST_F(SlcFileHandlingTest, LoadReportsProgressByThousandsOfBytes)
{
    ProgressRecorder progress;
    for (const int size : {1, 3000}) {
        SCOPED_TRACE(size);
        // The recorder lives through both sizes; without clearing, the second load's values would
        // follow the first one's 100 and no longer be sorted.
        progress.reports.clear();
        TinySlc slc;
        slc.layers[0].rings.push_back(Ring(std::size_t(size), {0.5f, 0.5f}));
        StlObject o;
        SlcFileHandling reader(fileWith(slc.binary()), &o);
        ASSERT_EQ(reader.load(), 1);
        ASSERT_FALSE(progress.reports.empty());
        EXPECT_EQ(progress.reports.front().value, -2);
        EXPECT_EQ(progress.reports.front().task, 11u);
        const std::vector<int> values = progress.values();
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_EQ(values.back(), 100); // left at full progress for the caller
    }
}

// The layers of layersOfSeveralBatches: 100 boundaries each, 50 triangles and 50 squares,
// each layer its height and count and then 3,608 bytes of boundaries.
constexpr int BoundariesPerLayer = 100;
// A boundary takes 8 bytes and 8 more per vertex, so a triangle takes 32 and a square 40. With 8
// bytes for the layer's height and count this makes 8 + 1,600 + 2,000 = 3,608.
constexpr int SeveralBatchesLayerBytes = 8 + 50 * (8 + 3 * 8) + 50 * (8 + 4 * 8);
// Under SmallFileReads the first batch is full by its bytes (10 layers), the others by
// their boundaries (11 layers), as the program's batches are with 582 and 656 layers.
struct SeveralBatches
{
    // The limits are read when the struct is made, so SmallFileReads must already be in force
    // then. A batch takes whole layers and includes the one that reaches its limit, hence the 1
    // added to the quotient.
    int first = int(fileReadSize(SlcLayerBatch::FirstBatchBytes) / SeveralBatchesLayerBytes) + 1;
    // Division rounded up: with 100 boundaries per layer, a limit between 1,001 and 1,100 records
    // is reached by the 11th layer.
    int later = int(fileReadSize(SlcLayerBatch::RecordsPerBatch) + BoundariesPerLayer - 1) / BoundariesPerLayer;
    // Three batches, the last not full.
    int layers = first + 2 * later - 2;
    // Past the first batch: a layer below the one before it, one at a height that is not
    // finite and one with boundary 37 holding a vertex that is not.
    int below = first + 2;
    // With batches of 10 and 11 layers the second one covers layers 10 to 20, and the odd layers
    // are 12, 15 and 19. There are 30 layers, so the third batch gets 9.
    int notFiniteHeight = first + 5;
    int notFiniteVertex = first + later - 2;
};

// Layers of more boundaries than one batch of the reader holds, each a square or a
// clockwise triangle, with the odd layers of SeveralBatches.
TinySlc layersOfSeveralBatches()
{
    // Makes its own SeveralBatches, so it must run under the same limits as the caller's copy;
    // otherwise the odd layers would not be where the caller looks for them.
    const SeveralBatches batches;
    TinySlc slc;
    slc.samples = {{0, 0.01f, 0.004f, 0}};
    slc.layers.clear();
    for (int l = 0; l < batches.layers; ++l) {
        Layer layer{0.01f * float(l), {}};
        for (int b = 0; b < BoundariesPerLayer; ++b) {
            const float x = float(b % 10) * 3;
            const float y = float(b / 10) * 3;
            const float s = 1 + 0.125f * float(l % 7);
            // The size changes from layer to layer in steps of 0.125, which floats hold exactly,
            // and reaches 1.75 at most. On a grid spaced by 3 the boundaries do not touch, and
            // layers mixed up between batches would differ.
            layer.rings.push_back(b % 2 ? square(x, y, s) : Ring{{x, y}, {x, y + s}, {x + s, y}});
        }
        slc.layers.push_back(layer);
    }
    // Layer 12 gets the height 0.09, below layer 11 at 0.11. Layer 13 at 0.13 is still accepted,
    // because it is compared with layer 11.
    slc.layers[std::size_t(batches.below)].z = 0.01f * float(batches.below - 3);
    slc.layers[std::size_t(batches.notFiniteHeight)].z = NaN;
    slc.layers[std::size_t(batches.notFiniteVertex)].rings[37][1][0] = NaN;
    slc.top = slc.layers.back().z;
    return slc;
}

// The first count layers of layersOfSeveralBatches as a load keeps them.
std::vector<Layer> keptOfSeveralBatches(const TinySlc &slc, std::size_t count)
{
    // The count is one of layers in the file, before dropping; a count of 21 leaves 19 layers.
    const SeveralBatches batches;
    std::vector<Layer> kept(slc.layers.begin(), slc.layers.begin() + std::ptrdiff_t(count));
    if (count > std::size_t(batches.notFiniteVertex))
        kept[std::size_t(batches.notFiniteVertex)].rings.erase(kept[std::size_t(batches.notFiniteVertex)].rings.begin() + 37);
    // The ring was removed first, while positions still matched the file. Of the two layers the
    // later one goes first, as removing the earlier would move it down by one.
    for (const int dropped : {batches.notFiniteHeight, batches.below})
        if (count > std::size_t(dropped))
            kept.erase(kept.begin() + dropped);
    return kept;
}

// Loads the same bytes on one thread and on several. Batches can be worked on out of order, but
// drops, sums and the box must come out as in a plain pass through the file.
TEST_F(SlcFileHandlingTest, LayersOfSeveralBatchesLoadAsOnOneThread)
{
    const SmallFileReads smallReads;
    const SmallParallelBlocks smallBlocks;
    const SeveralBatches batches;
    const TinySlc slc = layersOfSeveralBatches();
    std::vector<Layer> kept = keptOfSeveralBatches(slc, slc.layers.size());
    const QByteArray bytes = slc.binary();
    // A global switch, set back right after the load. Nothing between the two calls can leave the
    // test early, so later tests do not stay on one thread.
    Parallel::forceSerial(true);
    const auto serial = loadedOk(bytes);
    Parallel::forceSerial(false);
    TestLog::restart();
    const auto onCores = loadedOk(bytes);
    const QByteArray log = TestLog::text();
    EXPECT_EQ(TestLog::linesWith("ERROR"), 0) << log.toStdString();
    EXPECT_TRUE(log.contains("dropped 1 layers below the layer before them, 1 layers at a height that is not a "
                             "finite number and 1 boundaries with a vertex that is not a finite number"))
        << log.toStdString();

    const SliceStack &stack = *onCores->sliceStack();
    expectSameLayers(layersOf(stack), kept);
    expectSameLayers(layersOf(*serial->sliceStack()), kept);
    // The sums run in file order on both paths, so they agree to the bit.
    EXPECT_EQ(onCores->area(), serial->area());
    EXPECT_EQ(onCores->volume(), serial->volume());
    double area = 0;
    double volume = 0;
    layerMeasures(kept, 0.01f, area, volume);
    // The tolerance grows with the value, since these sums run over thousands of boundaries and
    // the reader need not round as layerMeasures does.
    EXPECT_NEAR(onCores->area(), area, 1e-9 * area);
    EXPECT_NEAR(onCores->volume(), volume, 1e-9 * volume);
    EXPECT_EQ(stack.min, Point3d(0, 0, 0));
    // The last column and row start at 27 and the largest figure is 1.75 wide. The topmost height
    // is that of the last layer, which is not among the dropped ones.
    EXPECT_EQ(stack.max, Point3d(27 + 1.75, 27 + 1.75, double(0.01f * float(batches.layers - 1))));
    for (std::size_t l = 0; l < stack.layers.size(); ++l) {
        SCOPED_TRACE("layer " + std::to_string(l));
        for (std::size_t b = 0; b < stack.layers[l]->contours.size(); ++b) {
            const SliceContour &c = *stack.layers[l]->contours[b];
            const SliceContour &s = *serial->sliceStack()->layers[l]->contours[b];
            // Squares run counter-clockwise and triangles clockwise, so the number of vertices
            // tells the direction expected.
            EXPECT_EQ(c.counterClockwise, c.points.size() == 4);
            EXPECT_EQ(c.counterClockwise, s.counterClockwise);
            EXPECT_EQ(c.extentX, s.extentX);
            EXPECT_EQ(c.extentY, c.extentX);
        }
    }

    // Cut within the last boundary of a layer of the last batch: the whole layers before it
    // stay.
    const int cutLayer = batches.layers - 3;
    TinySlc cut = slc;
    // Keeps layers 0 to 27 when there are 30, the last of them being the one to cut. Its last
    // boundary has the odd index 99 and is a square, so taking 10 of its 32 vertex bytes gives the
    // message about 4 vertices.
    cut.layers.resize(std::size_t(cutLayer) + 1);
    cut.endMark = false;
    QByteArray cutBytes = cut.binary();
    cutBytes.chop(10);
    TestLog::restart();
    int result = -1;
    const auto partial = loaded(cutBytes, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TestLog::linesWith("ERROR"), 1) << TestLog::text().toStdString();
    EXPECT_TRUE(TestLog::text().contains("a boundary of 4 vertices does not fit in the bytes left"));
    // Of the 27 whole layers before the cut, 2 were dropped for their heights, which leaves 25.
    kept.resize(std::size_t(cutLayer) - 2);
    expectSameLayers(layersOf(*partial->sliceStack()), kept);
}

// Point records of which every other is freed again, so that the pool's free records lie
// scattered: as many, for the reads of the batches, as 20,000 are for reads of a megabyte.
std::vector<std::unique_ptr<SlicePoint>> everyOtherRecordFree()
{
    // Scales the 40,000 records by the ratio of the shrunken read size to the full one, so that
    // free records stay as plentiful for a read as they would be at full size.
    const std::size_t count = 40000 * fileReadSize(SlcLayerBatch::BytesPerRead) / SlcLayerBatch::BytesPerRead;
    std::vector<std::unique_ptr<SlicePoint>> records;
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(std::make_unique<SlicePoint>());
    // Frees the even positions and leaves null pointers there. The odd ones hold their places in
    // the pool, so the caller must keep the vector for as long as the records are to lie
    // scattered.
    for (std::size_t i = 0; i < records.size(); i += 2)
        records[i].reset();
    return records;
}

// Through a stream that tells its size, the layers' bytes are read straight into point
// records; through one that cannot, they arrive in a buffer first. Both give the same
// stack, also when the pool's free records lie scattered, so that bytes land in runs of
// one record; and a load cut anywhere (within a height, a count, a boundary's counts or its
// vertices, or right after a layer, in each batch) keeps the same whole layers and no
// point record besides theirs.
TEST_F(SlcFileHandlingTest, StreamsThatTellTheirSizeOrNotLoadAlike)
{
    const SmallFileReads smallReads;
    const SmallParallelBlocks smallBlocks;
    const SeveralBatches batches;
    const TinySlc slc = layersOfSeveralBatches();
    const QByteArray bytes = slc.binary();
    // Taken before the scattered records are made, as these count as live too; the count can
    // return to this value only after they are cleared.
    const std::size_t liveBefore = SlicePoint::recordPool().liveBlocks();
    std::vector<std::unique_ptr<SlicePoint>> everyOther = everyOtherRecordFree();
    const auto load = [](const QByteArray &data, bool knowsSize, int &result) {
        auto o = std::make_unique<StlObject>();
        SlcFileHandling reader(QStringLiteral("object.slc"), o.get());
        // The stream and the reader end with the lambda, so the returned object must not depend on
        // either.
        MemoryStream stream(data, {knowsSize, false});
        TestLog::restart();
        result = reader.loadFromStream(&stream);
        return o;
    };
    int result = 0;
    auto told = load(bytes, true, result);
    ASSERT_EQ(result, 1) << TestLog::text().toStdString();
    auto untold = load(bytes, false, result);
    ASSERT_EQ(result, 1) << TestLog::text().toStdString();
    expectSameLayers(layersOf(*told->sliceStack()), keptOfSeveralBatches(slc, slc.layers.size()));
    expectSameLayers(layersOf(*untold->sliceStack()), layersOf(*told->sliceStack()));
    EXPECT_EQ(untold->area(), told->area());
    EXPECT_EQ(untold->volume(), told->volume());
    EXPECT_EQ(untold->sliceStack()->min, told->sliceStack()->min);
    EXPECT_EQ(untold->sliceStack()->max, told->sliceStack()->max);
    // Both stacks and the scattered records go before the count, so a difference means a record
    // that a load took and did not give back.
    told.reset();
    untold.reset();
    everyOther.clear();
    EXPECT_EQ(SlicePoint::recordPool().liveBlocks(), liveBefore);

    // The layers start after the header, the reserved bytes and one sample entry. Cuts in the
    // first batch, at the first two layers of the second, within it, right after it and
    // within the last layer.
    const int firstLayer = PlainHeader.size() + 256 + 1 + 16;
    const int layerBytes = SeveralBatchesLayerBytes;
    const int second = batches.first;
    // In a layer, bytes 0 to 3 are the height, 4 to 7 the count, 8 to 15 the first boundary's
    // counts, and its vertices follow. Offsets 2, 6, 12 and 20 therefore each break off in a
    // different field, and 3,608 is the end of the layer.
    const struct
    {
        int layer;
        int offset;
    } cuts[] = {{second / 2, 2},
                {second, 6},
                {second + 1, 20},
                {second + batches.later / 2, 12},
                {second + batches.later - 1, layerBytes},
                {batches.layers - 1, layerBytes - 4}};
    for (const auto &at : cuts) {
        SCOPED_TRACE("cut in layer " + std::to_string(at.layer) + " at byte " + std::to_string(at.offset));
        const QByteArray cut = bytes.left(firstLayer + at.layer * layerBytes + at.offset);
        // A cut at the full length leaves that layer whole, so it counts; the load still fails, as
        // the end mark is missing.
        const std::size_t whole = std::size_t(at.layer) + (at.offset == layerBytes ? 1 : 0);
        for (const bool knowsSize : {true, false}) {
            SCOPED_TRACE(knowsSize ? "a stream that tells its size" : "a stream that cannot");
            const auto partial = load(cut, knowsSize, result);
            EXPECT_EQ(result, 0);
            EXPECT_EQ(TestLog::linesWith("ERROR"), 1) << TestLog::text().toStdString();
            expectSameLayers(layersOf(*partial->sliceStack()), keptOfSeveralBatches(slc, whole));
            // Point records are taken before the bytes are known to be complete, so a failed load
            // has to return those of the broken layer. What remains must be exactly the points of
            // the kept stack.
            EXPECT_EQ(SlicePoint::recordPool().liveBlocks(),
                      liveBefore + std::size_t(partial->sliceStack()->pointCount(true)));
        }
        EXPECT_EQ(SlicePoint::recordPool().liveBlocks(), liveBefore);
    }
}

// Boundaries of a read ahead and more, so that runs of layers fill the reader's batches by
// their bytes and layers straddle its reads ahead, and one boundary larger than a batch.
TEST_F(SlcFileHandlingTest, LayersOfLargeBoundariesLoadAsWritten)
{
    const SmallFileReads smallReads;
    const SmallParallelBlocks smallBlocks;
    // The x values rise along the ring and y tells the layer, so bytes that land in a wrong record
    // or a wrong ring change the comparison.
    const auto ring = [](std::size_t vertices, float y) {
        Ring r(vertices);
        for (std::size_t i = 0; i < vertices; ++i)
            r[i] = {0.5f * float(i), y};
        return r;
    };
    // 8/7 of a read, and of a batch.
    const std::size_t large = fileReadSize(SlcLayerBatch::BytesPerRead) / 7 + 1;
    // With 8 bytes per vertex, a seventh of a batch in vertices takes more than a whole batch in
    // bytes, so this ring cannot share one.
    const std::size_t largest = fileReadSize(SlcLayerBatch::BytesPerBatch) / 7 + 1;
    TinySlc slc;
    slc.layers.clear();
    // A small ring between two large ones puts the 8 bytes of counts at changing positions
    // relative to the reads.
    for (int l = 0; l < 5; ++l)
        slc.layers.push_back({0.1f * float(l), {ring(large, float(l)), ring(7, -1), ring(large, float(-l))}});
    slc.layers.push_back({0.5f, {ring(largest, 9)}});
    slc.layers.push_back({0.6f, {square(0, 0, 2)}});
    slc.layers.push_back({0.7f, {square(1, 1, 1)}});
    slc.top = 0.7f;
    const QByteArray bytes = slc.binary();
    // The loaded object is a temporary that lives to the end of this statement; layersOf copies
    // out of it in time.
    expectSameLayers(layersOf(*loadedOk(bytes)->sliceStack()), slc.layers);
    {
        // A stream that cannot tell its size.
        StlObject o;
        SlcFileHandling reader(QStringLiteral("object.slc"), &o);
        MemoryStream stream(bytes, {false, false});
        ASSERT_EQ(reader.loadFromStream(&stream), 1) << TestLog::text().toStdString();
        expectSameLayers(layersOf(*o.sliceStack()), slc.layers);
    }

    // Files cut within a large read of the batch (which goes by position, on several
    // threads) keep their whole layers and no other point record, whether the pool hands
    // out its records side by side or scattered: within the first ring of layer 3, within
    // the largest ring and within the last layer. Each load starts from a pool that holds
    // no record of another, as a load of megabytes finds most of its chunks.
    const int firstLayer = PlainHeader.size() + 256 + 1 + 16;
    // Bytes of a layer with one square: 8 for height and count, 8 for the boundary's counts and 32
    // for the vertices, 48 in all.
    const int smallLayer = 8 + 8 + 4 * 8;
    const int largeLayer = 8 + 2 * (8 + int(large) * 8) + (8 + 7 * 8);
    // The offset of the largest ring's first vertex: five large layers, then 8 bytes of its own
    // layer and 8 of its own counts.
    const int largeRing = firstLayer + 5 * largeLayer + 8 + 8;
    const std::size_t liveBefore = SlicePoint::recordPool().liveBlocks();
    // The first cut ends an eighth into a ring of layer 3, the second three eighths into the
    // largest ring, and the third 4 bytes before the end of layer 6. They leave 3, 5 and 6 whole
    // layers.
    const struct
    {
        int bytes;
        std::size_t whole;
    } cuts[] = {{firstLayer + 3 * largeLayer + int(large), 3},
                {largeRing + int(largest) * 3, 5},
                {largeRing + int(largest) * 8 + smallLayer - 4, 6}};
    for (const bool scattered : {false, true}) {
        for (const auto &cut : cuts) {
            SCOPED_TRACE(std::string(scattered ? "scattered" : "side by side") + ", cut at byte " +
                         std::to_string(cut.bytes));
            std::vector<std::unique_ptr<SlicePoint>> everyOther;
            if (scattered)
                everyOther = everyOtherRecordFree();
            // Counted after scattering, so the records held on purpose are part of the base and
            // only those of the load are compared.
            const std::size_t live = SlicePoint::recordPool().liveBlocks();
            TestLog::restart();
            int result = -1;
            const auto partial = loaded(bytes.left(cut.bytes), result);
            EXPECT_EQ(result, 0);
            EXPECT_EQ(TestLog::linesWith("ERROR"), 1) << TestLog::text().toStdString();
            const std::vector<Layer> kept(slc.layers.begin(), slc.layers.begin() + std::ptrdiff_t(cut.whole));
            expectSameLayers(layersOf(*partial->sliceStack()), kept);
            EXPECT_EQ(SlicePoint::recordPool().liveBlocks(),
                      live + std::size_t(partial->sliceStack()->pointCount(true)));
        }
    }
    EXPECT_EQ(SlicePoint::recordPool().liveBlocks(), liveBefore);
}

// Goes the way a program would, from the type to a handler and from a path to a measured load and
// save, and so shows that the SLC type is registered in both places.
TEST_F(SlcFileHandlingTest, FactoryAndDriverHandleSlcFiles)
{
    std::unique_ptr<FileHandling> handler(FileHandlingFactory::createByType(FileHandling::SlcType));
    ASSERT_NE(dynamic_cast<SlcFileHandling *>(handler.get()), nullptr);
    EXPECT_EQ(handler->_fileType, FileHandling::SlcType);
    EXPECT_EQ(handler->splittingFile(), nullptr);

    TinySlc slc;
    slc.layers[2].rings.push_back(square(5, 5, 1));
    const QString p = fileWith(slc.binary());
    const MeshBenchResult result = measureMeshFile(p, {}, path(QStringLiteral("out.slc")));
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.loadResult, 1);
    EXPECT_EQ(result.buildMs, 0);
    const std::string line = meshBenchLine(result);
    EXPECT_NE(line.find(" triangles=0 vertices=0 edges=0 shells=0 "), std::string::npos) << line;
    // One square was added to the third layer, which makes 4 contours of 4 points each over 3
    // layers. The triangle counts stay 0, so the figures for layers are what shows that something
    // was loaded.
    EXPECT_NE(line.find(" layers=3 contours=4 points=16"), std::string::npos) << line;
    // The saved copy holds the same layers.
    const auto back = loadedOk(readFile(path(QStringLiteral("out.slc"))));
    expectSameLayers(layersOf(*back->sliceStack()), slc.layers);
    EXPECT_EQ(savePathProblem(path(QStringLiteral("other.slc"))), "");
}

} // namespace
