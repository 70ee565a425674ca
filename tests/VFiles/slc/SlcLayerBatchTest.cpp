#include "SlcLayerBatch.h"

#include "BinaryStreamReader.h"
#include "SliceContour.h"

#include "LittleEndianBytes.h"
#include "MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace {

using Bytes = LittleEndianBytes;

// The contour of the boundary in the bytes, or the reader's error.
struct ReadContour
{
    bool ok = false;
    bool finite = false;
    std::string error;
    SlcRecords::Box box;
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
    r.box = made.box;
    r.finite = made.finite;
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
    EXPECT_TRUE(r.finite);
    ASSERT_EQ(r.contour->points.size(), 5u);
    EXPECT_EQ(r.contour->points[2]->x, 4.f);
    EXPECT_EQ(r.contour->points[2]->y, 7.5f);
    EXPECT_EQ(r.contour->extentX, 3.f);
    EXPECT_EQ(r.contour->extentY, 5.5f);
    EXPECT_EQ(r.box.minX, 1.f);
    EXPECT_EQ(r.box.maxY, 7.5f);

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

TEST(SlcLayerBatchTest, BadBoundariesAreTold)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Bytes notFinite;
    notFinite << std::uint32_t(3) << std::uint32_t(0) << 0.f << 0.f << nan << 1.f << 1.f << 1.f;
    ReadContour r = readContour(notFinite.bytes());
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.finite);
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
