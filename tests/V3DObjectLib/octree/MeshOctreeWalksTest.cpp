/*
 * Checks the walks of the triangle octree against brute force or counts worked out by hand.
 * Hand-made leaves show when the pair test splits a crowded leaf. Spheres and boxes with a built
 * octree then go through planar cuts, perforation, overlap queries and window marking. Triangles
 * can lie in several leaves, so the tests keep asking that one is reported once. The walks share
 * per-triangle state, so the order of calls matters: a mesh must have its octree built before a
 * walk, and state left by one call can change the next.
 */
#include "MeshConsistency.h"
#include "MeshFixtures.h"
#include "MeshOctree.h"
#include "OverlapQuery.h"
#include "PerforatingCutter.h"
#include "PlaneCutSink.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

using MeshFixtures::OctreeObject;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// n small triangles spread over the unit cube, clear of its middle planes, then two
// large ones on each other that cross the middle plane x = 0.5 (each in two sub-cubes).
struct CrowdedLeaf
{
    // The triangles are made through the mesh, but the leaf is filled by hand with the same
    // pointers. No octree is built for the mesh, so the leaf's count is exactly what the
    // constructor put in.
    OctreeObject mesh;
    MeshOctree leaf;
    std::vector<StlTriangle *> triangles;
    StlTriangle *spanningA = nullptr;
    StlTriangle *spanningB = nullptr;

    // The two large triangles are part of n, so 351 gives 349 small ones. An n below 2 still
    // yields those two.
    explicit CrowdedLeaf(std::uint32_t n)
    {
        for (int i = 0; triangles.size() + 2 < n; ++i) {
            // The grid has 8 x 8 x 6 places, so positions repeat only after 384 triangles. Near
            // the middle, x starts at 3.3 / 8 = 0.4125 and ends at 0.4325, and the next column
            // starts at 0.5375, so no small triangle touches x = 0.5 and each falls into one
            // sub-cube.
            const Point3d p{((i % 8) + 0.3) / 8, (((i / 8) % 8) + 0.3) / 8, ((i / 64) % 6 + 0.3) / 6};
            triangles.push_back(mesh.addTriangle(nullptr, p, p + Point3d(0.02, 0, 0), p + Point3d(0, 0.02, 0)));
        }
        // Both large triangles stay below 0.5 in y and z, so only the split in x doubles them.
        // They lie 0.0005 apart in z, while the nearest small layers, at z = 0.05 and about 0.217,
        // are much further off than the 0.01 used by the tests.
        spanningA = mesh.addTriangle(nullptr, {0.3, 0.1, 0.1}, {0.7, 0.1, 0.1}, {0.5, 0.3, 0.1});
        spanningB = mesh.addTriangle(nullptr, {0.32, 0.1, 0.1005}, {0.68, 0.12, 0.1005}, {0.5, 0.28, 0.1005});
        triangles.push_back(spanningA);
        triangles.push_back(spanningB);
        // The leaf gets the triangles in the order of the vector, which lets a test compare the
        // leaf's lists with the vector element by element.
        for (StlTriangle *t : triangles)
            leaf.addTriangle(t);
    }
};

// Collects the planar cut's segments.
class SegmentSink : public PlaneCutSink
{
public:
    SegmentSink(const Point3d &point, const Point3d &normal) : m_point(point), m_normal(normal) {}
    Point3d planePoint() const override { return m_point; }
    Point3d planeNormal() const override { return m_normal; }
    // Nothing is filtered here, so a triangle that delivered its segment twice would show up in
    // the size of the list.
    void addCutSegment(const Point3d &start, const Point3d &end) override { segments.push_back({start, end}); }

    std::vector<std::pair<Point3d, Point3d>> segments;

private:
    Point3d m_point;
    Point3d m_normal;
};

// A cutter that reaches the cubes below a height and gives a record to the triangles
// with a corner below it.
class BelowHeightCutter : public PerforatingCutter
{
public:
    explicit BelowHeightCutter(double height) : m_height(height) {}
    // The corner is the cube's lowest point, so a cube whose corner is at or above the height can
    // hold nothing below it. The side length is therefore not needed.
    bool reachesCube(const Point3d &corner, double) const override { return corner.z < m_height; }
    void hitTriangle(StlTriangle *triangle, std::vector<VertexPairRecord> &lonePoints) override
    {
        // Counted before the height test, so triangles that get no record are included.
        ++calls;
        for (int i = 0; i < 3; ++i)
            if (triangle->vertex(i)->z < m_height) {
                triangle->makeIntersectionRecord();
                // The same vertex fills both places of the pair, and the return follows at once. A
                // triangle with two or three low corners still gives one entry.
                lonePoints.push_back({triangle->vertex(i), triangle->vertex(i)});
                return;
            }
    }

    int calls = 0;

private:
    double m_height;
};

} // namespace

// --- leaf pairing ------------------------------------------------------------------------

TEST(MeshOctreeWalksTest, CrowdedLeavesAreTestedAsEightSubCubeLists)
{
    struct Case
    {
        const char *name;
        std::uint32_t triangles;
        std::size_t lists;
        int listsHoldingBothSpanning;
    };
    // 350 is the last size handed over as one list, and one triangle more makes it eight. The
    // spanning pair then sits in the two sub-cubes on either side of x = 0.5.
    const Case cases[] = {{"350 triangles", 350, 1, 1}, {"351 triangles", 351, 8, 2}};
    const Point3d corner{0, 0, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrowdedLeaf fixture(c.triangles);
        ASSERT_EQ(fixture.leaf.triangleCount(), c.triangles);
        std::vector<std::vector<StlTriangle *>> lists;
        fixture.leaf.forEachPairList(corner, 1, [&](StlTriangle *const *list, std::uint32_t n) {
            lists.emplace_back(list, list + n);
        });
        ASSERT_EQ(lists.size(), c.lists);
        if (c.lists == 8)
            for (int i = 0; i < 8; ++i) { // each list holds what overlaps its sub-cube
                std::vector<StlTriangle *> expected;
                for (StlTriangle *t : fixture.triangles)
                    if (t->overlapsBox(MeshOctree::childCorner(corner, 1, i), 0.5))
                        expected.push_back(t);
                // Vector equality also checks the order: each sub-cube list must keep the order in
                // which the leaf was filled.
                EXPECT_EQ(lists[i], expected) << i;
            }
        const int both = static_cast<int>(std::count_if(lists.begin(), lists.end(), [&](const auto &list) {
            return std::count(list.begin(), list.end(), fixture.spanningA)
                   && std::count(list.begin(), list.end(), fixture.spanningB);
        }));
        EXPECT_EQ(both, c.listsHoldingBothSpanning);

        // The pair met twice still counts once per triangle.
        int overlaps = 0;
        // The counter runs on over all lists. With 351 triangles the pair turns up in two of them,
        // and counting it afresh each time would give 4.
        for (auto &list : lists)
            MeshOctree::pairOverlaps(list.data(), static_cast<std::uint32_t>(list.size()), 0.9986295, 0.01, overlaps);
        EXPECT_EQ(overlaps, 2);
        EXPECT_TRUE(fixture.spanningA->isOverlapping());
        EXPECT_TRUE(fixture.spanningB->isOverlapping());
    }
}

TEST(MeshOctreeWalksTest, DeletedTrianglesAndSmallLeavesMakeNoPair)
{
    CrowdedLeaf fixture(351);
    // spanningB is the only partner spanningA has, so once it is deleted no overlap may remain.
    fixture.spanningB->setDeleted(true);
    int overlaps = 0;
    int intersections = 0;
    fixture.leaf.findIntersections({0, 0, 0}, 1, 0.9986295, 0.01, overlaps, intersections, nullptr, 0);
    EXPECT_EQ(overlaps, 0);
    for (const StlTriangle *t : fixture.triangles) {
        EXPECT_FALSE(t->isOverlapping());
        EXPECT_FALSE(t->isIntersecting());
    }

    // A leaf with one triangle has nothing to pair, so the callback must not run even once.
    MeshOctree single;
    single.addTriangle(fixture.spanningA);
    int lists = 0;
    single.forEachPairList({0, 0, 0}, 1, [&](StlTriangle *const *, std::uint32_t) { ++lists; });
    EXPECT_EQ(lists, 0);
}

// --- cut walks ---------------------------------------------------------------------------

TEST(MeshOctreeWalksTest, PlanarCutVisitsEachTriangleOnceAndCollectsItsSection)
{
    OctreeObject mesh;
    MeshFixtures::addSphere(mesh, {0, 0, 0}, 10, 16, 32);
    mesh.buildOctree();
    std::size_t crossing = 0;
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
        Point3d section[2];
        // Counts the crossing triangles without the octree, as the reference for the walk. Only a
        // section with two end points makes a segment, so a triangle merely touched at one point
        // does not count.
        crossing += mesh.triangleAt(i)->planeSection({0, 0, 1.3}, {0.2, 0, 1}, section) == 2;
    }
    ASSERT_GT(crossing, 0u);

    SegmentSink sink({0, 0, 1.3}, {0.2, 0, 1});
    EXPECT_EQ(mesh.octree()->collectForPlanarCut(mesh.cubeCorner(), mesh.cubeSide(), sink), 0);
    EXPECT_EQ(sink.segments.size(), crossing);
    // A triangle stored in several cut leaves gives its segment once.
    mesh.octree()->collectForPlanarCut(mesh.cubeCorner(), mesh.cubeSide(), sink);
    // The sink was not emptied and the state bits were not cleared between the two walks, so the
    // size stays the same only if the repeat adds nothing.
    EXPECT_EQ(sink.segments.size(), crossing);
    for (const auto &[start, end] : sink.segments)
        EXPECT_NEAR((start - Point3d(0, 0, 1.3)).dot(Point3d(0.2, 0, 1)), 0, 1e-9);
    mesh.clearTriangleStateBits();
}

TEST(MeshOctreeWalksTest, PerforationHandsOnlyReachedTrianglesWithoutRecordsToTheCutter)
{
    OctreeObject mesh;
    MeshFixtures::addSphere(mesh, {0, 0, 0}, 10, 16, 32);
    mesh.buildOctree();
    BelowHeightCutter cutter(-5);
    std::vector<VertexPairRecord> segments;
    std::vector<StlTriangle *> out;
    EXPECT_EQ(mesh.octree()->collectPerforated(cutter, mesh.cubeCorner(), mesh.cubeSide(), segments, out), 0);

    // The expected set is read back from the records the cutter made, and the loop after it
    // confirms that each of these triangles really has a corner below -5.
    std::set<StlTriangle *> expected;
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
        if (mesh.triangleAt(i)->hasIntersectionRecord())
            expected.insert(mesh.triangleAt(i));
    for (StlTriangle *t : expected)
        EXPECT_LT(std::min({t->vertex(0)->z, t->vertex(1)->z, t->vertex(2)->z}), -5);
    EXPECT_FALSE(expected.empty());
    // Each triangle once, although the leaves share many.
    EXPECT_EQ(std::set<StlTriangle *>(out.begin(), out.end()), expected);
    // A set hides repeats, so the sizes are compared as well. The cutter adds one pair per record,
    // which ties the segment count to the same number.
    EXPECT_EQ(out.size(), expected.size());
    EXPECT_EQ(segments.size(), expected.size());
    EXPECT_LT(cutter.calls, static_cast<int>(mesh.triangleCount()) * 2); // the upper cells were not entered
}

// --- overlaps with another object --------------------------------------------------------

TEST(MeshOctreeWalksTest, OverlapsWithPlacedTrianglesOfAnotherObject)
{
    struct Case
    {
        const char *name;
        Point3d offset;
        double tolerance;
        std::size_t found;
    };
    // The other box's left side starts at x = 0, so an offset of 1.005 leaves a gap of 0.005 to
    // the side x = 1, whose two triangles are found; 1.02 leaves 0.02, beyond 0.01. The crossing
    // case puts it at 0.5 to 1.5 in x and 0.3 to 1.1 in y and z, so it leaves through three sides
    // of two triangles each. NaN reuses the offset that otherwise finds two.
    const Case cases[] = {
        {"apart", {5, 0, 0}, 0.01, 0},
        {"within the tolerance of the right side", {1.005, 0, 0}, 0.01, 2},
        {"just beyond the tolerance", {1.02, 0, 0}, 0.01, 0},
        // Through the right, back and top sides.
        {"crossing through the box", {0.5, 0.2, 0.2}, 0.0, 6},
        {"NaN tolerance", {1.005, 0, 0}, NaN, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OctreeObject mesh;
        MeshFixtures::addBox(mesh, {0, 0, 0}, {1, 1, 1});
        mesh.buildOctree();
        OctreeObject other;
        MeshFixtures::addBox(other, {0, 0.1, 0.1}, {1, 0.9, 0.9});
        OverlapQuery query;
        for (std::uint32_t i = 0; i < other.triangleCount(); ++i)
            query.triangles.push_back(other.triangleAt(i));
        query.placement.setTranslation(c.offset);
        query.tolerance = c.tolerance;
        // The result is false even in the cases that find triangles, so callers must look at the
        // found list instead. The call also empties the input list, which has to be refilled
        // before a query is used again.
        EXPECT_FALSE(mesh.findOverlapsWith(query));
        EXPECT_TRUE(query.triangles.empty());
        EXPECT_EQ(query.found.size(), c.found);
        EXPECT_EQ(std::set<StlTriangle *>(query.found.begin(), query.found.end()).size(), query.found.size());
        for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
            EXPECT_EQ(mesh.triangleAt(i)->passState(), 0);
    }
}

// --- window marking ----------------------------------------------------------------------

namespace {

// The window's corners run counter-clockwise about the direction into the scene, that
// is clockwise as the viewer sees them: seen from +z (above) or from -z (below).
std::array<Point3d, 4> windowOver(double x0, double y0, double x1, double y1, double z = 10)
{
    // The sign of z only picks the winding. Below the scene the corners run counter-clockwise as
    // seen from above, which a viewer underneath sees as clockwise.
    if (z < 0)
        return {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}};
    return {{{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}}};
}

// The two counts differ once a triangle was marked beforehand: toggling it adds to the first and
// lowers the second.
struct Marked
{
    std::size_t toggled;
    std::size_t marked;
};

// The view direction points from the scene towards the viewer, so a window at z = 10 goes with (0,
// 0, 1). Besides counting, this checks that pass states and vertex flags are back at 0, as a later
// call on the same mesh needs.
Marked markThrough(OctreeObject &mesh, const std::array<Point3d, 4> &window, double threshold,
                   const Point3d &view = {0, 0, 1})
{
    std::vector<StlTriangle *> out;
    EXPECT_EQ(mesh.markTrianglesInWindow(window.data(), out, view, threshold), 0);
    std::size_t marked = 0;
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
        marked += mesh.triangleAt(i)->isMarked();
        EXPECT_EQ(mesh.triangleAt(i)->passState(), 0);
    }
    for (const StlVertex *v : mesh.vertices())
        EXPECT_EQ(v->flags(), 0);
    EXPECT_EQ(std::set<StlTriangle *>(out.begin(), out.end()).size(), out.size());
    return {out.size(), marked};
}

} // namespace

TEST(WindowMarkingTest, FrontFacesSeenThroughTheWindowAreToggled)
{
    struct Case
    {
        const char *name;
        std::array<Point3d, 4> window;
        double threshold;
        Point3d view;
        std::size_t toggled;
    };
    // A threshold of 1e9 keeps the triangle pass out, leaving only corners seen through the
    // window; 0 lets it run. The window from 0.4 to 0.6 holds no corner, but it contains the top's
    // centre, where the diagonal passes, so the triangle pass finds both halves.
    const Case cases[] = {
        {"whole cube from above", windowOver(-1, -1, 2, 2), 1e9, {0, 0, 1}, 2},
        {"whole cube from below", windowOver(-1, -1, 2, 2, -10), 1e9, {0, 0, -1}, 2},
        {"window beside the cube", windowOver(3, 3, 4, 4), 0, {0, 0, 1}, 0},
        {"inside the top, no corner seen, no triangle pass", windowOver(0.4, 0.4, 0.6, 0.6), 1e9, {0, 0, 1}, 0},
        {"inside the top, triangle pass", windowOver(0.4, 0.4, 0.6, 0.6), 0, {0, 0, 1}, 2},
        // The top's corner (1, 1, 1) is seen; both top triangles use it.
        {"one corner of the top", windowOver(0.9, 0.9, 1.5, 1.5), 1e9, {0, 0, 1}, 2},
        {"window turned the other way", windowOver(-1, -1, 2, 2, -10), 1e9, {0, 0, 1}, 0},
        {"zero direction", windowOver(-1, -1, 2, 2), 0, {0, 0, 0}, 0},
        {"NaN direction", windowOver(-1, -1, 2, 2), 0, {0, NaN, 1}, 0},
        {"NaN corner", {{{NaN, 0, 10}, {0, 2, 10}, {2, 2, 10}, {2, 0, 10}}}, 0, {0, 0, 1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OctreeObject mesh;
        MeshFixtures::addBox(mesh, {0, 0, 0}, {1, 1, 1});
        mesh.buildOctree();
        const Marked result = markThrough(mesh, c.window, c.threshold, c.view);
        EXPECT_EQ(result.toggled, c.toggled);
        // Each case builds a new mesh with nothing marked, so every toggle must end as a mark.
        EXPECT_EQ(result.marked, c.toggled);
    }
}

TEST(WindowMarkingTest, TrianglesHiddenBehindThePartStayAndMarkedOnesToggleBack)
{
    OctreeObject mesh;
    MeshFixtures::addBox(mesh, {0, 0, 0}, {1, 1, 1});
    // Larger and off centre, so that the rays up from the lower box's corners meet the
    // inside of its bottom triangles rather than their edges.
    MeshFixtures::addBox(mesh, {-0.3, -0.4, 3}, {1.6, 1.5, 4});
    mesh.buildOctree();
    Marked result = markThrough(mesh, windowOver(-1, -1, 2, 2), 1e9);
    EXPECT_EQ(result.toggled, 2u); // the upper box's top; the lower one's lies behind it
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
        if (mesh.triangleAt(i)->isMarked()) {
            // The upper box's top is at 4, its bottom at 3 and the lower box ends at 1, so 3.5
            // separates the top from the other horizontal sides.
            EXPECT_GT(mesh.triangleAt(i)->vertex(0)->z, 3.5);
        }
    }

    // The same window on the same mesh finds the same two triangles again and unmarks them.
    result = markThrough(mesh, windowOver(-1, -1, 2, 2), 1e9);
    EXPECT_EQ(result.toggled, 2u);
    EXPECT_EQ(result.marked, 0u);
}

TEST(WindowMarkingTest, AClickTogglesTheTriangleUnderIt)
{
    OctreeObject mesh;
    MeshFixtures::addBox(mesh, {0, 0, 0}, {1, 1, 1});
    mesh.buildOctree();
    // First corner equal to the second: the line from the first to the third is the click.
    const std::array<Point3d, 4> click{{{0.2, 0.7, 10}, {0.2, 0.7, 10}, {0.21, 0.71, 10}, {0.21, 0.7, 10}}};
    // Along the click y - x stays 0.5 and x + y goes from 0.9 to 0.92, so it meets neither
    // diagonal of the top. Exactly one triangle is hit, whichever way the square is split.
    const Marked result = markThrough(mesh, click, 0);
    ASSERT_EQ(result.toggled, 1u);
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
        const StlTriangle *t = mesh.triangleAt(i);
        if (t->isMarked()) {
            // This is the middle of the click line, taken at the height of the top.
            EXPECT_TRUE(t->containsXY({0.205, 0.705, 1}));
            EXPECT_EQ(t->vertex(0)->z, 1);
        }
    }
}

TEST(WindowMarkingTest, TheSweptSphereAgreesWithFacingVisibleTriangles)
{
    // A sphere seen whole from above: the toggled triangles face up, and every
    // triangle whose centroid faces up clearly lies in the window and is not hidden.
    OctreeObject mesh;
    MeshFixtures::addSphere(mesh, {0, 0, 0}, 10, 16, 32);
    mesh.buildOctree();
    std::vector<StlTriangle *> out;
    const std::array<Point3d, 4> window = windowOver(-20, -20, 20, 20, 50);
    mesh.markTrianglesInWindow(window.data(), out, {0, 0, 1}, 1e9);
    std::size_t facingUp = 0;
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
        Point3d n;
        mesh.triangleAt(i)->getNormal(n);
        facingUp += n.z > 0;
        // A sphere is convex, so no triangle facing up is hidden by another, and the window is
        // wider than its radius of 10. The sign of the normal alone therefore decides, in both
        // directions.
        EXPECT_EQ(mesh.triangleAt(i)->isMarked(), n.z > 0) << i;
    }
    EXPECT_EQ(out.size(), facingUp);
}
