/*
 * Checks how SurfaceOutline cuts a region with holes into triangles, by their count, area, shared
 * corners and sides. Most tests pass point lists to triangulate, which turns them into contours,
 * runs triangulateRegion and reads back triangles that stay with the outline. The last test calls
 * triangulateBaseLoops directly on linked rings and keeps the triangles itself, to see which sides
 * are marked as outline.
 */
#include "OutlineLoops.h"
#include "SurfaceOutline.h"
#include "TriEdge2D.h"
#include "Triangle2D.h"

#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

using namespace SupportGen;

namespace {

// The contours end with this call, but the returned pointers lead into the outline, so it must
// outlive them and they must not be used after clearTriangulation.
std::vector<Triangle2D *> triangulate(SurfaceOutline &outline, const std::vector<Point2D> &outer,
                                      const std::vector<std::vector<Point2D>> &holes)
{
    Contour3D outerContour;
    OutlineLoops::fillContour(outerContour, outer);
    std::vector<std::unique_ptr<Contour3D>> holeContours;
    std::vector<const Contour3D *> holePointers;
    for (const auto &h : holes) {
        holeContours.push_back(std::make_unique<Contour3D>());
        OutlineLoops::fillContour(*holeContours.back(), h);
        holePointers.push_back(holeContours.back().get());
    }
    outline.triangulateRegion(outerContour, holePointers);
    std::vector<Triangle2D *> triangles;
    outline.triangles2D(triangles);
    return triangles;
}

// The sign is turned so that triangles wound the expected way add up to a positive area. One wound
// the other way would subtract, so the sum checks the winding as well.
double area(const std::vector<Triangle2D *> &triangles)
{
    double sum = 0;
    for (const Triangle2D *t : triangles)
        sum -= OutlineLoops::doubleArea(t->vertex(0), t->vertex(1), t->vertex(2)) / 2;
    return sum;
}

// Side i runs from vertex i to vertex (i + 1) % 3, and either direction matches. Coordinates are
// compared exactly, so the points must come through the triangulation unchanged.
bool joins(const Triangle2D &t, int side, const Point2D &a, const Point2D &b)
{
    const Point2D &p = t.vertex(side);
    const Point2D &q = t.vertex((side + 1) % 3);
    const auto same = [](const Point2D &u, const Point2D &v) { return u.x == v.x && u.y == v.y; };
    return (same(p, a) && same(q, b)) || (same(p, b) && same(q, a));
}

} // namespace

TEST(SurfaceOutlineTriangulationTest, RegionsAndHoles)
{
    struct Case {
        std::string name;
        std::vector<Point2D> outer;
        std::vector<std::vector<Point2D>> holes;
        std::size_t triangles;
        double area;
    };
    // A hole's bridge is walked twice and so adds two corners: 4 + 4 + 2 points give 8 triangles,
    // with area 16 - 4. In the last case (1, 0) goes, which cuts off a sliver of 1 * 0.0005 / 2
    // and leaves 0.99975.
    const std::vector<Case> cases = {
        {"clockwise unit square", OutlineLoops::square(0, 0, 1, true), {}, 2, 1},
        {"square with a square hole", OutlineLoops::square(0, 0, 4, true), {OutlineLoops::square(1, 1, 2, false)}, 8, 12},
        {"two points 0.0005 apart lose the second", {{0, 0}, {0, 1}, {1, 1}, {1, 0.0005}, {1, 0}}, {}, 2, 0.99975},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceOutline outline;
        const std::vector<Triangle2D *> triangles = triangulate(outline, c.outer, c.holes);
        EXPECT_EQ(triangles.size(), c.triangles);
        EXPECT_NEAR(area(triangles), c.area, 1e-9);
        // Vertices shared between triangles are one record, so callers merge by address.
        std::set<const Point2D *> addresses;
        // The eight triangles of the square with a hole have 24 corners but may use at most eight
        // addresses; a bridge must not bring in copies of its end points.
        for (const Triangle2D *t : triangles)
            for (int i = 0; i < 3; ++i)
                addresses.insert(&t->vertex(i));
        EXPECT_LE(addresses.size(), c.outer.size() + 4 * c.holes.size());
        EXPECT_TRUE(outline.loops().empty()) << "the loops are consumed";
    }
}

// The hole's rightmost point (the first of the two at x = 3) is bridged to the nearest
// outer point to its right.
TEST(SurfaceOutlineTriangulationTest, HoleBridgedFromItsRightmostPoint)
{
    SurfaceOutline outline;
    const std::vector<Triangle2D *> triangles =
        triangulate(outline, OutlineLoops::square(0, 0, 4, true), {{{1, 1}, {3, 1}, {3, 2.5}, {1, 3}}});
    bool bridged = false;
    // From (3, 1) the squared distance is 2 to (4, 0) and 10 to (4, 4), so the bridge goes to (4,
    // 0) and must appear as a triangle side.
    for (const Triangle2D *t : triangles)
        for (int i = 0; i < 3; ++i)
            bridged = bridged || joins(*t, i, {3, 1}, {4, 0});
    EXPECT_TRUE(bridged);
    EXPECT_NEAR(area(triangles), 16 - 3.5, 1e-9);
}

TEST(SurfaceOutlineTriangulationTest, SharedSidesJoinNeighbours)
{
    SurfaceOutline outline;
    const std::vector<Triangle2D *> triangles = triangulate(outline, OutlineLoops::square(0, 0, 1, true), {});
    ASSERT_EQ(triangles.size(), 2u);
    // Two triangles have six sides, but the diagonal is one record used by both, which leaves
    // five.
    EXPECT_EQ(outline.sideCount(), 5u);
    for (Triangle2D *t : triangles) {
        EXPECT_EQ(t->neighbourCount(), 1);
        TriEdge2D *shared = t->onlySharedSide();
        ASSERT_NE(shared, nullptr);
        EXPECT_NE(shared->otherTriangle(t), nullptr);
    }
    outline.clearTriangulation();
    EXPECT_EQ(outline.triangleCount(), 0u);
}

// The plain triangulation marks every side that joined consecutive points of one loop,
// the closing pair included, in whatever slot it lands, and never a bridge.
TEST(SurfaceOutlineTriangulationTest, PlainTriangulationMarksLoopSides)
{
    struct Case {
        std::string name;
        std::vector<std::vector<Point2D>> loops;
        int marked;
    };
    // Diagonals and bridges stay unmarked: the pentagon's three triangles have nine sides, five on
    // the loop and two diagonals seen from both triangles.
    const std::vector<Case> cases = {
        {"plain square", {OutlineLoops::square(0, 0, 1, true)}, 4},
        {"square with a hole", {OutlineLoops::square(0, 0, 4, true), OutlineLoops::square(1, 1, 2, false)}, 8},
        {"pentagon", {{{0, 0}, {0, 2}, {1, 3}, {2, 2}, {2, 0}}}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceOutline outline;
        SkePointStore store;
        std::vector<SkePointLink *> loops;
        for (const auto &l : c.loops)
            loops.push_back(OutlineLoops::ring(l, store));
        std::vector<std::unique_ptr<Triangle2D>> triangles;
        // Fills the test's own vector and empties the list of loops; the points behind them were
        // made through store, which is declared earlier and so outlives the triangles.
        outline.triangulateBaseLoops(loops, triangles);
        EXPECT_TRUE(loops.empty());
        int marked = 0;
        for (const auto &t : triangles)
            for (int i = 0; i < 3; ++i) {
                if (!t->isOutlineSide(i))
                    continue;
                ++marked;
                bool onLoop = false;
                // The modulo pairs the last point with the first, so the side that closes a loop
                // is accepted too.
                for (const auto &l : c.loops)
                    for (std::size_t k = 0; k < l.size(); ++k)
                        onLoop = onLoop || joins(*t, i, l[k], l[(k + 1) % l.size()]);
                EXPECT_TRUE(onLoop) << "a marked side off the loops";
            }
        // The count complements the check above: that one catches a marked bridge, this one a loop
        // side left unmarked.
        EXPECT_EQ(marked, c.marked);
    }
}
