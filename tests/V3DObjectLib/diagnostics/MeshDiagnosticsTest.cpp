/*
 * Exercises the mesh checks of an StlObject: near bad edges, overlaps, intersections, and closed
 * shells lying inside one another. Most tests describe a shape as positions and faces, import it
 * into an object, run one or more checks and read back counts, checked flags and the bits left on
 * the triangles. The checks feed one another through that object: the intersection sweep needs its
 * octree, and the shell check uses the border edges and the crossings that earlier checks
 * recorded, so the order of calls is part of what is tested. Where no fixed count is known, the
 * sweep is compared with a plain test of all triangle pairs.
 */
#include "DiagnosticsFixtures.h"
#include "MeshConsistency.h"
#include "MeshOctree.h"
#include "Progress.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using namespace DiagnosticsFixtures;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Loose triangles in z = 0, each its own open shell, with an octree over them.
std::unique_ptr<DiagnosedObject> looseTriangles(const std::vector<std::array<Point3d, 3>> &triangles)
{
    MeshShape shape;
    for (const auto &t : triangles) {
        // Taken before the three positions are added, so it is the index of this triangle's first
        // corner: the second triangle gets corners 3, 4 and 5. No index is used by two triangles,
        // which keeps them loose even where corners nearly meet.
        const int first = static_cast<int>(shape.positions.size());
        shape.positions.insert(shape.positions.end(), t.begin(), t.end());
        shape.faces.push_back({first, first + 1, first + 2});
    }
    return imported(shape);
}

// Counts snapped vertices as those an edge lists beyond its two ends, so an edge with three
// vertices adds 1. It walks the collected border edge list, so a check that fills that list has to
// run first.
int verticesListedOnEdges(const StlObject &o)
{
    int extra = 0;
    for (const StlEdge *e : o.borderEdges())
        extra += static_cast<int>(e->vertexCount()) - 2;
    return extra;
}

// Every live triangle's intersecting bit by a test of all pairs with the sweep's rules.
std::set<const StlTriangle *> intersectingByAllPairs(const StlObject &o)
{
    // Slow reference for the sweep: quadratic in the triangles, but independent of the octree, so
    // a pair the tree fails to bring together still shows up here.
    std::set<const StlTriangle *> found;
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
        for (std::uint32_t j = i + 1; j < o.triangleCount(); ++j) {
            const StlTriangle &a = *o.triangleAt(i);
            const StlTriangle &b = *o.triangleAt(j);
            // A box test first spares the costly pair tests, since triangles whose boxes are apart
            // cannot cross.
            if (a.isDeleted() || b.isDeleted() || !a.boxesOverlap(b))
                continue;
            // Coplanar triangles lying on each other in different shells are an overlap, not an
            // intersection. Within one shell the pair goes on to the crossing test.
            if (a.shell() != b.shell() && a.isCoplanarOverlap(b))
                continue;
            // Zero means no common vertex and takes the general test. A positive code is the
            // argument of the shared-vertex test plus one, hence the subtraction. A negative code
            // counts as not crossing.
            const int shared = a.sharedVertexCode(b);
            const bool crossing = shared == 0 ? a.intersects(b) != 0
                                              : shared > 0 && a.intersectsAtSharedVertex(b, shared - 1) != 0;
            if (crossing) {
                // Both triangles of a crossing pair are marked. The set keeps a triangle that
                // crosses several others once, as its single bit does.
                found.insert(&a);
                found.insert(&b);
            }
        }
    return found;
}

// Gathers the bits a check left behind as a set of pointers, so it can be compared with the
// reference above as long as both are taken from the same unchanged object.
std::set<const StlTriangle *> intersectingBits(const StlObject &o)
{
    std::set<const StlTriangle *> found;
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
        if (o.triangleAt(i)->isIntersecting())
            found.insert(o.triangleAt(i));
    return found;
}

} // namespace

// --- whole meshes -------------------------------------------------------------------

TEST(MeshDiagnosticsTest, ClosedCubeHasNoProblemAndTheCubeLessOneTriangleHasThreeBorderEdges)
{
    struct Case
    {
        const char *name;
        MeshShape shape;
        int borderEdges;
        bool problems;
    };
    // Taking one triangle out bares its three edges. Taking out both triangles of the bottom bares
    // four, because the diagonal they shared goes with them.
    const Case cases[] = {
        {"closed cube", MeshShapes::cube(), 0, false},
        {"cube less one triangle", MeshShapes::cubeWithHole(1), 3, true},
        {"cube less its bottom", MeshShapes::cubeWithHole(2), 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(c.shape);
        o->updateDiagnostics(StlObject::DiagnoseBorderEdges | StlObject::DiagnoseIntersections
                             | StlObject::DiagnoseNearBadEdges);
        // Runs after the border edges are collected, because whether a shell is open is known from
        // them. An open shell cannot enclose another.
        o->checkShells();
        EXPECT_EQ(o->badEdgeCount(), c.borderEdges);
        EXPECT_EQ(o->shells().front()->isOpen(), c.borderEdges > 0);
        EXPECT_EQ(o->nearBadEdgeCount(), 0);
        EXPECT_EQ(o->overlapCount(), 0);
        EXPECT_EQ(o->intersectionCount(), 0);
        EXPECT_EQ(o->invertedTriangleCount(), 0);
        EXPECT_EQ(o->noiseShellCount(), 0);
        EXPECT_FALSE(o->shells().front()->isReversed());
        EXPECT_EQ(o->hasProblems(), c.problems);
        EXPECT_TRUE(o->isBadEdgesChecked());
        EXPECT_TRUE(o->isIntersectionsChecked());
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(MeshDiagnosticsTest, UpdateRunsTheChecksItsFlagsName)
{
    struct Case
    {
        const char *name;
        int flags;
        bool borderEdges;
        bool intersections;
        bool nearBadEdges;
        bool holes;
    };
    // The flags are a bit mask: 1 border edges, 2 holes, 4 intersections, 8 near bad edges, so 12
    // asks for the last two. The hole check collects the border edges itself, which is why flags 2
    // and 3 expect the same results.
    const Case cases[] = {
        {"border edges", 1, true, false, false, false},
        {"holes", 2, true, false, false, true},
        {"holes in place of border edges", 3, true, false, false, true},
        {"intersections and near bad edges", 12, true, true, true, false},
        {"intersections", 4, false, true, false, false},
        {"everything", 15, true, true, true, true},
    };
    // Two loose triangles whose corners nearly meet: a near pair, border edges, and an
    // octree for the intersection check.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = looseTriangles({{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                                 {{{1.001, 0, 0}, {2, 0, 0}, {1.5, 1, 0}}}});
        // Clears the checked flags first, so that a flag found set below was set by this update
        // and not by the import.
        o->setDiagnosticFlags(false);
        o->updateDiagnostics(c.flags);
        // The near-bad-edge check collects the border edges too.
        EXPECT_EQ(o->isBadEdgesChecked(), c.borderEdges);
        EXPECT_EQ(o->isIntersectionsChecked(), c.intersections);
        EXPECT_EQ(o->nearBadEdgeCount(), c.nearBadEdges ? 1 : 0);
        // Each loose triangle is one hole of its own outline.
        EXPECT_EQ(o->isHolesChecked(), c.holes);
        // Zero when the hole check was not asked for, although the border edges may have been
        // collected: collecting them does not trace loops.
        EXPECT_EQ(o->holeCount(), c.holes ? 2 : 0);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(MeshDiagnosticsTest, PairDistanceFollowsTheLargestExtent)
{
    struct Case
    {
        const char *name;
        Point3d max;
        double distance;
    };
    // The largest extent decides, and 10 itself already belongs to the upper side: 9.99 gives the
    // small distance, 10 on a single axis gives 0.2001. Beyond that the distance stays the same,
    // as the box of 300 shows.
    const Case cases[] = {
        {"under 10 on every axis", {9.99, 5, 1}, 0.00816734693877551},
        {"10 long on one axis", {1, 10, 1}, 0.2001},
        {"large", {100, 200, 300}, 0.2001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(MeshShapes::box({0, 0, 0}, c.max));
        // Compared exactly, without a tolerance, so even a reordering of the arithmetic that
        // changes the last bit fails here.
        EXPECT_EQ(o->proximityDistance(), c.distance);
    }
}

// --- near bad edges -------------------------------------------------------------------

TEST(NearBadEdgeTest, CloseVerticesPairAndVerticesInsideAnEdgeSnap)
{
    struct Case
    {
        const char *name;
        std::vector<std::array<Point3d, 3>> triangles;
        double tolerance;
        // Corner-to-corner pairs are kept as records, while a corner near the inside of an edge is
        // added to that edge's vertices instead. The expected count is the sum of the two.
        std::size_t records;
        int snapped;
        int count;
    };
    // The first pair has corners at x = 1 and 1.001, well within 0.01. In the second, (1, -0.001)
    // lies 0.001 below the edge from (0, 0) to (2, 0). In the third, x = 2.02 is past that edge's
    // end and 0.02 from its corner, so it neither snaps nor pairs. In the last, the gap of 0.02 is
    // twice the tolerance.
    const Case cases[] = {
        {"two corners 0.001 apart",
         {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{{1.001, 0, 0}, {2, 0, 0}, {1.5, 1, 0}}}},
         0.01, 1, 0, 1},
        {"a corner 0.001 off the middle of an edge",
         {{{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}}, {{{1, -0.001, 0}, {0.5, -1, 0}, {1.5, -1, 0}}}},
         0.01, 0, 1, 1},
        {"a corner beyond the end of an edge",
         {{{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}}, {{{2.02, 0.001, 0}, {3, -1, 0}, {3, 1, 0}}}},
         0.01, 0, 0, 0},
        {"corners farther apart than the tolerance",
         {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{{1.02, 0, 0}, {2, 0, 0}, {1.5, 1, 0}}}},
         0.01, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = looseTriangles(c.triangles);
        EXPECT_EQ(o->checkNearBadEdges(c.tolerance), 0);
        // Two loose triangles of three edges each. Neither pairing nor snapping joins anything, so
        // all six stay border edges.
        EXPECT_EQ(o->badEdgeCount(), 6);
        EXPECT_EQ(o->nearBadEdgeRecords().size(), c.records);
        EXPECT_EQ(verticesListedOnEdges(*o), c.snapped);
        EXPECT_EQ(o->nearBadEdgeCount(), c.count);
        EXPECT_TRUE(o->isBadEdgesChecked());
        // A run must leave no flag on the vertices, or marks from one check would be taken for
        // those of a later one.
        for (const StlVertex *v : o->vertices())
            EXPECT_EQ(v->flags(), 0);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(NearBadEdgeTest, RepeatedChecksReplaceTheirResults)
{
    auto o = looseTriangles({{{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}}, {{{1, -0.001, 0}, {0.5, -1, 0}, {1.5, -1, 0}}}});
    o->checkNearBadEdges(0.01);
    o->checkNearBadEdges(0.01);
    EXPECT_EQ(verticesListedOnEdges(*o), 1); // snapped once, not twice
    EXPECT_EQ(o->nearBadEdgeCount(), 1);
    // The corner is 0.001 off the edge, ten times this tolerance. The vertex snapped by the
    // earlier runs therefore has to come off the edge again, not just fail to be added.
    o->checkNearBadEdges(0.0001);
    EXPECT_EQ(verticesListedOnEdges(*o), 0);
    EXPECT_EQ(o->nearBadEdgeCount(), 0);
}

TEST(NearBadEdgeTest, RecordsOfAnEarlierRunGoWhenNoBorderEdgeIsLeft)
{
    auto o = looseTriangles({{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{{1.001, 0, 0}, {2, 0, 0}, {1.5, 1, 0}}}});
    o->checkNearBadEdges(0.01);
    ASSERT_EQ(o->nearBadEdgeRecords().size(), 1u);
    // Stitching would consume the records: none may name vertices of edges gone.
    for (std::uint32_t i = 0; i < o->edgeCount(); ++i)
        o->edgeArray()[i]->setKind(EdgeKind::Regular);
    // With all edges made regular, this run collects no border edge. It still has to drop the old
    // record: finding nothing to do is no reason to keep earlier results.
    o->checkNearBadEdges(0.01);
    EXPECT_EQ(o->badEdgeCount(), 0);
    EXPECT_TRUE(o->nearBadEdgeRecords().empty());
    EXPECT_EQ(o->nearBadEdgeCount(), 0);
}

// A usable tolerance, zero included, serves that run and is not stored: after a run with 0.05 the
// object still holds its 0.005. Negative, NaN and infinite values make the check work out the
// default and store it.
TEST(NearBadEdgeTest, OnlyANegativeOrNonFiniteToleranceRecomputesTheDefault)
{
    struct Case
    {
        const char *name;
        double tolerance;
        bool recomputed;
    };
    const Case cases[] = {
        {"0.05", 0.05, false}, {"zero", 0, false}, {"-1", -1, true}, {"NaN", NaN, true}, {"infinity", Inf, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Open, 5 mm across, edges of 1 mm and more: the default is 0.02.
        auto o = imported(MeshShapes::grid(5));
        // Set to a value that differs from the default of 0.02, so the test can tell a recomputed
        // tolerance from one left alone.
        o->setStitchTolerance(0.005);
        o->checkNearBadEdges(c.tolerance);
        EXPECT_DOUBLE_EQ(o->stitchTolerance(), c.recomputed ? 0.02 : 0.005);
        EXPECT_EQ(o->nearBadEdgeCount(), 0);
    }
}

TEST(NearBadEdgeTest, DefaultToleranceFromTheSizeAndTheEdges)
{
    struct Case
    {
        const char *name;
        MeshShape shape;
        // A negative value is a marker, not a tolerance: the expected value is then half the
        // average edge length, read from the imported mesh.
        double tolerance;
    };
    // The 10 × 10 grid stretched to 200 across, edges of 20 and 20√2: far above the
    // tolerance its size gives.
    MeshShape wideGrid = MeshShapes::grid(10);
    for (Point3d &p : wideGrid.positions)
        p = p * 20.0;
    // For the small cube, 12 edges of 0.01 and 6 diagonals of about 0.0141 average about 0.0114,
    // so half is about 0.0057. That is under 0.02 and still far enough from the preset 0.005 for a
    // call that changes nothing to fail.
    const Case cases[] = {
        // 200 across: 0.01 · √200.
        {"200 mm grid", wideGrid, 0.01 * std::sqrt(200.0)},
        {"5 mm grid", MeshShapes::grid(5), 0.02},
        // Edges of 0.01 and 0.0141: half the average edge, below the least of 0.02.
        {"0.01 mm cube", MeshShapes::cube(0.01), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(c.shape);
        o->setStitchTolerance(0.005);
        EXPECT_EQ(o->updateDefaultTolerance(), 0);
        const double expected = c.tolerance < 0 ? o->averageEdgeLength() / 2 : c.tolerance;
        if (c.tolerance < 0) {
            EXPECT_LT(expected, 0.02);
        }
        EXPECT_NEAR(o->stitchTolerance(), expected, 1e-6);
    }
}

// --- overlaps and intersections --------------------------------------------------------

TEST(IntersectionCheckTest, CrossingCubesIntersectAndListEachOther)
{
    // The second box runs from z = 1, inside the first, to z = 4, above its top at z = 3, so the
    // surfaces cross there. No face of one lies in a plane of the other, so no overlap is
    // expected.
    auto o = imported(joined({MeshShapes::box({0, 0, 0}, {3, 3, 3}), MeshShapes::box({1, 1, 1}, {2, 2, 4})}));
    ASSERT_EQ(o->shells().size(), 2u);
    EXPECT_EQ(o->checkIntersections(false), 0);
    // The tall box's four sides cross the big box's top, and its top's two triangles do.
    EXPECT_GT(o->intersectionCount(), 0);
    EXPECT_EQ(intersectingBits(*o), intersectingByAllPairs(*o));
    // The crossing has to be listed in both shells, so that asking either of them gives the same
    // answer.
    EXPECT_TRUE(o->shells()[0]->intersects(o->shells()[1]));
    EXPECT_TRUE(o->shells()[1]->intersects(o->shells()[0]));
    EXPECT_TRUE(o->isIntersectionsChecked());
    EXPECT_EQ(o->overlapCount(), 0);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

TEST(IntersectionCheckTest, SweepAgreesWithATestOfAllPairs)
{
    // Small cells make many leaves, so that crossing pairs meet in several of them.
    for (double cell : {3.0, 0.5}) {
        SCOPED_TRACE(cell);
        auto o = imported(MeshShapes::overlappingSpheres(5, 6, 12, 24), false);
        // The cell size is set before the trees are built, since it shapes their leaves. Changing
        // it afterwards would leave the sweep running on the old division.
        o->m_octreeCellSize = cell;
        o->buildOctree(true);
        o->buildTriangleOctree();
        o->checkIntersections(false);
        const std::set<const StlTriangle *> expected = intersectingByAllPairs(*o);
        // Two empty sets would also be equal, so this makes sure the comparison below has
        // crossings to compare.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(intersectingBits(*o), expected);
        // The count is of triangles, not of pairs or of leaves. A triangle that crosses several
        // others, or meets them in several leaves, adds one.
        EXPECT_EQ(o->intersectionCount(), static_cast<int>(expected.size()));
    }
}

TEST(IntersectionCheckTest, PairTestsFollowTheSharedVertices)
{
    struct Case
    {
        const char *name;
        std::array<Point3d, 3> second;
        // Triangles marked, not pairs found: one crossing or overlapping pair gives 2.
        int intersections;
        int overlaps;
    };
    // The first triangle is (0,0,0), (2,0,0), (1,2,0); corners equal to its own are shared.
    const Case cases[] = {
        {"two shared, folded into its plane", {{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}}, 0, 2},
        {"one shared, piercing it", {{{0, 0, 0}, {1.5, 0.5, 1}, {1.5, 0.5, -1}}}, 2, 0},
        {"none shared, piercing it", {{{1, 0.5, -1}, {1, 0.5, 1}, {3, 0.5, 0}}}, 2, 0},
        {"none shared, apart", {{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosedObject o;
        std::vector<StlVertex *> v{new StlVertex(0, 0, 0), new StlVertex(2, 0, 0), new StlVertex(1, 2, 0)};
        std::vector<StlVertex *> corners;
        for (const Point3d &p : c.second) {
            // A corner at the position of an existing vertex reuses that very object, so the two
            // triangles really share it. Exact comparison is enough because equal corners come
            // from equal literals.
            StlVertex *same = nullptr;
            for (StlVertex *w : v)
                if (w->position() == p)
                    same = w;
            if (!same) {
                same = new StlVertex(p);
                v.push_back(same);
            }
            corners.push_back(same);
        }
        // Handed over once both triangles' corners are gathered, so the object's list also holds
        // the vertices that the second triangle added.
        o.setVertices(v);
        auto *first = new StlTriangle(nullptr, v[0], v[1], v[2]);
        auto *second = new StlTriangle(nullptr, corners[0], corners[1], corners[2]);
        o.appendTriangle(first);
        o.appendTriangle(second);
        StlTriangle *list[] = {first, second};
        int overlaps = 0;
        int intersections = 0;
        // Calls the pair test directly on a list of two, as if both lay in one leaf, so the
        // results depend on the pair rules alone and not on how an octree divides space.
        MeshOctree::pairIntersectionsAndOverlaps(list, 2, 0.9986295, 0.01, overlaps, intersections);
        EXPECT_EQ(intersections, c.intersections);
        EXPECT_EQ(overlaps, c.overlaps);
        EXPECT_EQ(first->isIntersecting(), c.intersections > 0);
        EXPECT_EQ(second->isOverlapping(), c.overlaps > 0);
    }
}

// Triangles that share many leaves are met as a pair again and again. The count and the shells'
// lists must still name each of them once.
TEST(IntersectionCheckTest, CoplanarTrianglesCountOnceWhateverTheLeavesTheyShare)
{
    // Two large triangles on each other across many leaves, in one shell each. (Nearly
    // coplanar triangles apart across a cell face may share no leaf and are not paired.)
    auto o = looseTriangles({{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}}, {{{1, 1, 0}, {9, 0.5, 0}, {1, 8, 0}}}});
    int leaves = 0;
    o->m_octree->countLeaves(leaves);
    // Guards the setup: with few leaves, a repeated count could go unnoticed.
    ASSERT_GT(leaves, 20);
    o->checkIntersections(false);
    EXPECT_EQ(o->overlapCount(), 2);
    EXPECT_EQ(o->intersectionCount(), 0);
    for (const StlShell *shell : o->shells()) {
        ASSERT_NE(const_cast<StlShell *>(shell)->overlapTriangles(), nullptr);
        // One entry each, since each shell has a single triangle. The casts are there because the
        // accessor is called on a shell that is not const.
        EXPECT_EQ(const_cast<StlShell *>(shell)->overlapTriangles()->size(), 1u);
    }

    // The overlap check alone counts them again and touches nothing else.
    o->checkOverlaps();
    // Still 2: the overlap check starts its count afresh. Adding to the earlier result would give
    // 4.
    EXPECT_EQ(o->overlapCount(), 2);
    EXPECT_TRUE(o->isIntersectionsChecked());
    for (std::uint32_t i = 0; i < o->triangleCount(); ++i)
        EXPECT_TRUE(o->triangleAt(i)->isOverlapping());
}

TEST(IntersectionCheckTest, ARunClearsTheResultsOfTheLastOne)
{
    auto o = imported(joined({MeshShapes::box({0, 0, 0}, {3, 3, 3}), MeshShapes::box({1, 1, 1}, {2, 2, 4})}));
    o->checkIntersections(false);
    ASSERT_GT(o->intersectionCount(), 0);
    o->setShellsOverlap(true);
    // Moving the tall box out of the other leaves nothing crossing.
    for (StlVertex *v : o->vertices())
        if (v->x > 0.5 && v->x < 2.5)
            v->translate({10, 0, 0});
    // The loop above picks the tall box by its corners at x = 1 and 2, the big box having 0 and 3.
    // The octree still describes the old places, so it is dropped, the bounding box recomputed
    // from the moved vertices and the tree built again before the sweep reads it.
    o->deleteOctree();
    o->updateBoundingBox(true);
    o->rebuildOctree();
    o->checkIntersections(false);
    EXPECT_EQ(o->intersectionCount(), 0);
    EXPECT_TRUE(intersectingBits(*o).empty());
    EXPECT_FALSE(o->shells()[0]->intersects(o->shells()[1]));
}

// Without an octree the sweep has nothing to walk. It must then neither wipe the earlier count nor
// claim to have checked, and the overlap and shell checks must cope with the missing tree too.
TEST(IntersectionCheckTest, WithoutAnOctreeTheOldResultsStay)
{
    auto o = imported(joined({MeshShapes::box({0, 0, 0}, {3, 3, 3}), MeshShapes::box({1, 1, 1}, {2, 2, 4})}));
    o->checkIntersections(false);
    const int found = o->intersectionCount();
    o->deleteOctree();
    // Cleared after the first, successful check. Otherwise its flag would still be set and the
    // last assertion could not tell whether the second one ran.
    o->setDiagnosticFlags(false);
    o->checkIntersections(false);
    o->checkOverlaps();
    o->checkShells();
    EXPECT_EQ(o->intersectionCount(), found);
    EXPECT_FALSE(o->isIntersectionsChecked());
}

// Records progress reports as pairs of value and task, in the order they arrive. The sink captures
// the fixture, so it is removed in TearDown, before the vector it writes to is gone.
class IntersectionProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        progressEnabled = true;
        installProgressSink([this](int value, unsigned task, const std::wstring &, const std::wstring &,
                                   const std::wstring &) { reports.push_back({value, task}); });
    }
    void TearDown() override { installProgressSink(nullptr); }

    std::vector<std::pair<int, unsigned>> reports;
};

TEST_F(IntersectionProgressTest, ProgressFollowsTheLeavesAndTheDisplayCloses)
{
    auto o = imported(MeshShapes::sphere({}, 10, 20, 40));
    int leaves = 0;
    o->m_octree->countLeaves(leaves);

    reports.clear(); // those of the import
    o->checkIntersections(false);
    // Without progress display the sweep still sends the closing report, -1 for task 0, and
    // nothing else.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back(), std::make_pair(-1, 0u));

    reports.clear();
    o->checkIntersections(true);
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front(), std::make_pair(0, 25u));
    EXPECT_EQ(reports.back(), std::make_pair(-1, 0u));
    // Stops one short of the end, because the last report is the closing -1. The values before it
    // never fall and stay below 100: the end is told by the closing report, not by a value of 100.
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_EQ(reports[i].second, 25u);
        EXPECT_GE(reports[i].first, 0);
        EXPECT_LT(reports[i].first, 100);
        if (i > 0) {
            EXPECT_GE(reports[i].first, reports[i - 1].first);
        }
    }
    // At most one report for each leaf, plus the closing one.
    EXPECT_LE(reports.size(), static_cast<std::size_t>(leaves) + 1);
}

// --- cavity shells --------------------------------------------------------------------

TEST(ShellNestingTest, AShellInsideAnOddNumberOfClosedShellsIsReversed)
{
    struct Case
    {
        const char *name;
        MeshShape shape;
        // Shells are looked up by the corner of their box, so the expectations do not depend on
        // the order in which the import lists them.
        std::vector<std::pair<Point3d, bool>> reversedAt; // shell by its box's corner
        // Triangles wound against what the nesting asks for. An outward cube inside another cube
        // should face inward, so all 12 of its triangles count. The same cube already wound inward
        // gives 0.
        int inverted;
    };
    const MeshShape hollowCube = MeshShapes::nestedCubes(6, 4, true); // cavity [1, 5]^3
    // Each closed shell around a shell turns the expected side once. The ball lies inside the
    // outer cube and the cavity, two shells, so it is not reversed. The innermost cube of the last
    // case lies inside three, so it is. The cup is open and encloses nothing, so the cube in it
    // keeps its side.
    const Case cases[] = {
        {"outward cube in a cube",
         MeshShapes::nestedCubes(3, 1, false),
         {{{0, 0, 0}, false}, {{1, 1, 1}, true}},
         12},
        {"inward cube in a cube", MeshShapes::nestedCubes(3, 1, true), {{{0, 0, 0}, false}, {{1, 1, 1}, true}}, 0},
        {"cube in an open cup",
         joined({openCup({0, 0, 0}, {3, 3, 3}), MeshShapes::cube(1, {1, 1, 1})}),
         {{{0, 0, 0}, false}, {{1, 1, 1}, false}},
         0},
        {"ball in a hollow cube",
         joined({hollowCube, MeshShapes::sphere({3, 3, 3}, 1, 8, 16)}),
         {{{0, 0, 0}, false}, {{1, 1, 1}, true}, {{2, 2, 2}, false}},
         0},
        {"cube in a cube in a hollow cube",
         joined({hollowCube, MeshShapes::cube(3, {1.5, 1.5, 1.5}), MeshShapes::reversed(MeshShapes::cube(1, {2.5, 2.5, 2.5}))}),
         {{{0, 0, 0}, false}, {{1, 1, 1}, true}, {{1.5, 1.5, 1.5}, false}, {{2.5, 2.5, 2.5}, true}},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(c.shape);
        o->collectBorderEdges(); // open shells are known from their border edges
        ASSERT_EQ(o->shells().size(), c.reversedAt.size());
        // Cleared so that the flag tested after the call comes from this shell check.
        o->setShellsChecked(false);
        EXPECT_EQ(o->checkShells(), 0);
        EXPECT_TRUE(o->isShellsChecked());
        for (const auto &[corner, reversed] : c.reversedAt) {
            const StlShell *shell = shellAt(*o, corner);
            ASSERT_NE(shell, nullptr);
            // The corner's x is printed on failure to tell the shells apart, as it differs between
            // the shells of a case.
            EXPECT_EQ(shell->isReversed(), reversed) << corner.x;
        }
        EXPECT_EQ(o->invertedTriangleCount(), c.inverted);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(ShellNestingTest, ShellsListedAsCrossingAreNotTestedAgainstEachOther)
{
    // The tall box's representative point (on its bottom) lies inside the big box.
    auto o = imported(joined({MeshShapes::box({0, 0, 0}, {3, 3, 3}), MeshShapes::box({1, 1, 1}, {2, 2, 4})}));
    // Run on purpose before the intersection check: the point lies inside one closed shell, an odd
    // number, so the tall box is taken for a cavity.
    o->checkShells();
    const StlShell *tall = shellAt(*o, {1, 1, 1});
    ASSERT_NE(tall, nullptr);
    EXPECT_TRUE(tall->isReversed()); // seen as inside before the crossing is known

    // Lists the two shells as crossing each other. The shell check that follows then leaves this
    // pair out, and must also take back the reversed mark of the earlier run.
    o->checkIntersections(false);
    o->checkShells();
    for (const StlShell *shell : o->shells())
        EXPECT_FALSE(shell->isReversed());
}

// --- bad input ------------------------------------------------------------------------

TEST(MeshDiagnosticsTest, OddMeshesPassEveryCheck)
{
    MeshShape nonManifold = MeshShapes::cube();
    nonManifold.positions.push_back({0.5, 0.5, 3});
    // The new position is already in the list, so size minus one is its index. The fin's third
    // triangle on the edge from 0 to 1 makes that edge non-manifold.
    nonManifold.faces.push_back({0, 1, static_cast<int>(nonManifold.positions.size()) - 1}); // a fin on an edge
    // The second cube starts at (1, 1, 0), so the two touch along the edge x = 1, y = 1 and
    // nowhere else.
    MeshShape twoCubesOnAnEdge = joined({MeshShapes::cube(), MeshShapes::cube(1, {1, 1, 0})});
    struct Case
    {
        const char *name;
        MeshShape shape;
    };
    const Case cases[] = {
        {"empty", MeshShape{}},
        {"open grid", MeshShapes::grid(4)},
        {"fin on an edge", nonManifold},
        {"cubes sharing an edge", twoCubesOnAnEdge},
        {"nested cubes", MeshShapes::nestedCubes()},
        {"torus", MeshShapes::torus(12, 8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(c.shape);
        // All four flag bits at once. The single checks that follow then run on an object that
        // already holds results, and NaN makes the last one work out its own tolerance, even for
        // the empty mesh.
        o->updateDiagnostics(15);
        o->checkOverlaps();
        o->checkShells();
        o->checkNearBadEdges(NaN);
        // These meshes have no common expected number, so the counts are merely bounded. What
        // matters is that the checks finish and leave the mesh's links consistent.
        EXPECT_GE(o->badEdgeCount(), 0);
        EXPECT_GE(o->validVertexCount(), 0);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}
