#include "SlcLayerBatch.h"

#include "BinaryStreamReader.h"
#include "SliceContour.h"

#include "LittleEndianBytes.h"
#include "MemoryStream.h"
#include "SmallFileReads.h"
#include "SmallParallelBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = LittleEndianBytes;

// The contour of the boundary in the bytes, or the reader's error.
struct ReadContour
{
    bool ok = false;
    std::string error;
    SlcRecords::Measures measures;
    std::unique_ptr<SliceContour> contour = std::make_unique<SliceContour>();
};

// The bytes as the one boundary of a layer, read through a reader of 64-byte blocks.
ReadContour readContour(const QByteArray &bytes, std::int64_t statedSize = -2)
{
    MemoryStream stream(bytes);
    BinaryStreamReader in(stream, statedSize == -2 ? bytes.size() : statedSize, 64);
    SlcLayerBatch batch(in);
    ReadContour r;
    batch.startLayer(0);
    r.ok = batch.readBoundary(r.error);
    if (!r.ok)
        return r;
    batch.endLayer(batch.consumed());
    batch.make();
    SlcLayerBatch::Boundary &made = batch.boundary(0);
    r.contour = std::move(made.contour);
    r.measures = made;
    return r;
}

TEST(SlcLayerBatchTest, BoundariesAreReadWithTheirExtents)
{
    Bytes square;
    square << std::uint32_t(5) << std::uint32_t(3); // three gaps, dropped
    for (const float p : {1.f, 2.f, 4.f, 2.f, 4.f, 7.5f, 1.f, 7.5f, 1.f, 2.f})
        square << p;
    ReadContour r = readContour(square.bytes());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.measures.finite);
    ASSERT_EQ(r.contour->points.size(), 5u);
    EXPECT_EQ(r.contour->points[2]->x, 4.f);
    EXPECT_EQ(r.contour->points[2]->y, 7.5f);
    EXPECT_EQ(r.contour->extentX, 3.f);
    EXPECT_EQ(r.contour->extentY, 5.5f);
    EXPECT_EQ(r.measures.box.minX, 1.f);
    EXPECT_EQ(r.measures.box.maxY, 7.5f);

    // A boundary longer than one read of the reader's block, and one of no vertex.
    Bytes longer;
    longer << std::uint32_t(20000) << std::uint32_t(0);
    for (int i = 0; i < 20000; ++i)
        longer << float(i) << float(-i);
    r = readContour(longer.bytes());
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.contour->points.size(), 20000u);
    EXPECT_EQ(r.contour->points[19999]->y, -19999.f);
    EXPECT_EQ(r.contour->extentX, 19999.f);
    r = readContour((Bytes() << std::uint32_t(0) << std::uint32_t(0)).bytes());
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.contour->points.empty());
    EXPECT_EQ(r.contour->extentX, 0.f);
}

// The boundary as bytes: its counts, then its vertices.
QByteArray boundaryBytes(const std::vector<std::pair<float, float>> &vertices)
{
    Bytes b;
    b << std::uint32_t(vertices.size()) << std::uint32_t(0);
    for (const auto &v : vertices)
        b << v.first << v.second;
    return b.bytes();
}

// The box of the vertices one after another with std::min and std::max, NaN passed over.
SlcRecords::Box boxOneAfterAnother(const std::vector<std::pair<float, float>> &vertices)
{
    const float inf = std::numeric_limits<float>::infinity();
    SlcRecords::Box box{inf, inf, -inf, -inf};
    for (const auto &v : vertices) {
        box.minX = std::min(box.minX, v.first);
        box.minY = std::min(box.minY, v.second);
        box.maxX = std::max(box.maxX, v.first);
        box.maxY = std::max(box.maxY, v.second);
    }
    return box;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Points are taken several at a time where the processor allows; the box, its zeros'
// signs included, and the finite flag still come out as a pass one point after another
// gives them, at every length around the width of such a step.
TEST(SlcLayerBatchTest, BoxesAreThoseOfAPassOnePointAfterAnother)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char *name;
        std::vector<std::pair<float, float>> vertices;
    };
    std::vector<Case> cases = {
        {"plus zero before minus zero", {{0.f, 1}, {2, 3}, {4, 5}, {6, 7}, {-0.f, 1}, {1, -0.f}, {3, 0.f}}},
        {"minus zero before plus zero", {{-0.f, 1}, {2, 3}, {4, 5}, {6, 7}, {0.f, 1}, {1, 0.f}, {3, -0.f}}},
        {"zeros at the top", {{-5, -0.f}, {-3, -2}, {-1, -4}, {-2, -6}, {0.f, 0.f}, {-0.f, -1}, {-4, -0.f}}},
        {"plus zero, then minus zero a step later",
         {{5, 1}, {0.f, 1}, {7, 1}, {8, 1}, {-0.f, 1}, {9, 1}, {9, 1}, {9, 1}}},
        {"minus zero, then plus zero a step later",
         {{-5, 1}, {-0.f, 1}, {-7, 1}, {-8, 1}, {0.f, 1}, {-9, 1}, {-9, 1}, {-9, 1}}},
        {"NaN passed over", {{nan, 1}, {2, nan}, {-3, 4}, {5, -6}, {nan, nan}, {7, 8}, {-9, 10}, {1, 1}, {2, 2}}},
        {"an infinite corner", {{1, 2}, {3, 4}, {-inf, 5}, {6, 7}, {8, 9}, {10, inf}}},
        {"all NaN", {{nan, nan}, {nan, nan}, {nan, nan}, {nan, nan}, {nan, nan}}},
    };
    for (std::size_t n = 1; n <= 13; ++n) {
        Case c{"", {}};
        for (std::size_t i = 0; i < n; ++i)
            c.vertices.push_back({float(i % 5) - 2.5f, float(n - i) * 0.75f});
        cases.push_back(c);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.vertices.size()) + " points");
        const ReadContour r = readContour(boundaryBytes(c.vertices));
        ASSERT_TRUE(r.ok) << r.error;
        const SlcRecords::Box expected = boxOneAfterAnother(c.vertices);
        EXPECT_TRUE(sameBits(r.measures.box.minX, expected.minX)) << r.measures.box.minX;
        EXPECT_TRUE(sameBits(r.measures.box.minY, expected.minY)) << r.measures.box.minY;
        EXPECT_TRUE(sameBits(r.measures.box.maxX, expected.maxX)) << r.measures.box.maxX;
        EXPECT_TRUE(sameBits(r.measures.box.maxY, expected.maxY)) << r.measures.box.maxY;
        bool finite = true;
        for (const auto &v : c.vertices)
            finite = finite && std::isfinite(v.first) && std::isfinite(v.second);
        EXPECT_EQ(r.measures.finite, finite);
        ASSERT_EQ(r.contour->points.size(), c.vertices.size());
        for (std::size_t i = 0; i < c.vertices.size(); ++i) {
            EXPECT_TRUE(sameBits(r.contour->points[i]->x, c.vertices[i].first)) << i;
            EXPECT_TRUE(sameBits(r.contour->points[i]->y, c.vertices[i].second)) << i;
        }
    }
}

// The orientation, area and length the reader takes while it makes the points are the
// contour's own measures to the bit, on a stream that tells its size (vertices read into
// their records) and one that cannot (vertices from the buffer), whichever way a ring
// runs and however few points it has.
TEST(SlcLayerBatchTest, BoundariesAreMeasuredAsTheirContoursMeasure)
{
    std::vector<std::pair<float, float>> wavy;
    for (int i = 0; i < 20000; ++i) {
        const double a = 2 * 3.141592653589793 * i / 20000;
        const double r = 10 + std::sin(17 * a);
        wavy.push_back({float(r * std::cos(a) + 0.1), float(r * std::sin(a) - 0.3)});
    }
    std::vector<std::pair<float, float>> wavyClockwise(wavy.rbegin(), wavy.rend());
    // Coordinates of every size, whose terms round in every way, at lengths around the
    // steps in which points are taken.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<std::vector<std::pair<float, float>>> scattered;
    for (const std::size_t n : {4, 5, 6, 7, 8, 9, 10, 11, 257, 1001}) {
        scattered.emplace_back();
        for (std::size_t i = 0; i < n; ++i) {
            const float scale = std::ldexp(1.f, int(i % 41) - 20);
            scattered.back().push_back({unit(random) * scale + 3.f, unit(random) * scale - 1e4f});
        }
    }
    // A sliver whose fan sum is 0 with the differences from the first point taken in single
    // precision, as the contour takes them, and positive in double precision.
    const std::vector<std::pair<float, float>> sliver = {{1e8f, 0},   {0.1f, 1},   {-0.3f, 1}, {1e8f, 0},
                                                         {1e8f, 0},   {1e8f, 0},   {1e8f, 0},  {1e8f, 0}};
    std::vector<std::vector<std::pair<float, float>>> rings = {
        {}, {{1, 2}}, {{1, 2}, {3, 5}}, {{0, 0}, {0, 1.5f}, {2.25f, 0}}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}},
        wavy, wavyClockwise, sliver};
    rings.insert(rings.end(), scattered.begin(), scattered.end());
    for (const auto &ring : rings) {
        for (const std::int64_t statedSize : {std::int64_t(-2), std::int64_t(-1)}) {
            SCOPED_TRACE(std::to_string(ring.size()) + " points, size " + (statedSize == -1 ? "untold" : "told"));
            ReadContour r = readContour(boundaryBytes(ring), statedSize);
            ASSERT_TRUE(r.ok) << r.error;
            ASSERT_TRUE(r.measures.finite);
            SliceContour &made = *r.contour;
            const bool oriented = made.counterClockwise;
            double area = 0;
            double length = 0;
            made.counterClockwise = !oriented;
            made.measure(area, length);
            EXPECT_EQ(made.counterClockwise, ring.size() < 3 ? !oriented : oriented);
            EXPECT_EQ(r.measures.signedArea, area);
            EXPECT_EQ(r.measures.length, length);
        }
    }
    EXPECT_GT(readContour(boundaryBytes(wavy)).measures.signedArea, 0);
    EXPECT_FALSE(readContour(boundaryBytes(wavyClockwise)).contour->counterClockwise);
}

// A batch is full once it holds its bytes (the first a sixth of the others), whether its
// vertices went straight into records (a stream that tells its size) or into its buffer
// (one that cannot), and the batch that continues it fills alike, whether it continues
// before the first is made and cleared, as a load does, or after.
TEST(SlcLayerBatchTest, BatchesFillByTheirBytesOnEitherStream)
{
    const SmallFileReads smallReads;
    const SmallParallelBlocks smallBlocks;
    const auto vertices = std::uint32_t(fileReadSize(SlcLayerBatch::BytesPerRead) / 8); // a read a boundary
    Bytes boundary;
    boundary << vertices << std::uint32_t(0);
    for (std::uint32_t i = 0; i < vertices; ++i)
        boundary << float(i) << 1.f;
    const std::size_t perBatch = fileReadSize(SlcLayerBatch::BytesPerBatch) / boundary.bytes().size() + 1;
    const std::size_t perFirstBatch = fileReadSize(SlcLayerBatch::FirstBatchBytes) / boundary.bytes().size() + 1;
    ASSERT_GT(perFirstBatch, 1u);
    QByteArray bytes;
    for (std::size_t i = 0; i < perFirstBatch + perBatch; ++i)
        bytes += boundary.bytes();
    const auto fill = [&](SlcLayerBatch &batch, std::size_t expected) {
        std::size_t layers = 0;
        std::string error;
        while (!batch.isFull()) {
            batch.startLayer(float(layers));
            ASSERT_TRUE(batch.readBoundary(error)) << error;
            batch.endLayer(batch.consumed());
            ++layers;
        }
        EXPECT_EQ(layers, expected);
    };
    const auto makeAndClear = [&](SlcLayerBatch &batch, std::size_t layers) {
        batch.make();
        ASSERT_EQ(batch.layers().size(), layers);
        const SliceContour &last = *batch.boundary(layers - 1).contour;
        ASSERT_EQ(last.points.size(), vertices);
        EXPECT_EQ(last.points[vertices - 1]->x, float(vertices - 1));
        batch.clear();
    };
    for (const std::int64_t statedSize : {std::int64_t(bytes.size()), std::int64_t(-1)}) {
        for (const bool continuedFirst : {true, false}) {
            SCOPED_TRACE(std::string(statedSize < 0 ? "a stream that cannot tell its size" : "a stream that tells it") +
                         (continuedFirst ? ", continued before" : ", continued after") + " the first is made");
            MemoryStream stream(bytes);
            BinaryStreamReader in(stream, statedSize, 64);
            SlcLayerBatch first(in);
            SlcLayerBatch second(in);
            fill(first, perFirstBatch);
            if (continuedFirst)
                second.continueFrom(first);
            makeAndClear(first, perFirstBatch);
            if (!continuedFirst)
                second.continueFrom(first);
            fill(second, perBatch);
            makeAndClear(second, perBatch);
            EXPECT_EQ(second.consumed(), bytes.size());
        }
    }
}

TEST(SlcLayerBatchTest, BadBoundariesAreTold)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Bytes notFinite;
    notFinite << std::uint32_t(3) << std::uint32_t(0) << 0.f << 0.f << nan << 1.f << 1.f << 1.f;
    ReadContour r = readContour(notFinite.bytes());
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.measures.finite);
    EXPECT_EQ(r.contour->points.size(), 3u); // read to its end all the same

    Bytes huge;
    huge << std::uint32_t(4000000000u) << std::uint32_t(0) << 0.f << 0.f;
    r = readContour(huge.bytes());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "a boundary of 4000000000 vertices does not fit in the bytes left");
    EXPECT_TRUE(r.contour->points.empty());

    // A stream that claims more bytes than it holds ends within the vertices, and one that
    // cannot tell its size gets no room its data does not back.
    Bytes cut;
    cut << std::uint32_t(100) << std::uint32_t(0) << 0.f << 0.f;
    r = readContour(cut.bytes(), 10000);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "the data ends within a boundary of 100 vertices");
    r = readContour(huge.bytes(), -1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "the data ends within a boundary of 4000000000 vertices");
    r = readContour(QByteArray(6, '\0'));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "the data ends within the counts of a boundary");
}

} // namespace
