/*
 * Checks the small records that supports are made of: triangles over shared vertices, columns that
 * collect vertices, exported facets and the raw memory blocks beneath them. Triangles refer to
 * vertices by pointer and fix their normal when constructed, columns find and classify vertices by
 * small tolerances, and export turns triangles into separately allocated float facets that
 * releaseFacets gives back. Many cases sit just to either side of a threshold, so a changed
 * tolerance or comparison makes them fail.
 */
#include "BaseLinePoint.h"
#include "PlainBlocks.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportFacet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

using SupportGen::BaseLinePoint;
using SupportGen::SlaTriangle;

namespace {

// Three vertices that a test owns, as a support's vertex list would.
struct Corners
{
    std::unique_ptr<SlaVertex> v[3];
    Corners(const Point3d &a, const Point3d &b, const Point3d &c)
        : v{std::make_unique<SlaVertex>(a), std::make_unique<SlaVertex>(b), std::make_unique<SlaVertex>(c)}
    {
    }
    // The triangle holds pointers to these vertices and no copies, so the Corners object must
    // outlive it.
    std::unique_ptr<SlaTriangle> triangle() const
    {
        return std::make_unique<SlaTriangle>(v[0].get(), v[1].get(), v[2].get());
    }
};

// The normal is the cross product of b - a and c - a scaled to length 1, so swapping two corners
// flips it. The small cases bracket the zero threshold: sides of 1e-3 give a cross product of
// length 1e-6 and still a unit normal, while sides of 1e-4 give 1e-8 and a zero normal.
TEST(SlaTriangleTest, NormalFollowsTheCornerOrderAndIsZeroWhenDegenerate)
{
    struct Case
    {
        const char *name;
        Point3d a, b, c;
        Point3d normal;
    };
    const Case cases[] = {
        {"counter-clockwise seen from above", {0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 1}},
        {"clockwise seen from above", {0, 0, 0}, {0, 3, 0}, {2, 0, 0}, {0, 0, -1}},
        {"upright, facing -y", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"two coincident corners", {1, 1, 1}, {1, 1, 1}, {2, 0, 5}, {0, 0, 0}},
        {"three collinear corners", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
        {"small but not degenerate", {0, 0, 0}, {1e-3, 0, 0}, {0, 1e-3, 0}, {0, 0, 1}},
        {"cross product below the zero threshold", {0, 0, 0}, {1e-4, 0, 0}, {0, 1e-4, 0}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Corners corners(c.a, c.b, c.c);
        const auto t = corners.triangle();
        EXPECT_NEAR(t->normal().x, c.normal.x, 1e-12);
        EXPECT_NEAR(t->normal().y, c.normal.y, 1e-12);
        EXPECT_NEAR(t->normal().z, c.normal.z, 1e-12);
        // Exact comparison: normalData and normal must give the same stored numbers, not merely
        // close ones.
        EXPECT_EQ(t->normalData()[0], t->normal().x);
        EXPECT_EQ(t->normalData()[1], t->normal().y);
        EXPECT_EQ(t->normalData()[2], t->normal().z);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t->vertex(i), corners.v[i].get());
            EXPECT_EQ(t->vertexPosition(i), corners.v[i]->position());
        }
    }
}

// The moved corner turns the triangle over, so a fresh computation would give z = -1. The normal
// stays at 1, so code that moves vertices cannot rely on the normals of existing triangles.
TEST(SlaTriangleTest, NormalIsNotUpdatedWhenAVertexMoves)
{
    Corners corners({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const auto t = corners.triangle();
    *corners.v[2]->position() = Point3d(0, -1, 0);
    EXPECT_EQ(t->normal().z, 1.0);
}

TEST(SlaTriangleTest, FlagsStartClearAndEachAccessorOwnsOneBit)
{
    Corners corners({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const auto t = corners.triangle();
    // Shows all six flags as one string, with a dash for a clear one, so each comparison also
    // catches a setter that disturbs a neighbouring flag.
    const auto bits = [&] {
        return std::string{t->flag0() ? '0' : '-', t->flag1() ? '1' : '-', t->flag2() ? '2' : '-',
                           t->isMarked() ? 'M' : '-', t->isDeleted() ? 'D' : '-', t->flag5() ? '5' : '-'};
    };
    EXPECT_EQ(bits(), "------");

    t->setFlag0(true);
    t->setFlag2(true);
    t->setFlag5(true);
    EXPECT_EQ(bits(), "0-2--5");
    t->setMarked(true);
    EXPECT_EQ(bits(), "0-2M-5");
    t->toggleMarked();
    EXPECT_EQ(bits(), "0-2--5");
    t->toggleMarked();
    t->toggleMarked();
    EXPECT_EQ(bits(), "0-2--5") << "toggling twice restores the mark";
    // setDeleted takes no argument, so unlike the other flags this one cannot be cleared through
    // it; the changes that follow leave the D in place.
    t->setDeleted();
    t->setFlag1(true);
    t->setFlag0(false);
    EXPECT_EQ(bits(), "-12-D5");
    t->setMarked(true);
    t->setMarked(false);
    t->setFlag5(false);
    EXPECT_EQ(bits(), "-12-D-") << "deletion is never cleared";
}

TEST(SlaVertexTest, StartsOffAxisWithoutColumnAndOwnsACopyOfItsPosition)
{
    Point3d p(1, 2, 3);
    SlaVertex v(p);
    // Changing the source point afterwards must not reach the vertex, which would happen if it
    // kept a pointer to p.
    p.x = 9;
    EXPECT_EQ(v.position()->x, 1);
    EXPECT_TRUE(v.flag());
    EXPECT_EQ(v.column(), nullptr);
    BaseLinePoint column({0, 0});
    v.setColumn(&column);
    v.setFlag(false);
    EXPECT_EQ(v.column(), &column);
    EXPECT_FALSE(v.flag());
}

// An empty column answers false to touchesPlatform and null to findVertex, so neither query needs
// a vertex to be present. The offset position is null until it is first set, and callers must
// check for that.
TEST(BaseLinePointTest, NewColumnReachesThePlatformAndHoldsNothing)
{
    BaseLinePoint column({1.5, -2});
    EXPECT_EQ(column.position()->x, 1.5);
    EXPECT_EQ(column.position()->y, -2);
    EXPECT_EQ(column.topZ(), 0);
    EXPECT_EQ(column.bottomZ(), -1);
    EXPECT_EQ(column.count(), 0u);
    EXPECT_EQ(column.capacity(), 0u);
    EXPECT_EQ(column.offsetPosition(), nullptr);
    EXPECT_FALSE(column.touchesPlatform());
    EXPECT_EQ(column.findVertex({1.5, -2, 0}), nullptr);
    EXPECT_FALSE(column.flag0() || column.flag1() || column.flag2() || column.flag3() || column.flag5()
                 || column.flag6() || column.flag7());

    column.setOffsetPosition({0, 1});
    Point2D *first = column.offsetPosition();
    column.setOffsetPosition({1, 0});
    // A pointer obtained earlier stays valid across a later setOffsetPosition and shows the new
    // value.
    EXPECT_EQ(column.offsetPosition(), first) << "allocated once, then overwritten";
    EXPECT_EQ(first->x, 1);
    column.setTopZ(4);
    column.setBottomZ(0.5);
    EXPECT_EQ(column.topZ(), 4);
    EXPECT_EQ(column.bottomZ(), 0.5);
}

TEST(BaseLinePointTest, EachMarkerSetterSetsAndClearsOnlyItsBit)
{
    using Getter = bool (BaseLinePoint::*)() const;
    using Setter = void (BaseLinePoint::*)(bool);
    struct Marker
    {
        const char *name;
        Getter get;
        Setter set;
    };
    const Marker readable[] = {
        {"flag0", &BaseLinePoint::flag0, &BaseLinePoint::setFlag0},
        {"flag1", &BaseLinePoint::flag1, &BaseLinePoint::setFlag1},
        {"flag2", &BaseLinePoint::flag2, &BaseLinePoint::setFlag2},
        {"flag3", &BaseLinePoint::flag3, &BaseLinePoint::setFlag3},
        {"flag5", &BaseLinePoint::flag5, &BaseLinePoint::setFlag5},
        {"flag6", &BaseLinePoint::flag6, &BaseLinePoint::setFlag6},
        {"flag7", &BaseLinePoint::flag7, &BaseLinePoint::setFlag7},
    };
    // These two flags are tested only through their effect on the others: setting or clearing them
    // must leave the readable flags as they are.
    const Setter writeOnly[] = {&BaseLinePoint::setFlag4, &BaseLinePoint::setFlag8};
    for (const Marker &m : readable) {
        SCOPED_TRACE(m.name);
        BaseLinePoint column({0, 0});
        (column.*m.set)(true);
        for (Setter s : writeOnly)
            (column.*s)(true);
        // The loops go over the same array by reference, so equal addresses mean the same marker:
        // exactly the one just set may read true.
        for (const Marker &other : readable)
            EXPECT_EQ((column.*other.get)(), &other == &m) << other.name;
        (column.*m.set)(false);
        for (Setter s : writeOnly)
            (column.*s)(false);
        for (const Marker &other : readable)
            EXPECT_FALSE((column.*other.get)()) << other.name;
    }
}

// addVertex can clear the flag but never sets it: the far vertex whose flag was already clear
// stays clear. Only x and y count, so a vertex at the column's XY is on the axis at height 7 too.
// NaN fails the closeness test and so counts as off axis.
TEST(BaseLinePointTest, AddedVertexKeepsOffAxisOnlyWhenAwayFromTheColumnXY)
{
    struct Case
    {
        const char *name;
        Point3d position;
        bool flagBefore;
        bool offAxis;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"at the column's XY, any height", {2, 3, 7}, true, false},
        {"just inside the tolerance", {2 + 0.99e-5, 3 - 0.99e-5, 0}, true, false},
        {"1e-5 off in x", {2 + 1e-5, 3, 0}, true, true},
        {"1e-5 off in y", {2, 3 - 1e-5, 0}, true, true},
        {"NaN in x", {nan, 3, 0}, true, true},
        {"flag cleared before, far away", {50, -50, 0}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BaseLinePoint column({2, 3});
        auto *v = new SlaVertex(c.position);
        v->setFlag(c.flagBefore);
        EXPECT_EQ(column.addVertex(v), 1u);
        EXPECT_EQ(v->flag(), c.offAxis);
        EXPECT_EQ(column.vertex(0), v);
    }
}

// addVertex returns the new count, and capacity moves in steps of three: 3 for one to three
// vertices, 6 for the fourth, and 65,541 at the end. A count or capacity held in 16 bits would
// wrap before the loop finishes.
TEST(BaseLinePointTest, ArrayStartsWithThreeSlotsAndGrowsByThreePastSixteenBits)
{
    BaseLinePoint column({0, 0});
    // Just past 16 bits: the count 65,536 and a growth from a capacity of 65,538. Each growth
    // copies the array, so the vertices cost more than linearly.
    const std::uint32_t total = 65539;
    for (std::uint32_t n = 1; n <= total; ++n) {
        auto *v = new SlaVertex(Point3d(0, 0, double(n)));
        ASSERT_EQ(column.addVertex(v), n);
        // The obvious rule: the smallest multiple of 3 that holds n.
        ASSERT_EQ(column.capacity(), (n + 2) / 3 * 3) << "after vertex " << n;
    }
    // The vertex at index i was given height i + 1, so a lost or shifted entry after a growth
    // shows here. Steps of 997 end at index 64,805, which is why the last vertex, past 65,536, is
    // checked separately.
    for (std::uint32_t i = 0; i < total; i += 997)
        EXPECT_EQ(column.vertex(i)->position()->z, double(i + 1));
    EXPECT_EQ(column.vertex(total - 1)->position()->z, double(total));
}

// The test compares the squared distance with 1e-12 and not each axis with 1e-6. Both vertices
// near z = 1 are 4e-7 from the query, so the order of adding decides between them.
TEST(BaseLinePointTest, FindVertexAnswersTheFirstAddedWithinTheFuzzyTest)
{
    BaseLinePoint column({0, 0});
    auto *first = new SlaVertex(Point3d(0, 0, 1 + 4e-7));
    auto *second = new SlaVertex(Point3d(0, 0, 1 - 4e-7));
    auto *far = new SlaVertex(Point3d(0, 0, 4));
    column.addVertex(far);
    column.addVertex(first);
    column.addVertex(second);
    EXPECT_EQ(column.findVertex({0, 0, 1}), first);
    EXPECT_EQ(column.findVertex({0, 0, 4 + 0.99e-6}), far) << "just under 1e-6 on one axis is the same point";
    EXPECT_EQ(column.findVertex({0, 0, 4 + 1.01e-6}), nullptr);
    // Within 1e-6 on each axis but 1.62e-12 squared apart.
    EXPECT_EQ(column.findVertex({0.9e-6, 0.9e-6, 4}), nullptr);
}

TEST(BaseLinePointTest, TouchesPlatformOnlyBelowOneMillionth)
{
    struct Case
    {
        const char *name;
        double lowest;
        bool touches;
    };
    const Case cases[] = {{"exactly 1e-6", 1e-6, false}, {"just below", 0.99e-6, true},
                          {"on the platform", 0, true},  {"below it", -0.2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BaseLinePoint column({0, 0});
        column.addVertex(new SlaVertex(Point3d(0, 0, 3)));
        // The low vertex is added second, after one at height 3, so a check of the first vertex
        // alone would miss it.
        column.addVertex(new SlaVertex(Point3d(0, 0, c.lowest)));
        EXPECT_EQ(column.touchesPlatform(), c.touches);
    }
}

TEST(SupportFacetTest, ExportWritesTheNormalAndCornersAsFloatsInOwnBlocks)
{
    Corners corners({0, 0, 0}, {2, 0, 0.1}, {0, 3, 0});
    const auto t = corners.triangle();
    std::vector<SupportFacet *> facets;
    SupportGen::appendFacet(facets, *t);
    // These corners lie on one line, so a normal computed from them would be zero. The -1 read
    // back below shows that this overload stores the normal it is given.
    SupportGen::appendFacet(facets, Point3d(0, 0, -1), Point3d(1, 2, 3), Point3d(4, 5, 6), Point3d(7, 8, 9));
    ASSERT_EQ(facets.size(), 2u);
    EXPECT_NE(facets[0], facets[1]);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(facets[0]->normal[k], static_cast<float>(t->normalData()[k]));
    EXPECT_EQ(facets[0]->corners[1][0], 2.0f);
    EXPECT_EQ(facets[0]->corners[1][2], 0.1f);
    EXPECT_EQ(facets[0]->corners[2][1], 3.0f);
    EXPECT_EQ(facets[1]->normal[2], -1.0f);
    const float expected[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Comparing raw bytes works because the corners are nine floats in a row, three per corner.
    EXPECT_EQ(0, std::memcmp(facets[1]->corners, expected, sizeof expected));
    SupportGen::releaseFacets(facets);
    EXPECT_TRUE(facets.empty());
}

TEST(SupportFacetTest, ListExportSkipsDeletedTrianglesAndKeepsListOrder)
{
    Corners corners({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    std::vector<std::unique_ptr<SlaTriangle>> owned;
    std::vector<SlaTriangle *> triangles;
    for (int i = 0; i < 4; ++i) {
        // The starting corner rotates with i, so triangles 0 to 3 start at corners 0, 1, 2 and 0.
        owned.push_back(std::make_unique<SlaTriangle>(corners.v[i % 3].get(), corners.v[(i + 1) % 3].get(),
                                                      corners.v[(i + 2) % 3].get()));
        triangles.push_back(owned.back().get());
    }
    triangles[1]->setDeleted();
    std::vector<SupportFacet *> facets;
    SupportGen::appendFacets(facets, triangles);
    ASSERT_EQ(facets.size(), 3u);
    const int kept[] = {0, 2, 3};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(facets[k]->corners[0][0], float(triangles[kept[k]]->vertexPosition(0)->x)) << k;
    // The kept triangles all start at x = 0, so the x comparison rules out triangle 1 but cannot
    // tell the others apart; y = 1 identifies triangle 2.
    EXPECT_EQ(facets[1]->corners[0][1], 1.0f) << "triangle 2 starts at the third corner";
    SupportGen::releaseFacets(facets);
}

// An export appends support after support to one container: room made for each list
// alone would copy the whole container every time.
TEST(SupportFacetTest, ContainerGrowsByDoublingAcrossManyListExports)
{
    Corners corners({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const std::unique_ptr<SlaTriangle> triangle = corners.triangle();
    const std::vector<SlaTriangle *> one{triangle.get()};
    std::vector<SupportFacet *> facets;
    int growths = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::size_t before = facets.capacity();
        SupportGen::appendFacets(facets, one);
        growths += facets.capacity() != before ? 1 : 0;
    }
    EXPECT_EQ(facets.size(), 1000u);
    // Doubling from empty passes through 1, 2, 4 and so on to 1024, which is 11 growths for 1000
    // facets. Reserving exact room for each list would grow the container on nearly every call.
    EXPECT_LE(growths, 11);
    SupportGen::releaseFacets(facets);
}

TEST(PlainBlocksTest, GrowsKeepingContentsAndThrowsInsteadOfAnsweringNull)
{
    int *array = nullptr;
    // A null pointer is a valid start: the first call allocates the block and later calls resize
    // it.
    SupportGen::resizeArray(array, 2);
    array[0] = 7;
    array[1] = 8;
    SupportGen::resizeArray(array, 1000);
    EXPECT_EQ(array[0], 7);
    EXPECT_EQ(array[1], 8);
    int *const kept = array;
    // Half the largest size times the size of an int does not fit in size_t, so the byte count
    // would wrap to a small number if it were not checked before allocating.
    EXPECT_THROW(SupportGen::resizeArray(array, std::numeric_limits<std::size_t>::max() / 2), std::bad_alloc);
    EXPECT_EQ(array, kept) << "a failed growth keeps the block";
    // The array pointer is unchanged after the exception and its contents are intact, so the
    // caller still owns the block and frees it as usual.
    EXPECT_EQ(array[1], 8);
    memFree(array);

    void *block = SupportGen::allocateBlock(48);
    EXPECT_NE(block, nullptr);
    memFree(block);
}

TEST(PlainBlocksTest, MemoryThatRunsOutIsAnAllocationFailureNeverANullBlock)
{
    // Far more than any machine holds, and no size overflow: memAlloc itself answers null.
    const std::size_t tooMuch = std::size_t(1) << 62;
    EXPECT_THROW(SupportGen::allocateBlock(tooMuch), std::bad_alloc);

    double *array = nullptr;
    SupportGen::resizeArray(array, 3);
    array[2] = 1.5;
    // Dividing by the element size brings the request back to 2^62 bytes without overflow, so the
    // failure comes from the allocator and not from the size check.
    EXPECT_THROW(SupportGen::resizeArray(array, tooMuch / sizeof(double)), std::bad_alloc);
    EXPECT_EQ(array[2], 1.5) << "memRealloc failed and the block is kept";
    memFree(array);
}

} // namespace
