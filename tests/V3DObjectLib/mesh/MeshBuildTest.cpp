#include "CornerSort.h"
#include "FacetBox.h"
#include "FixtureFiles.h"
#include "MemoryCheckHook.h"
#include "MemoryStream.h"
#include "MeshConsistency.h"
#include "MeshTestSupport.h"
#include "ParallelLoop.h"
#include "SmallParallelBlocks.h"
#include "Progress.h"
#include "StlFixtureWriter.h"
#include "StlShell.h"
#include "VBaseStream.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace {

using Facet = StlFacetRecord;
using MeshShapes::cubeFacets;

Facet makeFacet(const Point3d &a, const Point3d &b, const Point3d &c)
{
    return {0, 0, 0, float(a.x), float(a.y), float(a.z), float(b.x), float(b.y), float(b.z),
            float(c.x), float(c.y), float(c.z)};
}

std::vector<float *> pointersTo(std::vector<Facet> &facets)
{
    std::vector<float *> pointers;
    for (Facet &f : facets)
        pointers.push_back(f.data());
    return pointers;
}

// Reads the object's protected fields that the intake finishes.
class BuiltObject : public TestObject
{
public:
    using StlObject::m_boundingBoxMax;
    using StlObject::m_centre;
    using StlObject::m_octreeOrigin;
    using StlObject::m_octreeSize;
};

std::size_t deletedTriangles(const StlObject &o)
{
    std::size_t n = 0;
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
        n += o.triangleAt(i)->isDeleted();
    return n;
}

// Every triangle's slots hold vertices of the object that list the triangle.
bool isLinked(const StlObject &o)
{
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
        const StlTriangle *t = o.triangleAt(i);
        if (t->index() != int(i))
            return false;
        for (int s = 0; s < 3; ++s) {
            const StlVertex *v = t->vertex(s);
            if (!v || o.vertexAt(std::uint32_t(v->index())) != v)
                return false;
            bool listed = false;
            for (std::uint32_t k = 0; k < v->triangleCount(); ++k)
                listed = listed || v->triangleAt(k) == t;
            if (!listed)
                return false;
        }
    }
    return true;
}

// Every vertex lists its triangles in the order of the triangle array.
bool listsTrianglesInArrayOrder(const StlObject &o)
{
    for (std::uint32_t i = 0; i < o.vertexCount(); ++i) {
        const StlVertex *v = o.vertexAt(i);
        for (std::uint32_t k = 1; k < v->triangleCount(); ++k)
            if (v->triangleAt(k - 1)->index() > v->triangleAt(k)->index())
                return false;
    }
    return true;
}

// --- reading binary STL --------------------------------------------------------------

TEST(MeshBuildTest, BinaryCubeGivesTwelveTrianglesOnEightVertices)
{
    BuiltObject o;
    MemoryStream stream(binaryStl(cubeFacets(2.0, {1, 1, 1})), {true, true});
    EXPECT_EQ(o.readBinaryStl(stream), 1);

    EXPECT_EQ(o.triangleCount(), 12u);
    EXPECT_EQ(o.liveTriangleCount(), 12u);
    EXPECT_EQ(o.vertexCount(), 8u);
    EXPECT_EQ(o.vertices().size(), 8u);
    EXPECT_TRUE(isLinked(o));
    EXPECT_NEAR(o.area(), 24.0, 1e-9);
    EXPECT_EQ(checkMeshConsistency(o), "");
    EXPECT_NEAR(o.volume(), 8.0, 1e-9);
    EXPECT_EQ(*o.boundingBoxMin(), Point3d(1, 1, 1));
    EXPECT_EQ(*o.boundingBoxMax(), Point3d(3, 3, 3));
    EXPECT_EQ(o.m_centre, Point3d(2, 2, 2));
    EXPECT_NEAR(o.m_octreeSize, 2 * std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(o.m_octreeOrigin.x, 2 - std::sqrt(3.0), 1e-12);
    // Normals come from the corners: the first facet lies in z = 1 and faces down.
    EXPECT_EQ(*o.triangleAt(0)->normal(), Point3d(0, 0, -1));
}

TEST(MeshBuildTest, BinaryStreamsThatHoldNoFacetReadNothing)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        int result;
    };
    const Case cases[] = {
        {"empty stream", "", 0},
        {"shorter than the header", QByteArray(50, 'h'), 0},
        {"count of zero", binaryStl({}, "", 0), 0},
        {"count but no facet", binaryStl({}, "", 5), 2},
        {"count of four billion, no facet", binaryStl({}, "", 4000000000u), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject o;
        MemoryStream stream(c.data);
        EXPECT_EQ(o.readBinaryStl(stream), c.result);
        EXPECT_EQ(o.triangleCount(), 0u);
        EXPECT_EQ(o.triangleCapacity(), 0u); // nothing was allocated for the announced count
        EXPECT_EQ(o.vertexCount(), 0u);
    }
}

TEST(MeshBuildTest, AnnouncedCountIsCappedByTheDataBeforeAllocating)
{
    std::vector<Facet> facets;
    for (int i = 0; i < 20; ++i)
        facets.push_back(makeFacet({double(i), 0, 0}, {i + 1.0, 0, 0}, {double(i), 1, 0}));
    const std::vector<Facet> firstTen(facets.begin(), facets.begin() + 10);

    // The stream ends right after the 10th of 20 announced facets.
    for (std::uint32_t announced : {20u, 60000000u}) {
        SCOPED_TRACE(announced);
        StlObject o;
        MemoryStream stream(binaryStl(firstTen, "", announced));
        EXPECT_EQ(o.readBinaryStl(stream), 2);
        EXPECT_EQ(o.triangleCount(), 10u);
        EXPECT_EQ(o.triangleCapacity(), 10u);
        EXPECT_EQ(o.liveTriangleCount(), 10u);
        EXPECT_TRUE(isLinked(o));
    }
}

// A stream whose size says more than the bytes it holds, as a damaged archive entry can.
class OverstatedStream : public MemoryStream
{
public:
    OverstatedStream(QByteArray data, std::int64_t statedSize) : MemoryStream(std::move(data)), m_stated(statedSize) {}
    std::int64_t size() override { return m_stated; }

private:
    std::int64_t m_stated;
};

TEST(MeshBuildTest, RefusingMemoryCheckStopsTheReadBeforeAnyAllocation)
{
    const QByteArray body = binaryStl({makeFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0})}, "", 50000000);
    std::vector<std::uint64_t> asked;
    setMemoryCheckHook([&](std::uint64_t bytes) {
        asked.push_back(bytes);
        return false;
    });
    const std::size_t reserved = StlTriangle::recordPool().reservedBytes();
    StlObject o;
    OverstatedStream stream(body, 84 + 50 * std::int64_t(50000000)); // 2.5 GB
    EXPECT_EQ(o.readBinaryStl(stream), 0);
    EXPECT_EQ(o.triangleArray(), nullptr);
    EXPECT_EQ(o.triangleCapacity(), 0u);
    EXPECT_EQ(StlTriangle::recordPool().reservedBytes(), reserved);
    EXPECT_EQ(asked, std::vector<std::uint64_t>{330ull * 50000000});

    // A stream that tells its true size is capped by it before the check is asked.
    asked.clear();
    MemoryStream honest(body);
    EXPECT_EQ(o.readBinaryStl(honest), 0);
    EXPECT_EQ(asked, std::vector<std::uint64_t>{330});

    // Without a check the read goes ahead.
    setMemoryCheckHook({});
    MemoryStream again(body);
    StlObject loaded;
    EXPECT_EQ(loaded.readBinaryStl(again), 2);
    EXPECT_EQ(loaded.liveTriangleCount(), 1u);
}

TEST(MeshBuildTest, PartialLastFacetIsDropped)
{
    std::vector<Facet> facets;
    for (int i = 0; i < 11; ++i)
        facets.push_back(makeFacet({double(i), 0, 0}, {i + 1.0, 0, 0}, {double(i), 1, 0}));
    // 30 bytes of the 11th facet: its normal and part of its first corner.
    const QByteArray data = binaryStl(facets, "", 20).left(84 + 10 * 50 + 30);

    for (bool knowsSize : {true, false}) {
        SCOPED_TRACE(knowsSize ? "size known" : "size unknown");
        StlObject o;
        MemoryStream stream(data, {knowsSize});
        EXPECT_EQ(o.readBinaryStl(stream), 2);
        // No 11th triangle mixes the partial record with the facet before it.
        EXPECT_EQ(o.triangleCount(), 10u);
        EXPECT_TRUE(isLinked(o));
    }
}

// A stream that claims more bytes than it holds, as a file truncated while it is read.
class OverstatingStream : public MemoryStream
{
public:
    OverstatingStream(QByteArray data, std::int64_t extra) : MemoryStream(std::move(data)), m_extra(extra) {}
    std::int64_t size() override { return MemoryStream::size() + m_extra; }

private:
    std::int64_t m_extra;
};

TEST(MeshBuildTest, StreamHoldingLessThanItsSizeKeepsTheWholeFacets)
{
    std::vector<Facet> facets;
    for (int i = 0; i < 12; ++i)
        facets.push_back(makeFacet({double(i), 0, 0}, {i + 1.0, 0, 0}, {double(i), 1, 0}));
    // Eleven whole facets and 30 bytes of the twelfth, from a stream that claims twenty.
    const QByteArray data = binaryStl(facets, "", 20).left(84 + 11 * 50 + 30);
    StlObject o;
    OverstatingStream stream(data, 9 * 50 - 30);
    EXPECT_EQ(o.readBinaryStl(stream), 2);
    EXPECT_EQ(o.triangleCount(), 11u);
    EXPECT_EQ(o.liveTriangleCount(), 11u);
    EXPECT_TRUE(isLinked(o));
}

TEST(MeshBuildTest, LastFacetWithoutItsAttributeWordIsStillBuilt)
{
    std::vector<Facet> facets = cubeFacets();
    QByteArray data = binaryStl(facets);
    data.resize(data.size() - 2);
    StlObject o;
    MemoryStream stream(data);
    EXPECT_EQ(o.readBinaryStl(stream), 2);
    EXPECT_EQ(o.triangleCount(), 12u);
}

TEST(MeshBuildTest, ReadingStartsWhereTheStreamStands)
{
    // A body further into the stream, as in a project file, read by a stream that
    // rewinds when asked for its size.
    const QByteArray data = "PREFIX" + binaryStl(cubeFacets());
    MemoryStream stream(data, {true, true});
    ASSERT_TRUE(stream.seek(6));
    StlObject o;
    EXPECT_EQ(o.readBinaryStl(stream), 1);
    EXPECT_EQ(o.triangleCount(), 12u);
    EXPECT_TRUE(stream.atEnd());
}

// --- the facet intake -------------------------------------------------------------

TEST(MeshBuildTest, RepeatedFacetIsDroppedOnlyRightAfterItself)
{
    const Facet a = makeFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const Facet b = makeFacet({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    {
        std::vector<Facet> facets{a, a};
        StlObject o;
        EXPECT_EQ(o.loadTriangles(pointersTo(facets), true), 1);
        EXPECT_EQ(o.triangleCount(), 1u);
        EXPECT_EQ(o.vertexCount(), 3u);
    }
    {
        std::vector<Facet> facets{a, b, a};
        StlObject o;
        o.loadTriangles(pointersTo(facets), true);
        EXPECT_EQ(o.triangleCount(), 3u);
        EXPECT_EQ(o.vertexCount(), 6u);
    }
    {
        StlObject o;
        MemoryStream stream(binaryStl({a, a, b}));
        EXPECT_EQ(o.readBinaryStl(stream), 1);
        EXPECT_EQ(o.triangleCount(), 2u);
        EXPECT_EQ(o.triangleCapacity(), 3u); // two of three is not less than half
    }
}

TEST(MeshBuildTest, DegenerateFacetsAreSkippedOrKeptDeleted)
{
    std::vector<Facet> facets{
        makeFacet({0, 0, 0}, {0, 0, 0}, {3, 0, 0}),        // two corners coincide: skipped
        makeFacet({0, 0, 0}, {1, 0, 0}, {0.5e-6, 0, 0}),   // coincide within tolerance: skipped
        makeFacet({0, 0, 0}, {1, 0, 0}, {2, 0, 0}),        // collinear: kept, deleted
        makeFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),        // a proper triangle
    };
    StlObject o;
    o.loadTriangles(pointersTo(facets), true);
    EXPECT_EQ(o.triangleCount(), 2u);
    EXPECT_EQ(o.liveTriangleCount(), 1u);
    EXPECT_TRUE(o.triangleAt(0)->isDeleted());
    EXPECT_EQ(*o.triangleAt(0)->normal(), Point3d());
    EXPECT_FALSE(o.triangleAt(1)->isDeleted());
    EXPECT_NEAR(o.area(), 0.5, 1e-12);
    EXPECT_TRUE(isLinked(o)); // the deleted triangle keeps its corners
    EXPECT_EQ(o.vertexCount(), 4u);

    MemoryStream stream(binaryStl(facets));
    StlObject read;
    EXPECT_EQ(read.readBinaryStl(stream), 1);
    EXPECT_EQ(read.triangleCount(), 2u);
    EXPECT_EQ(read.liveTriangleCount(), 1u);
    // The box holds the corners of every facet read, skipped ones too.
    EXPECT_EQ(*read.boundingBoxMax(), Point3d(3, 1, 0));
}

// Only a facet whose cross product is exactly zero is deleted. A sliver of three distinct
// corners lives however small its area, with the unit normal of its own cross product:
// taking normalising's cut-off for no area opened closed meshes.
TEST(MeshBuildTest, SliverFacetsLiveWithTheirOwnNormal)
{
    struct Case
    {
        const char *name;
        Facet facet;
    };
    const Case cases[] = {
        {"doubled area 2e-8", makeFacet({0, 0, 0}, {0.01f, 0, 0}, {0.005f, 0.000002f, 0})},
        {"doubled area 3e-12, corners just apart", makeFacet({0, 0, 0}, {0, 0.000001f, 0.000001f}, {0.000002f, 0, 0})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Point3d a(c.facet[3], c.facet[4], c.facet[5]), b(c.facet[6], c.facet[7], c.facet[8]),
            d(c.facet[9], c.facet[10], c.facet[11]);
        const Point3d cross = (b - a).cross(d - a);
        const double doubledArea = cross.length();
        std::vector<Facet> facets{c.facet};
        StlObject loaded;
        loaded.loadTriangles(pointersTo(facets), true);
        MemoryStream stream(binaryStl({c.facet}));
        StlObject read;
        ASSERT_EQ(read.readBinaryStl(stream), 1);
        for (const StlObject *o : {&loaded, &read}) {
            ASSERT_EQ(o->triangleCount(), 1u);
            EXPECT_EQ(o->liveTriangleCount(), 1u);
            const StlTriangle &t = *o->triangleAt(0);
            EXPECT_FALSE(t.isDeleted());
            ASSERT_NE(t.normal(), nullptr);
            EXPECT_NEAR(t.normal()->distance(cross / doubledArea), 0, 1e-9);
            EXPECT_NEAR(o->area(), doubledArea / 2, 1e-9 * doubledArea);
            EXPECT_NEAR(t.area(), doubledArea / 2, 1e-9 * doubledArea);
        }
    }
}

TEST(MeshBuildTest, FacetsWithNonFiniteCornersAreSkipped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Facet> facets = cubeFacets();
    Facet bad = makeFacet({5, 5, 5}, {6, 5, 5}, {5, 6, 5});
    bad[4] = nan;
    facets.insert(facets.begin(), bad); // before the first good facet: not the reference point
    bad = makeFacet({-7, 0, 0}, {0, 0, 9}, {0, 8, 0});
    bad[11] = inf;
    facets.push_back(bad);
    bad[11] = -inf;
    facets.insert(facets.begin() + 5, bad);
    Facet badNormal = makeFacet({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    badNormal[0] = nan; // the normal is never used
    facets.push_back(badNormal);

    auto check = [](const StlObject &o) {
        EXPECT_EQ(o.triangleCount(), 13u);
        EXPECT_EQ(o.vertexCount(), 8u);
        EXPECT_NEAR(o.area(), 6.5, 1e-12);
        EXPECT_NEAR(o.volume(), 1.0, 1e-12);
        EXPECT_EQ(*o.boundingBoxMin(), Point3d(0, 0, 0));
        EXPECT_EQ(*o.boundingBoxMax(), Point3d(1, 1, 1));
    };
    {
        SCOPED_TRACE("binary stream");
        StlObject o;
        MemoryStream stream(binaryStl(facets));
        EXPECT_EQ(o.readBinaryStl(stream), 1);
        check(o);
    }
    {
        SCOPED_TRACE("facets in memory");
        StlObject o;
        EXPECT_EQ(o.loadTriangles(pointersTo(facets), true), 1);
        check(o);
    }
}

TEST(MeshBuildTest, LoadTrianglesKeepsTheBoxUnlessAskedToComputeIt)
{
    std::vector<Facet> facets = cubeFacets(1.0, {10, 0, 0});
    StlObject empty;
    EXPECT_EQ(empty.loadTriangles({}, true), 0);
    EXPECT_EQ(empty.triangleCount(), 0u);

    StlObject kept;
    EXPECT_EQ(kept.loadTriangles(pointersTo(facets), false), 1);
    EXPECT_EQ(*kept.boundingBoxMin(), Point3d(1e29, 1e29, 1e29));
    EXPECT_EQ(kept.vertexCount(), 8u);
    EXPECT_NEAR(kept.volume(), 1.0, 1e-12);

    StlObject computed;
    computed.loadTriangles(pointersTo(facets), true);
    EXPECT_EQ(*computed.boundingBoxMin(), Point3d(10, 0, 0));
    EXPECT_EQ(*computed.boundingBoxMax(), Point3d(11, 1, 1));
}

TEST(MeshBuildTest, GrowingIntakeMakesRoomAsFacetsArrive)
{
    // The text reader's way: a small first array and a corner list that grows.
    std::vector<Facet> facets = cubeFacets();
    StlObject o;
    o.startFacets(5);
    std::vector<VertexKey> corners;
    FacetBox box;
    std::int32_t cornerNumber = 0;
    const Point3d reference(facets[0][3], facets[0][4], facets[0][5]);
    facets.insert(facets.begin() + 3, facets[2]); // a repeat, which grows nothing
    for (const Facet &f : facets) {
        EXPECT_EQ(o.addFacets(cornerNumber, reference, f.data(), corners, true), 0);
        box.include(f.data());
    }
    EXPECT_EQ(cornerNumber, 36);
    EXPECT_EQ(corners.size(), 36u);
    EXPECT_EQ(o.triangleCount(), 12u);
    EXPECT_GE(o.triangleCapacity(), 12u);
    o.shrinkTriangleArray();
    o.finishFacets(corners, cornerNumber, &box);
    EXPECT_TRUE(corners.empty());
    EXPECT_EQ(o.vertexCount(), 8u);
    EXPECT_NEAR(o.volume(), 1.0, 1e-12);
    EXPECT_TRUE(isLinked(o));
}

TEST(MeshBuildTest, FixedCornerListRefusesFacetsBeyondIt)
{
    std::vector<Facet> facets = cubeFacets();
    StlObject o;
    o.startFacets(12);
    std::vector<VertexKey> corners(6);
    std::int32_t cornerNumber = 0;
    for (const Facet &f : facets)
        o.addFacets(cornerNumber, {}, f.data(), corners, false);
    EXPECT_EQ(o.triangleCount(), 2u);
    EXPECT_EQ(cornerNumber, 6);
    o.finishFacets(corners, cornerNumber, nullptr);
    EXPECT_EQ(o.vertexCount(), 4u);
}

TEST(MeshBuildTest, LargeFacetBlocksAreTakenAsFacetByFacet)
{
    // Facets read in blocks are judged and built on the cores: the result must be what
    // the facet-by-facet intake gives, also for the skips that depend on the facet
    // before, at and across block boundaries (the reader's blocks hold 8192 records).
    std::mt19937 random(5);
    std::uniform_real_distribution<double> spread(-100, 100);
    auto anyFacet = [&] {
        const Point3d a(spread(random), spread(random), spread(random));
        return makeFacet(a, a + Point3d(1, spread(random) * 0.01, 0), a + Point3d(0, 1, spread(random) * 0.01));
    };
    auto moved = [](Facet f, float by) {
        for (int i = 3; i < 12; ++i)
            f[std::size_t(i)] += by;
        return f;
    };
    std::vector<Facet> facets;
    for (int i = 0; i < 30000; ++i) {
        const Facet f = anyFacet();
        facets.push_back(f);
        switch (i % 37) {
        case 3: facets.push_back(f); break;                               // exact repeat
        case 7: facets.push_back(moved(f, 0.4e-6f)); break;               // repeat within the tolerance
        case 11:                                                          // a chain: the third is kept
            facets.push_back(moved(f, 0.45e-6f));
            facets.push_back(moved(f, 0.9e-6f));
            break;
        case 13: facets.push_back(makeFacet({1, 1, 1}, {1, 1, 1}, {2, 2, 2})); facets.push_back(f); break;
        case 17: facets.push_back(makeFacet({NAN, 0, 0}, {1, 0, 0}, {0, 1, 0})); facets.push_back(f); break;
        case 19: facets.push_back(makeFacet({0, 0, 0}, {1, 1, 1}, {2, 2, 2})); break; // no area
        default: break;
        }
    }
    // Repeats on both sides of the first block boundaries.
    for (std::size_t at : {std::size_t(8191), std::size_t(16383)})
        facets[at + 1] = facets[at];

    StlObject byFacet;
    byFacet.loadTriangles(pointersTo(facets), true);
    TestObject byBlock;
    MemoryStream stream(binaryStl(facets));
    ASSERT_EQ(byBlock.readBinaryStl(stream), 1);

    ASSERT_EQ(byBlock.triangleCount(), byFacet.triangleCount());
    EXPECT_LT(byBlock.triangleCount(), facets.size());
    EXPECT_EQ(byBlock.liveTriangleCount(), byFacet.liveTriangleCount());
    EXPECT_EQ(byBlock.vertexCount(), byFacet.vertexCount());
    EXPECT_EQ(byBlock.area(), byFacet.area());
    EXPECT_EQ(byBlock.volume(), byFacet.volume());
    Point3d minA, minB, maxA, maxB;
    byBlock.getBoundingBoxMin(minA);
    byFacet.getBoundingBoxMin(minB);
    byBlock.getBoundingBoxMax(maxA);
    byFacet.getBoundingBoxMax(maxB);
    EXPECT_TRUE(minA == minB && maxA == maxB);
    for (std::uint32_t t = 0; t < byBlock.triangleCount(); ++t) {
        const StlTriangle *a = byBlock.triangleAt(t), *b = byFacet.triangleAt(t);
        ASSERT_EQ(a->index(), int(t));
        ASSERT_EQ(a->isDeleted(), b->isDeleted()) << t;
        Point3d na, nb;
        a->getNormal(na);
        b->getNormal(nb);
        ASSERT_TRUE(na == nb) << t;
        for (int c = 0; c < 3; ++c)
            ASSERT_TRUE(a->vertex(c)->position() == b->vertex(c)->position()) << t << " " << c;
    }
}

// --- welding --------------------------------------------------------------------------

TEST(MeshBuildTest, WeldToleranceTriplet)
{
    struct Case
    {
        const char *name;
        Point3d offset;
        std::uint32_t vertices;
    };
    // Two facets share a corner; their first corners differ by the offset and nothing
    // sorts between them, since welding compares neighbours in the sorted order.
    const Case cases[] = {
        {"0.9e-6 on one axis welds", {0.9e-6, 0, 0}, 4},
        {"1.1e-6 on one axis does not", {0, 1.1e-6, 0}, 5},
        {"0.8e-6 on each axis does not (squared sum 1.92e-12)", {0.8e-6, 0.8e-6, 0.8e-6}, 5},
        {"0.5e-6 on each axis welds (squared sum 0.75e-12)", {0.5e-6, 0.5e-6, 0.5e-6}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Facet> facets{makeFacet({0, 0, 0}, {1, 0, 0}, {1, 1, 1}),
                                  makeFacet(c.offset, {1, 1, 1}, {1, -1, 0})};
        StlObject o;
        o.loadTriangles(pointersTo(facets), true);
        EXPECT_EQ(o.vertexCount(), c.vertices);
        EXPECT_TRUE(isLinked(o));
    }
}

TEST(MeshBuildTest, WeldComparesWithTheFirstCornerOfEachRun)
{
    // Three corners 0.9e-6 apart in a chain: the second welds to the first, the third
    // is too far from the first and starts a vertex of its own.
    std::vector<Facet> facets{makeFacet({0, 0, 0}, {1, 0, 0}, {1, 1, 0}),
                              makeFacet({0.9e-6, 0, 0}, {1, 0, 1}, {1, 0, 0}),
                              makeFacet({1.8e-6, 0, 0}, {1, 1, 0}, {1, 0, 1})};
    StlObject o;
    o.loadTriangles(pointersTo(facets), true);
    EXPECT_EQ(o.vertexCount(), 5u);
    EXPECT_EQ(o.triangleAt(0)->vertex(0), o.triangleAt(1)->vertex(0));
    EXPECT_NE(o.triangleAt(0)->vertex(0), o.triangleAt(2)->vertex(0));
}

TEST(MeshBuildTest, WeldingNumbersVerticesInSortedOrder)
{
    std::vector<Facet> facets{makeFacet({3, 0, 0}, {2, 0, 0}, {2, 1, 0}), makeFacet({-0.0, 0, 0}, {0, 0, 1}, {0.0, 0, -1})};
    StlObject o;
    o.loadTriangles(pointersTo(facets), true);
    ASSERT_EQ(o.vertexCount(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(o.vertexAt(i)->index(), int(i));
    const double expectedX[] = {0, 0, 0, 2, 2, 3};
    const double expectedZ[] = {-1, 0, 1, 0, 0, 0};
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(o.vertexAt(i)->x, expectedX[i]) << i;
        EXPECT_EQ(o.vertexAt(i)->z, expectedZ[i]) << i;
    }
}

// Corner lists large enough for the parallel sort, each drawing its coordinates from
// its own distribution, so that every way of sorting a part of the list is taken.
struct CornerDistribution
{
    const char *name;
    std::function<float(std::mt19937 &)> x;
    std::function<float(std::mt19937 &)> yz;
};

std::vector<CornerDistribution> cornerDistributions()
{
    auto few = [](std::mt19937 &r) {
        const int k = std::uniform_int_distribution<int>(-3, 3)(r);
        return k == 0 ? -0.0f : float(k) * 0.37f;
    };
    auto spread = [](std::mt19937 &r) { return std::uniform_real_distribution<float>(-1e3f, 1e3f)(r); };
    auto coarse = [](std::mt19937 &r) { return float(std::uniform_int_distribution<int>(-40, 40)(r)) * 0.25f; };
    return {
        // Many corners share an x: buckets too large to sort by comparison.
        {"few x values, zeros of both signs", few, few},
        // Small buckets, many equal positions within them.
        {"spread x, coarse y and z", spread, coarse},
        // Small and large buckets side by side.
        {"half on one plane", [spread](std::mt19937 &r) { return r() % 2 ? 5.0f : spread(r); }, coarse},
        {"one x for all", [](std::mt19937 &) { return 2.5f; }, coarse},
        {"an infinite x", [spread](std::mt19937 &r) { return r() % 1000 == 0 ? INFINITY : spread(r); }, coarse},
    };
}

// While the guard lives, lists and buckets of 512 corners or more are radix sorted and the
// passes over a few thousand are cut into blocks: such a list takes every way of sorting
// a large one takes.
struct SmallCornerSorts
{
    SmallCornerSorts() { setCornerRadixSortFromForTests(512); }
    ~SmallCornerSorts() { setCornerRadixSortFromForTests(0); }
    SmallCornerSorts(const SmallCornerSorts &) = delete;
    SmallCornerSorts &operator=(const SmallCornerSorts &) = delete;

    const SmallParallelBlocks blocks;
};

TEST(MeshBuildTest, LargeCornerListsSortAsTheComparisonDoes)
{
    const SmallCornerSorts smallSorts;
    // On the cores and on one thread.
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "one thread" : "on the cores");
        for (const CornerDistribution &d : cornerDistributions()) {
            Parallel::forceSerial(serial);
            std::mt19937 random(7);
            std::vector<VertexKey> corners(6000);
            for (std::size_t i = 0; i < corners.size(); ++i) {
                corners[i].x = d.x(random);
                corners[i].y = d.yz(random);
                corners[i].z = d.yz(random);
                corners[i].index = int(i);
            }
            std::vector<VertexKey> expected = corners;
            std::stable_sort(expected.begin(), expected.end(), [](const VertexKey &a, const VertexKey &b) {
                return a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.z < b.z)));
            });
            sortCorners(corners);
            Parallel::forceSerial(false);
            ASSERT_EQ(corners.size(), expected.size()) << d.name;
            std::vector<bool> seen(corners.size());
            for (std::size_t i = 0; i < corners.size(); ++i) {
                ASSERT_EQ(corners[i].x, expected[i].x) << d.name << " " << i;
                ASSERT_EQ(corners[i].y, expected[i].y) << d.name << " " << i;
                ASSERT_EQ(corners[i].z, expected[i].z) << d.name << " " << i;
                ASSERT_FALSE(seen[std::size_t(corners[i].index)]) << d.name << " " << i;
                seen[std::size_t(corners[i].index)] = true;
            }
        }
    }
}

TEST(MeshBuildTest, LargeCornerListsWithNaNStillSort)
{
    // The weld never sees a NaN, but the sort must not break on one: the other records
    // still come in order and none is lost.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> spread(-10, 10);
    std::vector<VertexKey> corners(50000);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        corners[i].x = i % 97 == 0 ? NAN : spread(random);
        corners[i].y = i % 89 == 0 ? NAN : spread(random);
        corners[i].z = spread(random);
        corners[i].index = int(i);
    }
    sortCorners(corners);
    std::vector<VertexKey> finite;
    std::vector<bool> seen(corners.size());
    for (const VertexKey &k : corners) {
        ASSERT_FALSE(seen[std::size_t(k.index)]);
        seen[std::size_t(k.index)] = true;
        if (!std::isnan(k.x) && !std::isnan(k.y))
            finite.push_back(k);
    }
    EXPECT_TRUE(std::is_sorted(finite.begin(), finite.end(), [](const VertexKey &a, const VertexKey &b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }));
}

TEST(MeshBuildTest, LargeWeldMatchesOneRunScanOverTheSortedCorners)
{
    // A grid of 160 × 160 squares in z = 0, two facets each: enough corners for the
    // weld to be split across cores. Some facet corners are moved by up to 1.2e-6, each
    // on its own, so that runs, chains and near misses occur throughout the list.
    const int n = 160;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> jitter(-2, 2);
    auto at = [&](int i, int j) {
        const bool moved = (i * 7 + j * 3) % 5 == 0;
        return Point3d(i + (moved ? jitter(random) * 0.6e-6 : 0), j + (moved ? jitter(random) * 0.6e-6 : 0), 0);
    };
    std::vector<Facet> facets;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            facets.push_back(makeFacet(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            facets.push_back(makeFacet(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    StlObject o;
    o.loadTriangles(pointersTo(facets), true);
    ASSERT_EQ(o.triangleCount(), facets.size());
    EXPECT_TRUE(isLinked(o));
    EXPECT_TRUE(listsTrianglesInArrayOrder(o));

    // The expected vertices: one scan over the corners in sorted order, each compared
    // with the first corner of its run.
    std::vector<VertexKey> corners;
    for (std::size_t t = 0; t < facets.size(); ++t)
        for (int c = 0; c < 3; ++c) {
            VertexKey key;
            key.set(facets[t].data() + 3 + 3 * c, int(3 * t) + c);
            corners.push_back(key);
        }
    std::stable_sort(corners.begin(), corners.end(), [](const VertexKey &a, const VertexKey &b) {
        return a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.z < b.z)));
    });
    std::vector<Point3d> expectedPosition(corners.size());
    std::size_t runs = 0;
    const VertexKey *runStart = nullptr;
    for (const VertexKey &k : corners) {
        const float start[3] = {runStart ? runStart->x : 0, runStart ? runStart->y : 0, runStart ? runStart->z : 0};
        if (!runStart || !VertexKey::equalsFuzzy(start, k)) {
            runStart = &k;
            ++runs;
        }
        expectedPosition[std::size_t(k.index)] = {runStart->x, runStart->y, runStart->z};
    }
    EXPECT_EQ(o.vertexCount(), runs);
    EXPECT_GT(runs, std::size_t(n + 1) * (n + 1)); // some moved corners did not weld
    for (std::uint32_t t = 0; t < o.triangleCount(); ++t)
        for (int c = 0; c < 3; ++c) {
            const StlVertex *v = o.triangleAt(t)->vertex(c);
            const Point3d &p = expectedPosition[3 * t + c];
            ASSERT_TRUE(v->x == p.x && v->y == p.y && v->z == p.z) << t << " " << c;
        }
}

// --- edges ---------------------------------------------------------------------------

// Answers once that a calculation task was asked again: at its poll number `after`.
class RestartingObject : public BuiltObject
{
public:
    RestartingObject(int task, int after) : m_task(task), m_after(after) {}
    bool isCalcTaskRestarting(int task) const override { return task == m_task && m_polls++ == m_after; }

private:
    int m_task;
    int m_after;
    mutable int m_polls = 0;
};

std::size_t edgesOfKind(const StlObject &o, EdgeKind kind)
{
    std::size_t n = 0;
    for (std::uint32_t i = 0; i < o.edgeCount(); ++i)
        n += o.edgeArray()[i]->kind() == kind;
    return n;
}

TEST(MeshBuildTest, CubeGetsEighteenEdgesOfWhichTwelveCrease)
{
    TestObject o;
    MemoryStream stream(binaryStl(cubeFacets()));
    ASSERT_EQ(o.readBinaryStl(stream), 1);
    EXPECT_EQ(o.buildEdges(true), 0);

    EXPECT_EQ(o.edgeCount(), 18u);
    EXPECT_EQ(edgesOfKind(o, EdgeKind::Crease), 12u);
    EXPECT_EQ(edgesOfKind(o, EdgeKind::Regular), 6u);
    EXPECT_TRUE(o.m_borderEdges.empty());
    EXPECT_TRUE(o.isBadEdgesChecked());
    EXPECT_EQ(checkMeshConsistency(o), "");
    // A crease edge joins two faces at 90 degrees; a diagonal lies inside one face.
    for (std::uint32_t i = 0; i < o.edgeCount(); ++i) {
        const StlEdge *e = o.edgeArray()[i];
        const double length = e->vertex(0)->position().distance(e->vertex(1)->position());
        EXPECT_EQ(e->kind() == EdgeKind::Regular, length > 1.1) << i;
    }
}

TEST(MeshBuildTest, OpenEdgesFormTheBorderList)
{
    std::vector<Facet> facets = cubeFacets();
    facets.pop_back(); // one face half open
    TestObject o;
    o.loadTriangles(pointersTo(facets), true);
    o.buildEdges(false);
    EXPECT_EQ(o.edgeCount(), 18u);
    EXPECT_EQ(o.m_borderEdges.size(), 3u);
    EXPECT_EQ(edgesOfKind(o, EdgeKind::Border), 3u);
    EXPECT_EQ(checkMeshConsistency(o), "");
    // Reclassifying at 100 degrees leaves no crease on the cube.
    o.collectSharpEdges(100);
    EXPECT_EQ(edgesOfKind(o, EdgeKind::Crease), 0u);
    EXPECT_EQ(o.m_borderEdges.size(), 3u);
}

TEST(MeshBuildTest, TriangleWhoseCornersWeldedTogetherIsDeletedByTheEdgeBuild)
{
    // Corners a and b are 1.4e-6 apart, so the facet is kept, but both lie within the
    // tolerance of s, the first corner of their run, and weld to s.
    std::vector<Facet> facets{makeFacet({0, 0, 0}, {2, 0, 0}, {2, 1, 0}),
                              makeFacet({0.1e-6, 0.7e-6, 0}, {0.2e-6, -0.7e-6, 0}, {1, 0, 1})};
    StlObject o;
    o.loadTriangles(pointersTo(facets), true);
    ASSERT_EQ(o.triangleAt(1)->vertex(0), o.triangleAt(1)->vertex(1));
    EXPECT_EQ(o.liveTriangleCount(), 2u);
    o.buildEdges(false);
    EXPECT_TRUE(o.triangleAt(1)->isDeleted());
    EXPECT_EQ(o.liveTriangleCount(), 1u);
    EXPECT_EQ(o.edgeCount(), 3u);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(MeshBuildTest, RepeatedTrianglesGoOnlyWhenTheyOutnumberTheVertices)
{
    const Facet a = makeFacet({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const Facet b = makeFacet({5, 0, 0}, {6, 0, 0}, {5, 1, 0});
    struct Case
    {
        int pairs;
        std::uint32_t live;
    };
    // 6 vertices: 22 triangles are more than 6 / 0.3, 4 are not.
    for (const Case c : {Case{11, 2}, Case{2, 4}}) {
        SCOPED_TRACE(c.pairs);
        std::vector<Facet> facets;
        for (int i = 0; i < c.pairs; ++i) {
            facets.push_back(a);
            facets.push_back(b);
        }
        StlObject o;
        o.loadTriangles(pointersTo(facets), true);
        ASSERT_EQ(o.triangleCount(), 2u * c.pairs);
        o.buildEdges(false);
        EXPECT_EQ(o.liveTriangleCount(), c.live);
        EXPECT_EQ(deletedTriangles(o), 2u * c.pairs - c.live);
        EXPECT_FALSE(o.triangleAt(0)->isDeleted());
        EXPECT_FALSE(o.triangleAt(1)->isDeleted());
    }
}

TEST(MeshBuildTest, RestartedEdgeBuildLeavesNoEdges)
{
    RestartingObject o(3, 5);
    std::vector<Facet> facets = cubeFacets();
    o.loadTriangles(pointersTo(facets), true);
    o.buildEdges(false);
    EXPECT_EQ(o.edgeCount(), 0u);
    EXPECT_EQ(o.edgeArray(), nullptr);
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(o.triangleAt(i)->edge(slot), nullptr);

    // The restarted task builds them again from the same triangles, which must no
    // longer name the freed edges.
    o.buildEdges(false);
    EXPECT_EQ(o.edgeCount(), 18u);
    EXPECT_EQ(edgesOfKind(o, EdgeKind::Crease), 12u);
}

TEST(MeshBuildTest, EdgeArrayGrowsForMeshesWithManyEdges)
{
    // Separate triangles need three edges each, twice what the first array holds.
    std::vector<Facet> facets;
    for (int i = 0; i < 50; ++i)
        facets.push_back(makeFacet({3.0 * i, 0, 0}, {3.0 * i + 1, 0, 0}, {3.0 * i, 1, 0}));
    TestObject o;
    o.loadTriangles(pointersTo(facets), true);
    o.buildEdges(false);
    EXPECT_EQ(o.edgeCount(), 150u);
    EXPECT_EQ(o.m_borderEdges.size(), 150u);
}

// The unevenGrid tests cut their loops into blocks of 1024 items: a grid of this side has
// some 16,000 triangles, a dozen blocks or more, and over a hundred crowded pairs.
constexpr int UnevenGridSide = 90;

// A square grid in z = 0 large enough for the edge build on the cores, with what makes
// its edges uneven: an open rim, fins standing on some inner edges (three and four
// triangles on one pair) and zero-area facets that stay deleted in the vertex lists. The
// extras come after the grid, far from the grid triangles they share pairs with.
std::vector<Facet> unevenGrid(int n)
{
    std::vector<Facet> facets, extras;
    auto at = [](int i, int j) { return Point3d(i, j, 0); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            facets.push_back(makeFacet(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            facets.push_back(makeFacet(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
            if ((i * 31 + j) % 97 == 0)
                extras.push_back(makeFacet(at(i, j), at(i + 1, j), Point3d(i + 0.5, j, 1)));
            if ((i * 17 + j) % 193 == 0)
                extras.push_back(makeFacet(at(i, j), at(i + 1, j), Point3d(i + 0.5, j, -1)));
            if ((i + j * 7) % 101 == 0)
                extras.push_back(makeFacet(at(i, j), Point3d(i + 0.5, j, 0), at(i + 1, j)));
        }
    facets.insert(facets.end(), extras.begin(), extras.end());
    return facets;
}

TEST(MeshBuildTest, LargeEdgeBuildMatchesTheFirstHolderRule)
{
    const SmallParallelBlocks smallBlocks(1024);
    std::vector<Facet> facets = unevenGrid(UnevenGridSide);
    TestObject o;
    o.loadTriangles(pointersTo(facets), true);
    ASSERT_TRUE(Parallel::runsOnCores(o.triangleCount()));
    ASSERT_LT(o.liveTriangleCount(), o.triangleCount());
    o.buildEdges(false);

    // The expected edges: each vertex pair's first live slot in array order makes the
    // edge, and every later live slot on the pair joins it, in array order.
    struct Expected
    {
        const StlVertex *v0, *v1;
        std::vector<const StlTriangle *> triangles;
    };
    std::vector<Expected> expected;
    std::map<std::pair<int, int>, std::size_t> edgeOfPair;
    for (std::uint32_t t = 0; t < o.triangleCount(); ++t) {
        const StlTriangle *triangle = o.triangleAt(t);
        if (triangle->isDeleted())
            continue;
        for (int s = 0; s < 3; ++s) {
            const StlVertex *a = triangle->vertex(s), *b = triangle->vertex((s + 1) % 3);
            const std::pair<int, int> key = std::minmax(a->index(), b->index());
            const auto found = edgeOfPair.emplace(key, expected.size());
            if (found.second)
                expected.push_back({a, b, {}});
            expected[found.first->second].triangles.push_back(triangle);
            ASSERT_EQ(triangle->edge(s), o.edgeArray()[found.first->second]) << t << " " << s;
        }
    }
    ASSERT_EQ(o.edgeCount(), expected.size());
    std::size_t crowded = 0;
    for (std::uint32_t i = 0; i < o.edgeCount(); ++i) {
        const StlEdge *e = o.edgeArray()[i];
        ASSERT_EQ(e->vertex(0), expected[i].v0) << i;
        ASSERT_EQ(e->vertex(1), expected[i].v1) << i;
        ASSERT_EQ(e->triangleCount(), expected[i].triangles.size()) << i;
        for (std::uint32_t k = 0; k < e->triangleCount(); ++k)
            ASSERT_EQ(e->triangleAt(int(k)), expected[i].triangles[k]) << i << " " << k;
        crowded += e->triangleCount() > 2;
    }
    EXPECT_GT(crowded, 100u);
    EXPECT_FALSE(o.m_borderEdges.empty());
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(MeshBuildTest, EdgesAddedAfterALargeBuildGoInAfterItsEdges)
{
    const SmallParallelBlocks smallBlocks(1024);
    // The build on the cores sizes the edge array once it has counted the edges, here more
    // than 1.5 per triangle. Edges added afterwards, well past the room it left, follow the
    // built ones in order (room claimed but not there shows as a write past the array).
    std::vector<Facet> facets = unevenGrid(UnevenGridSide);
    StlObject o;
    o.loadTriangles(pointersTo(facets), true);
    o.buildEdges(false);
    const std::uint32_t built = o.edgeCount();
    ASSERT_GT(built, 3 * o.triangleCount() / 2);
    std::vector<StlEdge *> added;
    for (std::uint32_t i = 0; i < built / 2; ++i) {
        added.push_back(new StlEdge(o.vertexAt(i), o.vertexAt(i + 1)));
        o.addEdge(added.back());
    }
    ASSERT_EQ(o.edgeCount(), built + added.size());
    for (std::size_t i = 0; i < added.size(); ++i)
        ASSERT_EQ(o.edgeArray()[built + i], added[i]) << i;
    // The added edges hold no triangle: they go again before the check.
    o.dropLastEdges(std::uint32_t(added.size()));
    for (StlEdge *e : added)
        delete e;
    EXPECT_EQ(o.edgeCount(), built);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(MeshBuildTest, LargeMeshWithACollapsedTriangleIsBuiltAsASmallOne)
{
    const SmallParallelBlocks smallBlocks(1024);
    // Two corners of the last facet weld to the first corner of the one before, which
    // only the edge build in array order handles: the triangle goes, as in a small mesh.
    std::vector<Facet> facets = unevenGrid(UnevenGridSide);
    facets.push_back(makeFacet({-0.01, 0, 5}, {-3, 0, 5}, {-3, 1, 5}));
    facets.push_back(makeFacet({-0.01 + 0.1e-6, 0.7e-6, 5}, {-0.01 + 0.2e-6, -0.7e-6, 5}, {-4, 0, 6}));
    StlObject o;
    o.loadTriangles(pointersTo(facets), true);
    StlTriangle *collapsed = o.triangleAt(o.triangleCount() - 1);
    ASSERT_EQ(collapsed->vertex(0), collapsed->vertex(1));
    const std::uint32_t live = o.liveTriangleCount();
    o.buildEdges(false);
    EXPECT_TRUE(collapsed->isDeleted());
    EXPECT_EQ(o.liveTriangleCount(), live - 1);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

// --- the same mesh on the cores and on one thread ------------------------------------

// What the intake, the weld, the edge build and the shell build made, as numbers that
// compare exactly: elements by their indices, in the order the object holds them.
std::map<std::string, std::vector<double>> meshPicture(const StlObject &o)
{
    std::map<std::string, std::vector<double>> picture;
    std::map<const StlEdge *, double> edgeNumber;
    for (std::uint32_t i = 0; i < o.edgeCount(); ++i)
        edgeNumber[o.edgeArray()[i]] = i;
    const auto numberOf = [&](const StlEdge *e) { return e ? edgeNumber.at(e) : -1.0; };

    std::vector<double> &measures = picture["measures"];
    Point3d min, max;
    o.getBoundingBoxMin(min);
    o.getBoundingBoxMax(max);
    measures = {o.area(), o.volume(), min.x, min.y, min.z, max.x, max.y, max.z, double(o.liveTriangleCount()),
                double(o.triangleCount()), double(o.vertexCount()), double(o.edgeCount())};
    std::vector<double> &triangles = picture["triangles"];
    for (std::uint32_t t = 0; t < o.triangleCount(); ++t) {
        const StlTriangle *triangle = o.triangleAt(t);
        Point3d normal;
        triangle->getNormal(normal);
        triangles.insert(triangles.end(), {double(triangle->index()), double(triangle->isDeleted()), normal.x,
                                           normal.y, normal.z});
        for (int s = 0; s < 3; ++s)
            triangles.insert(triangles.end(), {double(triangle->vertex(s)->index()), numberOf(triangle->edge(s))});
    }
    std::vector<double> &vertices = picture["vertices"];
    for (std::uint32_t i = 0; i < o.vertexCount(); ++i) {
        const StlVertex *v = o.vertexAt(i);
        vertices.insert(vertices.end(), {double(v->index()), v->x, v->y, v->z, double(v->triangleCount())});
        for (std::uint32_t k = 0; k < v->triangleCount(); ++k)
            vertices.push_back(v->triangleAt(k)->index());
    }
    std::vector<double> &edges = picture["edges"];
    for (std::uint32_t i = 0; i < o.edgeCount(); ++i) {
        const StlEdge *e = o.edgeArray()[i];
        edges.insert(edges.end(), {double(e->vertex(0)->index()), double(e->vertex(1)->index()),
                                   double(int(e->kind())), double(e->triangleCount())});
        for (std::uint32_t k = 0; k < e->triangleCount(); ++k)
            edges.push_back(e->triangleAt(int(k))->index());
    }
    std::vector<double> &shells = picture["shells"];
    for (const StlShell *shell : o.shells()) {
        shells.insert(shells.end(), {double(shell->isOpen()), double(shell->markedCount()),
                                     double(shell->triangles().size()), double(shell->invertedTriangles().size())});
        const Point3d &low = shell->boxMin(), &high = shell->boxMax();
        shells.insert(shells.end(), {shell->area(), shell->volume(), double(shell->mainMisoriented()), low.x, low.y,
                                     low.z, high.x, high.y, high.z});
        for (const StlTriangle *t : shell->triangles())
            shells.push_back(t->index());
        for (const StlTriangle *t : shell->invertedTriangles())
            shells.push_back(t->index());
    }
    return picture;
}

// Reads the facets as a binary file and builds the edges and shells.
std::map<std::string, std::vector<double>> builtPicture(const std::vector<Facet> &facets)
{
    TestObject o;
    MemoryStream stream(binaryStl(facets));
    EXPECT_EQ(o.readBinaryStl(stream), 1);
    o.buildEdges(false);
    o.buildShells(false);
    std::map<std::string, std::vector<double>> picture = meshPicture(o);
    std::vector<double> &borders = picture["border edges"];
    for (const StlEdge *e : o.m_borderEdges)
        borders.insert(borders.end(), {double(e->vertex(0)->index()), double(e->vertex(1)->index())});
    return picture;
}

TEST(MeshBuildTest, LargeMeshIsBuiltOnTheCoresAsOnOneThread)
{
    const SmallParallelBlocks smallBlocks(1024);
    // The uneven grid (rims, fins, zero-area facets), a fine patch whose corners are
    // moved within and beyond the weld tolerance, closed cubes, one with two facets
    // turned, and facets the intake skips: enough of everything for the blocks of every
    // loop to meet it.
    std::vector<Facet> facets = unevenGrid(UnevenGridSide);
    std::mt19937 random(17);
    std::uniform_int_distribution<int> jitter(-2, 2);
    auto fine = [&](int i, int j) { return Point3d(0.01 * i + jitter(random) * 0.6e-6, 0.01 * j, 5); };
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            facets.push_back(makeFacet(fine(i, j), fine(i + 1, j), fine(i + 1, j + 1)));
            facets.push_back(makeFacet(fine(i, j), fine(i + 1, j + 1), fine(i, j + 1)));
            if ((i + j) % 41 == 0)
                facets.push_back(facets.back());
        }
    for (int c = 0; c < 40; ++c) {
        std::vector<Facet> cube = cubeFacets(1 + c % 3, Point3d(300 + 5 * c, 0, 0));
        if (c % 4 == 1)
            for (std::size_t f : {std::size_t(2), std::size_t(7)})
                std::swap_ranges(cube[f].begin() + 6, cube[f].begin() + 9, cube[f].begin() + 9);
        facets.insert(facets.end(), cube.begin(), cube.end());
        if (c % 9 == 0)
            facets.push_back(makeFacet({NAN, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    }

    const std::map<std::string, std::vector<double>> onCores = builtPicture(facets);
    Parallel::forceSerial(true);
    const std::map<std::string, std::vector<double>> serial = builtPicture(facets);
    Parallel::forceSerial(false);

    ASSERT_EQ(onCores.size(), serial.size());
    for (const auto &part : serial) {
        SCOPED_TRACE(part.first);
        EXPECT_FALSE(part.second.empty());
        EXPECT_TRUE(onCores.at(part.first) == part.second);
    }
    EXPECT_GT(serial.at("shells").size(), 40u);
}

TEST(MeshBuildTest, LargeEdgeBuildStopsWhenRestartedOnEitherPath)
{
    const SmallParallelBlocks smallBlocks(1024);
    // The build on the cores looks for a restart before it starts and between the
    // blocks the calling thread takes, the one on a single thread before each triangle;
    // either way a restart leaves no edges behind, and the build started again gives
    // what an undisturbed one gives.
    std::vector<Facet> facets = unevenGrid(UnevenGridSide);
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "forced serial" : "on the cores");
        Parallel::forceSerial(serial);
        TestObject undisturbed;
        undisturbed.loadTriangles(pointersTo(facets), true);
        undisturbed.buildEdges(false);
        RestartingObject o(3, 0);
        o.loadTriangles(pointersTo(facets), true);
        o.buildEdges(false);
        EXPECT_EQ(o.edgeCount(), 0u);
        EXPECT_EQ(o.edgeArray(), nullptr);
        std::size_t withEdge = 0;
        for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
            for (int slot = 0; slot < 3; ++slot)
                withEdge += o.triangleAt(i)->edge(slot) != nullptr;
        EXPECT_EQ(withEdge, 0u);
        o.buildEdges(false);
        EXPECT_TRUE(meshPicture(o) == meshPicture(undisturbed));
        Parallel::forceSerial(false);
    }
}

// --- octree --------------------------------------------------------------------------

TEST(MeshBuildTest, OctreeFindsAndAddsVertices)
{
    BuiltObject o;
    std::vector<Facet> facets = cubeFacets();
    o.loadTriangles(pointersTo(facets), true);
    EXPECT_EQ(o.findVertex({1, 1, 1}), nullptr); // no octree yet
    EXPECT_EQ(o.buildOctree(false), 0);
    EXPECT_FALSE(o.isOctreeBusy());
    EXPECT_EQ(o.m_octreeCellSize, o.m_octreeSize / 15);

    StlVertex *corner = o.findVertex({1, 1, 1});
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->position(), Point3d(1, 1, 1));
    EXPECT_EQ(o.findOrAddVertex({1 + 0.5e-6, 1, 1}), corner);
    EXPECT_EQ(o.vertexCount(), 8u);

    StlVertex *inside = o.findOrAddVertex({0.5, 0.5, 0.5});
    EXPECT_EQ(inside->index(), 8);
    EXPECT_EQ(o.vertexCount(), 9u);
    EXPECT_EQ(o.vertexAt(8), inside);
    EXPECT_EQ(o.findVertex({0.5, 0.5, 0.5}), inside);

    StlVertex *outside = o.findOrAddVertex({50, 50, 50});
    EXPECT_EQ(outside->index(), 9);
    EXPECT_EQ(o.vertexCount(), 10u);
    EXPECT_EQ(o.findVertex({50, 50, 50}), nullptr);

    std::vector<StlVertex *> more{new StlVertex(0.25, 0.25, 0.25), new StlVertex(0.75, 0.25, 0.25)};
    o.insertVertices(more);
    EXPECT_EQ(o.vertexCount(), 12u);
    EXPECT_EQ(more[1]->index(), 11);
    EXPECT_EQ(o.findVertex({0.75, 0.25, 0.25}), more[1]);

    // Rebuilt from the start, the tree again holds every vertex of the list inside it.
    EXPECT_EQ(o.buildOctree(true), 0);
    EXPECT_EQ(o.findVertex({0.25, 0.25, 0.25}), more[0]);
    EXPECT_EQ(o.findVertex({0, 1, 0}), o.vertexAt(2));
}

TEST(MeshBuildTest, TriangleOctreeAnswersRayQueries)
{
    BuiltObject o;
    std::vector<Facet> facets = cubeFacets();
    o.loadTriangles(pointersTo(facets), true);
    double distance = 1e9;
    EXPECT_FALSE(o.segmentHit({0.5, 0.5, -1}, {0.5, 0.5, 0.5}, distance));
    EXPECT_EQ(o.rebuildOctree(), 0);
    EXPECT_FALSE(o.isOctreeBusy());
    EXPECT_TRUE(o.segmentHit({0.5, 0.5, -1}, {0.5, 0.5, 0.5}, distance));
    EXPECT_NEAR(distance, 1.0, 1e-9);
    EXPECT_NE(o.findVertex({1, 0, 1}), nullptr);
}

TEST(MeshBuildTest, LargeMeshesGetLargerOctreeCells)
{
    // 12,000 facets: m = floor(sqrt(12000 div 60)) = 14.
    std::vector<Facet> facets;
    for (int i = 0; i < 6000; ++i) {
        facets.push_back(makeFacet({double(i), 0, 0}, {i + 1.0, 0, 0}, {double(i), 1, 0}));
        facets.push_back(makeFacet({i + 1.0, 0, 0}, {i + 1.0, 1, 0}, {double(i), 1, 0}));
    }
    BuiltObject o;
    o.loadTriangles(pointersTo(facets), true);
    o.buildOctree(false);
    EXPECT_DOUBLE_EQ(o.m_octreeCellSize, o.m_octreeSize / 14);
}

TEST(MeshBuildTest, DegenerateBoxGetsNoOctree)
{
    BuiltObject o;
    o.setVertices({new StlVertex(1, 1, 1), new StlVertex(1, 1, 1)});
    o.m_boundingBoxMin = {1, 1, 1};
    o.m_boundingBoxMax = {1, 1, 1};
    EXPECT_EQ(o.buildOctree(false), 0);
    EXPECT_FALSE(o.isOctreeBusy());
    EXPECT_EQ(o.findVertex({1, 1, 1}), nullptr);
    EXPECT_EQ(o.buildTriangleOctree(), 0);
    EXPECT_FALSE(o.isOctreeBusy());
    EXPECT_EQ(o.findVertex({1, 1, 1}), nullptr);
    // Without a tree a point gets a new vertex every time.
    EXPECT_NE(o.findOrAddVertex({1, 1, 1}), o.vertexAt(0));
    EXPECT_EQ(o.vertexCount(), 3u);
}

TEST(MeshBuildTest, RestartedOctreeBuildLeavesNoOctree)
{
    for (int task : {0, 4, 6}) {
        SCOPED_TRACE(task);
        RestartingObject o(task, 3);
        std::vector<Facet> facets = cubeFacets();
        o.loadTriangles(pointersTo(facets), true);
        o.buildOctree(false);
        EXPECT_FALSE(o.isOctreeBusy());
        EXPECT_EQ(o.findVertex({0, 0, 0}), nullptr);

        RestartingObject triangles(task, 3);
        triangles.loadTriangles(pointersTo(facets), true);
        triangles.buildTriangleOctree();
        double distance = 1e9;
        EXPECT_FALSE(triangles.segmentHit({0.5, 0.5, -1}, {0.5, 0.5, 0.5}, distance));
        EXPECT_FALSE(triangles.isOctreeBusy());
    }
}

// --- progress -------------------------------------------------------------------------

struct Report
{
    int value;
    unsigned task;
};

class MeshBuildProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        progressEnabled = true;
        installProgressSink([this](int value, unsigned task, const std::wstring &, const std::wstring &,
                                   const std::wstring &) { reports.push_back({value, task}); });
    }
    void TearDown() override
    {
        installProgressSink(nullptr);
        progressEnabled = true;
    }
    std::vector<Report> reports;
};

TEST_F(MeshBuildProgressTest, ReadingAndWeldingReportEachPercentOnce)
{
    std::vector<Facet> facets;
    for (int i = 0; i < 1000; ++i)
        facets.push_back(makeFacet({double(i), 0, 0}, {i + 1.0, 0, 0}, {double(i), 1, 0}));
    StlObject o;
    MemoryStream stream(binaryStl(facets));
    ASSERT_EQ(o.readBinaryStl(stream), 1);

    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < reports.size(); ++i)
        if (reports[i].value == -2)
            starts.push_back(i);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(reports[starts[0]].task, 11u);
    EXPECT_EQ(reports[starts[1]].task, 32u);
    // Reading: 0 to 100 in steps of one, then welding likewise, ending with 100.
    for (std::size_t phase = 0; phase < 2; ++phase) {
        const std::size_t end = phase == 0 ? starts[1] : reports.size();
        std::vector<int> values;
        for (std::size_t i = starts[phase] + 1; i < end; ++i)
            values.push_back(reports[i].value);
        EXPECT_LE(values.size(), 102u);
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_EQ(values.back(), 100);
    }
}

TEST_F(MeshBuildProgressTest, NothingIsReportedWhileDisabled)
{
    progressEnabled = false;
    std::vector<Facet> facets = cubeFacets();
    StlObject o;
    MemoryStream stream(binaryStl(facets));
    o.readBinaryStl(stream);
    EXPECT_TRUE(reports.empty());
}

// --- estimate -----------------------------------------------------------------------

TEST(MeshBuildTest, EstimateFromFileSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString &name, const QByteArray &bytes) {
        EXPECT_TRUE(writeFile(dir.filePath(name), bytes));
        return dir.filePath(name).toStdWString();
    };
    QByteArray binary = binaryStl(cubeFacets());
    ASSERT_EQ(binary.size(), 684);
    QByteArray plain = binary;
    for (char &c : plain)
        c = static_cast<char>(static_cast<unsigned char>(c) & 0x7F);
    binary[99] = static_cast<char>(128); // the last byte that is looked at

    EXPECT_EQ(estimateStlTriangleCount(write("binary.stl", binary)), 13);
    EXPECT_EQ(estimateStlTriangleCount(write("plain.stl", plain)), 3);
    EXPECT_EQ(estimateStlTriangleCount(write("text.stl", QByteArray(2000, 'a'))), 10);
    EXPECT_EQ(estimateStlTriangleCount(write("short.stl", QByteArray(99, '\x80'))), 0);
    EXPECT_EQ(estimateStlTriangleCount(dir.filePath("missing.stl").toStdWString()), 0);
    EXPECT_EQ(estimateStlTriangleCount(dir.path().toStdWString()), 0);
}

} // namespace
