/*
 * Feeds SurfaceOutline flat grid regions and plain contours, and checks the loops, base triangles
 * and inset lists it gives against sizes worked out by hand. Tests on a region share one fixture
 * that joins owner, mesh and outline: settings go in first, computeOffsets makes the loops, and
 * queries such as containsPoint follow. Tests on contours need no mesh or owner and pass the
 * points straight to the inset calls. The band index is checked by itself, for its band counts and
 * for one very crowded band.
 */
#include "Contour3D.h"
#include "FakeOutlineOwner.h"
#include "MeshConsistency.h"
#include "OutlineMesh.h"
#include "SkePointLink.h"
#include "SurfaceOutline.h"
#include "Triangle2D.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

using namespace SupportGen;

namespace {

// An 8 x 8 grid (x scaled) with surface 1 on [x0, x1) x [y0, y1), as an owned outline
// with its tree over the surface's box.
struct Surface {
    // The mesh scales x only, so the box scales x0 and x1 and leaves y alone: columns 2 to 5 at
    // xScale 0.1 span 0.2 to 0.5.
    Surface(int x0, int x1, int y0, int y1, double xScale = 1) : mesh(8, x0, x1, y0, y1, {}, xScale), outline(&owner)
    {
        outline.setIndex(0);
        outline.setEdges(mesh.outline);
        outline.rebuildEdgeTree({x0 * xScale, double(y0), 0}, {x1 * xScale, double(y1), 0});
    }
    // The flag is true for these starting values; UpdateRecomputesOnlyWhatShows passes false for
    // the changes it then hands to updateOffsets.
    void offsets(double xy, double noSupport, double wall, double base)
    {
        outline.setXYOffset(xy, true);
        outline.setNoSupportOffset(noSupport, true);
        outline.setVerticalWallOffset(wall, true);
        outline.setBaseOffset(base, true);
    }
    // The order of the members matters: owner and mesh are built before outline and destroyed
    // after it, so the owner's address given to outline stays valid for its whole life.
    FakeOutlineOwner owner;
    OutlineMesh mesh;
    SurfaceOutline outline;
};

// Needs a non-null head of a closed ring. The test comes after the step because the walk starts
// and ends at head; a ring of one link gives one point.
std::vector<Point2D> ringPoints(const SkePointLink *head)
{
    std::vector<Point2D> points;
    const SkePointLink *link = head;
    do {
        points.push_back(link->point()->position());
        link = link->nextLink();
    } while (link != head);
    return points;
}

bool onSquareBoundary(const Point2D &p, double lo, double hi)
{
    const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
    // Nearness to a side's line is not enough: with lo 2 and hi 5, the point (2, 9) lies on the
    // line x = 2 but far off the square.
    const bool inRange = p.x > lo - 1e-6 && p.x < hi + 1e-6 && p.y > lo - 1e-6 && p.y < hi + 1e-6;
    return inRange && (near(p.x, lo) || near(p.x, hi) || near(p.y, lo) || near(p.y, hi));
}

// A closed square contour [0, side]^2 with points every unit, counter-clockwise.
void squareContour(Contour3D &contour, int side)
{
    // Each run leaves out its end corner, which the next run adds as its first point, so no corner
    // comes twice: side 4 gives 16 points before the contour is closed.
    for (int i = 0; i < side; ++i)
        contour.appendPoint({double(i), 0, 0});
    for (int i = 0; i < side; ++i)
        contour.appendPoint({double(side), double(i), 0});
    for (int i = side; i > 0; --i)
        contour.appendPoint({double(i), double(side), 0});
    for (int i = side; i > 0; --i)
        contour.appendPoint({0, double(i), 0});
    contour.close();
}

} // namespace

// With no offsets both loop sets trace the surface's own region.
TEST(SurfaceOutlineOffsetsTest, ZeroOffsetsTraceTheRegion)
{
    Surface s(2, 5, 2, 5);
    s.offsets(0, 0, 0, 0);
    s.outline.computeOffsets();
    // These must stop the test on failure, since the first loop of each set is read below.
    ASSERT_EQ(s.outline.loops().size(), 1u);
    ASSERT_EQ(s.outline.baseLoops().size(), 1u);
    for (const SkePointLink *loop : {s.outline.loops()[0], s.outline.baseLoops()[0]})
        for (const Point2D &p : ringPoints(loop))
            EXPECT_TRUE(onSquareBoundary(p, 2, 5)) << p.x << ", " << p.y;
    EXPECT_TRUE(s.outline.hasLoops());
    EXPECT_TRUE(s.outline.containsPoint({3, 3, 0}));
    EXPECT_FALSE(s.outline.containsPoint({1.5, 3, 0}));
    // Making offsets works from the mesh's own edges, so the mesh must still be consistent
    // afterwards.
    EXPECT_EQ(checkMeshConsistency(s.mesh.object), "");
}

// The surface spans 1 to 7, so an XY Offset of 1 leaves a support area from 2 to 6. The other two
// offsets, at 0.1, are smaller than the XY Offset.
TEST(SurfaceOutlineOffsetsTest, SupportAreaShrinksByTheXYOffset)
{
    Surface s(1, 7, 1, 7);
    s.offsets(1, 0.1, 0.1, 0);
    s.outline.computeOffsets();
    ASSERT_TRUE(s.outline.hasLoops());
    struct Case {
        std::string name;
        Point3d p;
        bool inside;
    };
    for (const Case &c : std::vector<Case>{{"centre", {4, 4, 0}, true},
                                           {"just inside the offset", {2.2, 4, 0}, true},
                                           {"between outline and offset", {1.5, 4, 0}, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.outline.containsPoint(c.p), c.inside);
    }
    Point3d hit;
    // Going down from the centre, the segment meets the support area's boundary at y = 2 before
    // the surface's own outline at y = 1, so the hit tells the two apart.
    EXPECT_TRUE(s.outline.segmentHit({4, 4, 0}, {4, 0.5, 0}, hit));
    EXPECT_NEAR(hit.y, 2, 0.05) << "the support area's boundary";
    std::vector<SurfaceOutline::Polyline> lines;
    s.outline.outlinePolylines(lines);
    ASSERT_EQ(lines.size(), 1u);
    // Exact comparison holds because a closed polyline repeats its first point as its last.
    EXPECT_EQ(lines[0].front().x, lines[0].back().x);
    EXPECT_EQ(lines[0].front().y, lines[0].back().y);
}

// What the surface sets decides whether any geometry comes out, and a refresh never
// adds to what the last one made.
TEST(SurfaceOutlineOffsetsTest, WhenOffsetsAreMade)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string name;
        double xScale;
        double diamondWidth;
        double averageWidth;
        bool made;
    };
    // No offsets are set here, so the outline's initial values apply. The narrow box is (5 - 2) *
    // 0.1 = 0.3 wide, less than an XY Offset of 0.5 takes from its two sides together.
    const std::vector<Case> cases = {
        {"Wall or Scaffold width", 1, 6, 1, true},
        {"Column surface: no diamond width", 1, 0, 1, true},
        {"box 0.3 wide, XY 0.5", 0.1, 6, 1, false},
        {"average width not a number", 1, 6, nan, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(2, 5, 2, 6, c.xScale);
        s.owner.diamondWidth = c.diamondWidth;
        s.outline.setAverageWidth(c.averageWidth);
        s.outline.computeOffsets();
        const std::size_t loops = s.outline.loops().size();
        EXPECT_EQ(loops > 0, c.made);
        EXPECT_EQ(s.outline.hasLoops(), c.made);
        EXPECT_EQ(s.outline.skeletonLength() > 0, c.made);
        // A Scaffold refresh: offsets again, twice.
        for (int refresh = 0; refresh < 2; ++refresh) {
            // Nothing is cleared between the calls, so loops piling up would show as a higher
            // count than after the first one.
            s.outline.computeOffsets();
            EXPECT_EQ(s.outline.loops().size(), loops) << "refresh " << refresh;
            EXPECT_EQ(s.outline.hasLoops(), c.made);
        }
    }
}

// A region turned too narrow keeps no base from the offsets before.
TEST(SurfaceOutlineOffsetsTest, TooNarrowDropsTheOldBase)
{
    Surface s(2, 5, 2, 5);
    s.offsets(0.2, 0.1, 0.1, 0.5);
    s.outline.computeOffsets();
    std::vector<const Triangle2D *> base;
    s.outline.baseTriangles(base);
    EXPECT_FALSE(base.empty());
    // An offset of 4 from both sides takes 8 from a region 3 wide, so nothing can remain.
    s.outline.setXYOffset(4, true);
    s.outline.computeOffsets();
    EXPECT_TRUE(s.outline.baseLoops().empty());
    // The vector still holds pointers from the first call, so the check below also requires
    // baseTriangles to empty it before filling; those old pointers must not be followed.
    s.outline.baseTriangles(base);
    EXPECT_TRUE(base.empty());
    EXPECT_FALSE(s.outline.hasLoops());
}

// The base slab's triangles mark every side of the traced base loop once.
TEST(SurfaceOutlineOffsetsTest, BaseTrianglesMarkTheBaseOutline)
{
    struct Case {
        std::string name;
        double base;
    };
    for (const Case &c : std::vector<Case>{{"base as the region", 0}, {"grown base", 0.7}, {"shrunk base", -0.4}}) {
        SCOPED_TRACE(c.name);
        Surface s(2, 6, 2, 5);
        s.offsets(0.3, 0.1, 0.1, c.base);
        s.outline.computeOffsets();
        // A closed loop has as many sides as points, so the points of all base loops together give
        // the number of marks expected. A marked inner diagonal or a missed side would upset the
        // sum.
        std::size_t loopPoints = 0;
        for (const SkePointLink *loop : s.outline.baseLoops())
            loopPoints += ringPoints(loop).size();
        std::vector<const Triangle2D *> base;
        s.outline.baseTriangles(base);
        std::size_t marked = 0;
        double area = 0;
        for (const Triangle2D *t : base) {
            for (int i = 0; i < 3; ++i)
                marked += t->isOutlineSide(i) ? 1 : 0;
            const Point2D &a = t->vertex(0), &b = t->vertex(1), &d = t->vertex(2);
            // The cross product is negative for clockwise triangles, so subtracting it makes their
            // area positive; a triangle turned the other way would lower the sum.
            area -= ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) / 2;
        }
        EXPECT_EQ(marked, loopPoints);
        // The region is 4 by 3 and the base offset moves both opposite sides: 0.7 gives 5.4 by
        // 4.4, area 23.76, and -0.4 gives 3.2 by 2.2, area 7.04. The tolerance equals a strip 0.1
        // wide along the whole perimeter, 1.96 for the grown base.
        const double grown = 4 + 2 * c.base, high = 3 + 2 * c.base;
        EXPECT_NEAR(area, grown * high, 0.2 * (grown + high));
    }
}

// A wall offset hidden by the XY Offset needs no new geometry; any offset that shows
// does. The applied copies follow the values either way.
TEST(SurfaceOutlineOffsetsTest, UpdateRecomputesOnlyWhatShows)
{
    struct Case {
        std::string name;
        double noSupport;
        double xy;
        bool recomputed;
    };
    // Every case starts from XY 0.5 and No Support 0.1. Raising the latter to 0.3 stays below 0.5
    // and changes nothing visible, while 0.8 reaches past it.
    const std::vector<Case> cases = {
        {"hidden No Support Offset", 0.3, 0.5, false},
        {"No Support Offset beyond the XY Offset", 0.8, 0.5, true},
        {"XY Offset", 0.1, 0.7, true},
        {"nothing changed", 0.1, 0.5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(1, 7, 1, 7);
        s.offsets(0.5, 0.1, 0.1, 0);
        s.outline.computeOffsets();
        s.outline.setNoSupportOffset(c.noSupport, false);
        s.outline.setXYOffset(c.xy, false);
        s.outline.updateOffsets();
        // A recomputation triangulates the new loops into a skeleton.
        EXPECT_EQ(s.outline.hasSkeleton(), c.recomputed);
        // The loops made by computeOffsets survive when nothing is recomputed. After a
        // recomputation they are gone and only the skeleton is there, so callers can't read loops
        // straight after updateOffsets.
        EXPECT_EQ(s.outline.loops().empty(), c.recomputed);
        EXPECT_EQ(s.outline.appliedNoSupportOffset(), c.noSupport);
        EXPECT_EQ(s.outline.appliedXYOffset(), c.xy);
    }
}

// The expected counts fit a tenth of the points, at least 10, up to 100000 points; beyond that
// they fit a 25th, a 50th and a 100th, rounded down. One more point than 100000 therefore drops
// the count from 10000 to 4000.
TEST(SurfaceOutlineOffsetsTest, BandCounts)
{
    struct Case {
        std::size_t points;
        std::uint32_t bands;
    };
    for (const Case &c : std::vector<Case>{{0, 10}, {50, 10}, {110, 11}, {100000, 10000}, {100001, 4000},
                                           {150000, 6000}, {300001, 6000}, {800001, 8000}})
        EXPECT_EQ(OutlineBandIndex::bandCountFor(c.points), c.bands) << c.points << " points";
}

// One band holds more than 65,535 segments without wrapping.
TEST(SurfaceOutlineOffsetsTest, CrowdedBandKeepsEverySegment)
{
    // Two runs of 35000 points make a closed strip of 70000 segments; a 16-bit count would wrap to
    // 4464.
    constexpr int Half = 35000;
    std::vector<Point2D> loop;
    for (int k = 0; k < Half; ++k)
        loop.push_back({k * 0.001, 0});
    for (int k = Half - 1; k >= 0; --k)
        loop.push_back({k * 0.001, 0.0005});
    // The 70000 points give 7000 bands over a height of 1000, each about 0.14 high, so the strip,
    // 0.0005 high, lies wholly in band 0.
    OutlineBandIndex bands({loop}, 0, 1000);
    EXPECT_EQ(bands.bandCount(), 7000u);
    EXPECT_EQ(bands.bandItemCount(0), 2u * Half);
    EXPECT_TRUE(bands.contains({10, 0.00025}));
    // This point is above the strip but still in the crowded band, so the segments themselves must
    // decide; the next one lies past the strip's end at x = 34.999.
    EXPECT_FALSE(bands.contains({10, 0.0007}));
    EXPECT_FALSE(bands.contains({40, 0.00025}));
}

// Checks both inset calls on the same contour: offsetInward must repeat the first point at the end
// of each list, buildFromSegments must not.
TEST(SurfaceOutlineOffsetsTest, PlanarCutInset)
{
    struct Case {
        std::string name;
        int side;
        double offset;
        std::size_t lists;
    };
    const std::vector<Case> cases = {
        {"inset 0.001 of unit segments", 4, 0.001, 0},
        {"inset 1 of a 10 square", 10, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Contour3D contour;
        squareContour(contour, c.side);
        SurfaceOutline outline;
        std::vector<SurfaceOutline::Polyline> lists;
        outline.offsetInward(contour, c.offset, lists);
        ASSERT_EQ(lists.size(), c.lists);
        for (const auto &list : lists) {
            // With the first point repeated, a triangle is the smallest closed list and has four
            // points.
            ASSERT_GE(list.size(), 4u);
            EXPECT_EQ(list.front().x, list.back().x) << "closed";
            EXPECT_EQ(list.front().y, list.back().y) << "closed";
            for (const Point2D &p : list)
                EXPECT_TRUE(p.x > c.offset - 0.3 && p.x < c.side - c.offset + 0.3) << p.x;
        }
        std::vector<SurfaceOutline::Polyline> open;
        outline.buildFromSegments(contour, c.offset, open);
        // The number of open lists is not checked, so a case that gives none passes here.
        for (const auto &list : open)
            EXPECT_FALSE(list.front().x == list.back().x && list.front().y == list.back().y) << "not closed";
    }
}

// Contours that bound no usable area must give no list. The third "no extent" point goes on along
// the x axis and the fourth returns to the start, so that contour has length but no height.
TEST(SurfaceOutlineOffsetsTest, PlanarCutInsetOfBrokenContours)
{
    struct Case {
        std::string name;
        std::vector<Point3d> points;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"two points", {{0, 0, 0}, {5, 5, 0}}},
        {"no extent", {{0, 0, 0}, {5, 0, 0}, {9, 0, 0}, {0, 0, 0}}},
        {"a point not a number", {{0, 0, 0}, {5, 0, 0}, {nan, 5, 0}, {0, 0, 0}}},
        {"all points equal", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Contour3D contour;
        for (const Point3d &p : c.points)
            contour.appendPoint(p);
        // A new outline and list for each case keep one broken contour from affecting the next.
        SurfaceOutline outline;
        std::vector<SurfaceOutline::Polyline> lists;
        outline.buildFromSegments(contour, 0.5, lists);
        EXPECT_TRUE(lists.empty());
    }
}
