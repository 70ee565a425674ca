/*
 * Runs the triangle reduction on small generated meshes and checks which vertices go, which stay
 * and what state the mesh is left in. The percentage, error-bound and shrink-wrap entry points are
 * driven whole, while the candidate queue, the wave schedule, single vertex removal and the loop
 * filler are also driven alone. Most whole-mesh cases load a shape, reduce it, then rebuild the
 * shells and check consistency. After the error-bound mode the test itself must first rebuild from
 * the live triangles and build the edges, since that mode leaves both to its caller. Expected
 * counts rest on one fact: removing a vertex with a closed fan takes two triangles with it.
 */
#include "ReductionFixtures.h"

#include "HoleLoop.h"
#include "ProgressRecorder.h"
#include "ParallelLoop.h"
#include "ReductionCandidate.h"
#include "RemovalSchedule.h"
#include "SmallParallelBlocks.h"
#include "StlShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace {

// Sizes that tell a soft deletion from a rebuild: deleting a triangle lowers the live count but
// keeps its slot, and a rebuild brings the two counts together again.
struct MeshCounts
{
    std::uint32_t live;
    std::uint32_t triangleSlots;
    std::size_t vertices;
};

MeshCounts countsOf(const StlObject &o) { return {o.liveTriangleCount(), o.triangleCount(), o.vertices().size()}; }

bool onOutline(const Point3d &p, double n)
{
    // Looks at x and y alone, so height does not matter: the fin's apex at (2.5, 2, 1) is not on
    // the outline of a grid of 6. The far sides get a tolerance, the near sides are compared
    // exactly with 0.
    return p.x == 0 || p.y == 0 || std::fabs(p.x - n) < 1e-9 || std::fabs(p.y - n) < 1e-9;
}

int verticesOnOutline(const StlObject &o, double n)
{
    int count = 0;
    // A removed vertex can still stand in the list, so only those with a live triangle count.
    for (const StlVertex *v : o.vertices())
        count += v->hasLiveTriangle() && onOutline(v->position(), n) ? 1 : 0;
    return count;
}

} // namespace

// --- percentages that remove nothing --------------------------------------------------

TEST(ReduceTrianglesTest, PercentagesOutsideTheRangeOrTooSmallRemoveNothing)
{
    // The result does not say whether anything was removed. A percentage that is not finite or is
    // 100 and above gives 0, while zero, negative and too small values give 1, the same as a
    // reduction that did its work.
    struct Case
    {
        const char *name;
        float percent;
        int result;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {"not a number", nan, 0}, {"infinite", inf, 0},   {"minus infinity", -inf, 0}, {"100", 100, 0},
        {"above 100", 250, 0},    {"zero", 0, 1},         {"negative", -5, 1},
        // trunc(0.5 · 192 · 0.01) = 0 triangles to remove.
        {"truncating to no triangle", 0.5f, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, so that one that wrongly removed something could not spoil
        // the counts of the next.
        StlObject o;
        loadShape(o, MeshShapes::torus(12, 8));
        const MeshCounts before = countsOf(o);
        EXPECT_EQ(o.reduceTriangles(c.percent), c.result);
        const MeshCounts after = countsOf(o);
        EXPECT_EQ(after.live, before.live);
        // Slots are compared as well as live triangles, which also catches a needless rebuild or
        // triangles added and retired in equal number.
        EXPECT_EQ(after.triangleSlots, before.triangleSlots);
        EXPECT_EQ(after.vertices, before.vertices);
        expectTidyAfterReduction(o);
    }
}

// In marked-only mode the percentage is taken of the marked triangles, so with none marked even 50
// % asks for nothing. The call still returns 1 and leaves the mode switched on.
TEST(ReduceTrianglesTest, MarkedOnlyWithNothingMarkedRemovesNothing)
{
    StlObject o;
    loadShape(o, MeshShapes::torus(12, 8));
    o.setMarkReducedTriangles(true);
    EXPECT_EQ(o.reduceTriangles(50), 1);
    EXPECT_EQ(o.liveTriangleCount(), 192u);
    EXPECT_TRUE(o.markReducedTriangles());
    expectTidyAfterReduction(o);
}

// --- what goes first and what stays ---------------------------------------------------

TEST(ReduceTrianglesTest, AFlatRegionLosesItsInteriorVerticesFirst)
{
    StlObject o;
    loadShape(o, halfBumpyGrid(8, 4));
    // Bumpy vertices are known by their x and y, since indices change when vertices leave the
    // list. The coordinates are small whole numbers, so exact comparison holds even after rounding
    // to single precision.
    std::set<std::pair<double, double>> bumpy;
    for (const StlVertex *v : o.vertices())
        if (v->z != 0)
            bumpy.insert({v->x, v->y});
    const std::size_t before = o.vertices().size();
    // 12 of 128 triangles: six vertices or a batch more, fewer than the flat part's 21
    // interior ones of cost 0.
    ASSERT_EQ(o.reduceTriangles(10), 1);
    std::set<std::pair<double, double>> bumpyAfter;
    for (const StlVertex *v : o.vertices())
        if (v->z != 0)
            bumpyAfter.insert({v->x, v->y});
    EXPECT_EQ(bumpyAfter, bumpy);
    const std::size_t removed = before - o.vertices().size();
    EXPECT_GE(removed, 6u);
    EXPECT_LE(removed, 21u);
    // Interior vertices have closed fans: a fan of k triangles is refilled with k - 2. Six
    // removals would leave 128 - 12 = 116 live triangles.
    EXPECT_EQ(o.liveTriangleCount(), 128u - 2 * removed);
    expectTidyAfterReduction(o);
}

TEST(ReduceTrianglesTest, BorderAndNonManifoldVerticesStayUnlessMarkedOnlyTakesAStraightBorder)
{
    // An open grid with a fin standing on one inner edge: that edge is NonManifold.
    MeshShape shape = MeshShapes::grid(6);
    // Corners are numbered row by row, seven to a row in a grid of 6, so (2, 2) is 2 + 7 · 2 = 16
    // and (3, 2) is 17. The fin is the third triangle on that edge and brings the total from 72 to
    // 73.
    const Point3d a = {2, 2, 0}, b = {3, 2, 0};
    shape.positions.push_back({2.5, 2, 1});
    const int apex = int(shape.positions.size()) - 1;
    const int ia = 2 + 7 * 2, ib = 3 + 7 * 2;
    shape.faces.push_back({ia, ib, apex});

    struct Case
    {
        const char *name;
        bool markedOnly;
        bool boundMode;
        bool straightBorderGoes;
    };
    const std::vector<Case> cases = {{"percentage", false, false, false},
                                     {"bound", false, true, false},
                                     {"marked only", true, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject o;
        loadShape(o, shape);
        // Guards the index arithmetic above: had the fin been put on two corners that share no
        // inner edge, there would be no NonManifold edge and the checks below would prove nothing.
        ASSERT_EQ(edgesOfKind(o, EdgeKind::NonManifold), 1);
        const int outlineBefore = verticesOnOutline(o, 6);
        if (c.markedOnly) {
            // With every triangle marked, no vertex is held back for having an unmarked neighbour,
            // so what stays does so because of its class.
            for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
                o.triangleAt(i)->setMarked(true);
            o.setMarkReducedTriangles(true);
        }
        if (c.boundMode)
            o.reduceBelowError(1e3, nullptr, 0);
        else
            EXPECT_EQ(o.reduceTriangles(60), 1);
        EXPECT_LT(o.liveTriangleCount(), 73u);
        // The ends of the NonManifold edge stay in every mode.
        EXPECT_NE(vertexAt(o, a), nullptr);
        EXPECT_NE(vertexAt(o, b), nullptr);
        if (c.straightBorderGoes) {
            EXPECT_LT(verticesOnOutline(o, 6), outlineBefore);
        } else {
            EXPECT_EQ(verticesOnOutline(o, 6), outlineBefore);
            // The apex lies on the fin's own border, so it is required to stay only in the modes
            // that leave borders alone.
            EXPECT_NE(vertexAt(o, {2.5, 2, 1}), nullptr);
        }
        // The bound mode leaves deleted triangles in their slots. They must be dropped and the
        // edges built anew before the shells are rebuilt in the check below.
        if (c.boundMode) {
            o.rebuildFromLiveTriangles();
            o.buildEdges(false);
        }
        expectTidyAfterReduction(o);
    }
}

TEST(ReduceTrianglesTest, MarkedOnlyThinsTheMarkedPartAloneAndKeepsItMarked)
{
    StlObject o;
    loadShape(o, MeshShapes::grid(8));
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
        StlTriangle *t = o.triangleAt(i);
        // Compares the centroid's x with 4, multiplied by three. A triangle in the column from 3
        // to 4 sums to 10 or 11 and is marked, one in the next column sums to at least 13 and is
        // not, which marks 4 · 8 · 2 = 64 triangles.
        t->setMarked(t->vertex(0)->x + t->vertex(1)->x + t->vertex(2)->x < 12);
    }
    const auto countWhere = [&o](auto select) {
        int n = 0;
        for (const StlVertex *v : o.vertices())
            n += v->hasLiveTriangle() && select(*v) ? 1 : 0;
        return n;
    };
    // The line x = 4 belongs to the right side, because its vertices touch unmarked triangles too
    // and so must not be removed.
    const auto right = [](const StlVertex &v) { return v.x >= 4; };
    const auto left = [](const StlVertex &v) { return v.x < 4; };
    const int rightBefore = countWhere(right), leftBefore = countWhere(left);
    o.setMarkReducedTriangles(true);
    // 15 % of the 64 marked triangles: too few for a rebuild, which would drop the marks.
    ASSERT_EQ(o.reduceTriangles(15), 1);
    // Slots above live triangles show that no rebuild took place, which the mark checks below
    // depend on.
    ASSERT_GT(o.triangleCount(), o.liveTriangleCount());
    EXPECT_EQ(countWhere(right), rightBefore);
    EXPECT_LT(countWhere(left), leftBefore);
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
        const StlTriangle *t = o.triangleAt(i);
        // Since all vertices at x >= 4 stay, a triangle with a corner left of 4 lies in the marked
        // part. It is either an old marked one or one that filled a removal, and the filling must
        // take over the mark.
        if (!t->isDeleted() && (t->vertex(0)->x < 4 || t->vertex(1)->x < 4 || t->vertex(2)->x < 4)) {
            EXPECT_TRUE(t->isMarked()) << "triangle " << i;
        }
    }
    expectTidyAfterReduction(o);
}

TEST(RemoveVertexTest, ACreaseVertexGoesAndAnEdgeJoinsItsTwoCreaseNeighbours)
{
    StlObject o;
    loadShape(o, foldedGrid(4, 2));
    CandidateQueue queue;
    o.collectVertexCandidates(queue);
    StlVertex *middle = vertexAt(o, {2, 2, 0});
    ASSERT_NE(middle, nullptr);
    // Points into the queue itself, so the queue must not be sorted, pushed to or taken from until
    // the removal is done.
    const ReductionCandidate *found = nullptr;
    for (const ReductionCandidate &c : queue)
        if (c.vertex == middle)
            found = &c;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->vertexClass, ReductionCandidate::Crease);
    // The vertex lies on the straight line between its crease neighbours and each side is flat, so
    // taking it out does not change the surface.
    EXPECT_NEAR(found->cost, 0, 1e-12);

    o.removeVertex(*found);
    StlVertex *left = vertexAt(o, {1, 2, 0});
    StlVertex *right = vertexAt(o, {3, 2, 0});
    // The removed vertex is still there to be read: removing it detaches its triangles but does
    // not free it.
    EXPECT_EQ(middle->triangleCount(), 0u);
    ASSERT_NE(left->edgeTo(right), nullptr);
    EXPECT_EQ(left->edgeTo(right)->kind(), EdgeKind::Crease);
    // No new triangle bends across the crease: each lies in the floor or in the wall.
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
        const StlTriangle *t = o.triangleAt(i);
        if (t->isDeleted())
            continue;
        const bool floor = t->vertex(0)->z == 0 && t->vertex(1)->z == 0 && t->vertex(2)->z == 0;
        const bool wall = t->vertex(0)->y == 2 && t->vertex(1)->y == 2 && t->vertex(2)->y == 2;
        EXPECT_TRUE(floor || wall) << "triangle " << i;
    }
    EXPECT_EQ(windingFault(o), "");
    // The crease splits the fan in two and each side is refilled on its own. A side of k triangles
    // has k + 1 outer corners and needs k - 1 new ones, so each side loses one triangle and the
    // mesh loses two.
    EXPECT_EQ(o.liveTriangleCount(), 32u - 2u);
    o.buildShells(false);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ReduceTrianglesTest, AQueueOfFiveOrFewerEndsTheLoopBeforeTheTarget)
{
    // The cube's 8 corners are the only candidates: after at most four removals the
    // queue is too short, far below the 11 triangles asked for.
    StlObject o;
    loadShape(o, MeshShapes::cube(10));
    EXPECT_EQ(o.reduceTriangles(99), 1);
    EXPECT_GE(o.vertices().size(), 4u);
    // Reaching the target would leave 12 - 11 = 1 triangle, so more than one shows that the loop
    // ended early.
    EXPECT_GT(o.liveTriangleCount(), 1u);
    expectTidyAfterReduction(o);
}

// --- after the reduction ---------------------------------------------------------------

TEST(ReduceTrianglesTest, PastATenthDeletedOnlyLiveTrianglesRemainAtSinglePrecision)
{
    StlObject o;
    MeshShape shape = MeshShapes::torus(32, 16);
    loadShape(o, shape);
    // The shift gives coordinates such as 0.1 that single precision cannot hold exactly. Without
    // it, whole-numbered positions could pass the rounding check below even if the rebuild did not
    // round.
    o.translate({0.1, 0.1, 0.1});
    EXPECT_EQ(o.reduceTriangles(50), 1);
    EXPECT_EQ(o.triangleCount(), o.liveTriangleCount());
    EXPECT_LE(o.liveTriangleCount(), 512u);
    for (const StlVertex *v : o.vertices())
        for (double c : {v->x, v->y, v->z})
            EXPECT_EQ(c, double(float(c)));
    expectTidyAfterReduction(o);
}

TEST(ReduceTrianglesTest, ATorusAtHalfIsStillOneClosedConsistentlyWoundShell)
{
    StlObject o;
    loadShape(o, MeshShapes::torus(64, 32));
    o.computeAreaAndVolume();
    const double volume = o.volume();
    ASSERT_EQ(o.reduceTriangles(50), 1);
    expectTidyAfterReduction(o);
    EXPECT_EQ(o.shells().size(), 1u);
    EXPECT_EQ(edgesOfKind(o, EdgeKind::Border), 0);
    EXPECT_EQ(edgesOfKind(o, EdgeKind::NonManifold), 0);
    EXPECT_EQ(windingFault(o), "");
    // The last batch may overshoot by up to five vertices.
    EXPECT_LE(o.liveTriangleCount(), 2048u);
    EXPECT_GE(o.liveTriangleCount(), 2038u);
    o.computeAreaAndVolume();
    // Winding and closedness would also hold for a collapsed surface; the volume, kept within 2 %,
    // shows that the shape survived.
    EXPECT_NEAR(o.volume(), volume, 0.02 * volume);
}

TEST(ReduceTrianglesTest, WithoutRebuildTheRemovedVerticesLeaveTheListAndEveryPassSeesTheRest)
{
    StlObject o;
    loadShape(o, MeshShapes::torus(32, 16));
    const std::size_t before = o.vertices().size();
    // 8 % of 1024: 81 triangles, under a tenth, so no rebuild. Each removal on the
    // closed torus takes two triangles and one vertex.
    ASSERT_EQ(o.reduceTriangles(8), 1);
    EXPECT_GT(o.triangleCount(), o.liveTriangleCount());
    // Triangles go in pairs here, so the odd target of 81 is met at 82 or more.
    EXPECT_GE(1024u - o.liveTriangleCount(), 81u);
    EXPECT_EQ(o.vertices().size(), before - (1024u - o.liveTriangleCount()) / 2);
    expectTidyAfterReduction(o);
    std::vector<Point3d> positions;
    for (const StlVertex *v : o.vertices())
        positions.push_back(v->position());
    ASSERT_EQ(o.translate({1, 2, 3}), 0);
    // Indices pair the positions before and after the shift, which works because the translation
    // does not reorder the vertex list. A vertex left out, or moved twice, shows up here.
    for (std::size_t i = 0; i < positions.size(); ++i)
        EXPECT_TRUE(o.vertices()[i]->position().isSame(positions[i] + Point3d(1, 2, 3))) << "vertex " << i;
    // A copy reads the soft-deleted triangles too, and must not meet a freed vertex.
    StlObject copy;
    EXPECT_EQ(o.copyTo(copy, false), 0);
    EXPECT_EQ(copy.liveTriangleCount(), o.liveTriangleCount());
}

TEST(ReduceTrianglesTest, HardMeshesReduceWithoutFault)
{
    struct Case
    {
        const char *name;
        MeshShape shape;
    };
    const std::vector<Case> cases = {
        // Past the room a removal is expected to need (1,000 triangles).
        {"pole fans of 1100 triangles", MeshShapes::sphere({}, 50, 4, 1100)},
        {"two shells, one inside the other", MeshShapes::nestedCubes()},
        {"open, with a hole", MeshShapes::cubeWithHole(2)},
        {"crossing spheres", MeshShapes::overlappingSpheres(10, 12, 8, 12)},
        {"annulus", MeshShapes::annulus(2, 5, 40)},
    };
    for (const Case &c : cases) {
        // The mild and the severe percentage both have to return 1. How many triangles go is left
        // open, since a mesh may run out of removable vertices before the target.
        for (float percent : {30.0f, 90.0f}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(percent));
            StlObject o;
            loadShape(o, c.shape);
            EXPECT_EQ(o.reduceTriangles(percent), 1);
            expectTidyAfterReduction(o);
            EXPECT_EQ(windingFault(o), "");
        }
    }
}

// --- the marked-only collection ------------------------------------------------------

TEST(CollectCandidatesTest, MarkedOnlyTakesEachVertexClassAndLeavesTheScratchBitsClear)
{
    StlObject o;
    loadShape(o, foldedGrid(4, 2));
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
        o.triangleAt(i)->setMarked(true);
    CandidateQueue queue;
    o.collectMarkedVertexCandidates(queue);
    struct Case
    {
        Point3d at;
        int vertexClass;
    };
    // The fold runs along y = 2, so (2, 2, 0) is a crease vertex in the middle of it. (0, 2, 0)
    // ends the same crease on the outline, and there the border class wins over the crease.
    const std::vector<Case> cases = {
        {{2, 1, 0}, ReductionCandidate::Interior},
        {{2, 2, 0}, ReductionCandidate::Crease},
        {{2, 0, 0}, ReductionCandidate::Border},
        {{0, 2, 0}, ReductionCandidate::Border},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vertexClass);
        const StlVertex *v = vertexAt(o, c.at);
        ASSERT_NE(v, nullptr);
        // Stays -1 when the vertex is not in the queue, a value that differs from the expected
        // classes, so a missing candidate fails too.
        int found = -1;
        for (const ReductionCandidate &candidate : queue)
            if (candidate.vertex == v)
                found = candidate.vertexClass;
        EXPECT_EQ(found, c.vertexClass);
    }
    // The collection uses vertex flags as scratch space. Bits left behind would mislead the next
    // pass that reads them.
    for (const StlVertex *v : o.vertices())
        EXPECT_EQ(v->flags(), 0);
}

TEST(CollectCandidatesTest, MarkedOnlyPassesOverVerticesWithAnUnmarkedTriangle)
{
    StlObject o;
    loadShape(o, MeshShapes::grid(4));
    // Only the triangles of the square (0, 0)-(1, 1) are marked: no vertex has all its
    // triangles marked but the corner (0, 0).
    o.triangleAt(0)->setMarked(true);
    o.triangleAt(1)->setMarked(true);
    CandidateQueue queue;
    o.collectMarkedVertexCandidates(queue);
    for (const ReductionCandidate &c : queue)
        EXPECT_TRUE(c.vertex->allLiveTrianglesMarked());
}

// --- the candidate queue ---------------------------------------------------------------

TEST(CandidateQueueTest, RecostingTheChangedCandidatesSortsAsAFullSortDoes)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> cost(0, 1);
    // These vertices belong to no mesh; they serve only as distinct addresses by which candidates
    // are recognised. The generator has a fixed seed, so each run sees the same costs.
    std::vector<StlVertex> vertices(500);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        CandidateQueue queue;
        for (std::size_t n = 0; n < vertices.size(); ++n)
            queue.push({&vertices[n], 0, static_cast<std::uint32_t>(n), cost(random)});
        queue.sort();
        // Some leave at the front and some come back at the back, as postponed ones do.
        for (int k = 0; k < round * 5; ++k) {
            ReductionCandidate c = queue.takeFront();
            if (k % 3 == 0)
                queue.push(c);
        }
        std::map<const StlVertex *, double> newCost;
        for (ReductionCandidate &c : queue)
            if (cost(random) < 0.1)
                newCost[c.vertex] = cost(random) * 1.2 - 0.1;
        std::vector<ReductionCandidate> expected;
        for (ReductionCandidate c : queue) {
            if (newCost.count(c.vertex))
                c.cost = newCost[c.vertex];
            if (c.cost >= 0)
                expected.push_back(c);
        }
        std::sort(expected.begin(), expected.end(),
                  [](const ReductionCandidate &a, const ReductionCandidate &b) { return a.cost < b.cost; });

        queue.recostAndSort(vertices.size(), [&](const ReductionCandidate &c) { return newCost.count(c.vertex) != 0; },
                            [&](ReductionCandidate &c) {
                                c.cost = newCost[c.vertex];
                                return c.cost >= 0;
                            });
        ASSERT_EQ(queue.size(), expected.size());
        std::size_t i = 0;
        // Only costs are compared, since neither sort promises an order among equal costs.
        for (const ReductionCandidate &c : queue)
            EXPECT_EQ(c.cost, expected[i++].cost);
    }
}

// --- bound mode and the shrink-wrap clean-up ----------------------------------------------

TEST(ReduceBelowErrorTest, RemovesTheFlatInteriorAndReportsOnTheShrinkWrapTask)
{
    StlObject o;
    loadShape(o, halfBumpyGrid(8, 4));
    std::size_t bumpy = 0;
    for (const StlVertex *v : o.vertices())
        bumpy += v->z != 0 ? 1 : 0;
    // Has to exist before the reduction starts, as it gathers the reports made while it runs.
    ProgressRecorder recorder;
    int progress = 10;
    o.reduceBelowError(1e-12, &progress, 50);
    EXPECT_GE(progress, 10);
    // The call starts from 10 and has a share of 50, so it moves the counter within 10 to 60 and
    // does not reach the end.
    EXPECT_LT(progress, 60);
    ASSERT_FALSE(recorder.reports.empty());
    for (const ProgressRecorder::Report &r : recorder.reports)
        EXPECT_EQ(r.task, 48u);
    o.rebuildFromLiveTriangles();
    o.buildEdges(false);
    std::size_t bumpyAfter = 0, flatInterior = 0;
    for (const StlVertex *v : o.vertices()) {
        bumpyAfter += v->z != 0 ? 1 : 0;
        // Counts x = 1 to 3 with y = 1 to 7, 21 vertices at the start. The column x = 4 is flat
        // itself but has bumpy neighbours, so its removal would cost something.
        flatInterior += v->z == 0 && v->x > 0 && v->x < 4 && !onOutline(v->position(), 8) ? 1 : 0;
    }
    EXPECT_EQ(bumpyAfter, bumpy);
    EXPECT_LT(flatInterior, 21u);
    expectTidyAfterReduction(o);
}

// The bound mode schedules a round's removals and runs them in waves on the cores; the
// mesh must be the one the removals one by one in queue order give (the forced serial
// path), to the order of the triangle records. The shapes have flat runs of many
// removals (large waves), creases and vertices that stay; under a lowered threshold every
// wave of two removals or more is cut into blocks.
TEST(ReduceBelowErrorTest, OnTheCoresGivesTheMeshOfTheRemovalsOneByOne)
{
    const SmallParallelBlocks smallBlocks;
    struct Case
    {
        const char *name;
        MeshShape shape;
        double bound;
    };
    MeshShape bumpyFold = foldedGrid(24, 15);
    // Roughens one part of the floor with heights from 0 to 0.04 and leaves the rest flat. At (17,
    // 1), for example, (119 + 3) % 5 = 2 gives 0.02.
    for (Point3d &p : bumpyFold.positions)
        if (p.x > 15 && p.x < 24 && p.y > 0 && p.y < 15)
            p.z = 0.01 * double((int(p.x) * 7 + int(p.y) * 3) % 5);
    const std::vector<Case> cases = {
        {"folded grid with bumps", bumpyFold, 1e-6},
        {"torus", MeshShapes::torus(32, 16), 4},
        {"sphere", MeshShapes::sphere({0, 0, 0}, 10, 16, 32), 0.02},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject serial, cores;
        loadShape(serial, c.shape);
        loadShape(cores, c.shape);
        const std::uint32_t before = serial.liveTriangleCount();
        // The switch is global, so it must be turned off again before the second object is
        // reduced, or both runs would take the serial path.
        Parallel::forceSerial(true);
        serial.reduceBelowError(c.bound, nullptr, 0);
        Parallel::forceSerial(false);
        cores.reduceBelowError(c.bound, nullptr, 0);
        // More than a quarter of the triangles must go, so that the equality below is not between
        // two nearly untouched meshes.
        EXPECT_LT(serial.liveTriangleCount(), before * 3 / 4);
        EXPECT_EQ(cores.liveTriangleCount(), serial.liveTriangleCount());
        // Slots and edges are compared before the rebuild, while deleted records still count, so a
        // difference in how many records each path created shows here.
        EXPECT_EQ(cores.triangleCount(), serial.triangleCount());
        EXPECT_EQ(cores.edgeCount(), serial.edgeCount());
        EXPECT_TRUE(liveCorners(cores) == liveCorners(serial));
        for (StlObject *o : {&serial, &cores}) {
            o->rebuildFromLiveTriangles();
            o->buildEdges(false);
            expectTidyAfterReduction(*o);
        }
        EXPECT_TRUE(liveCorners(cores) == liveCorners(serial));
    }
}

// A removal's wave is one past the latest wave of an earlier removal whose neighbourhood
// (vertex and ring) shares a vertex with its own; the neighbourhoods are claimed until
// the schedule is cleared, and an open fan is refused.
TEST(RemovalScheduleTest, WavesFollowSharedNeighboursAndClaimsAreGivenBack)
{
    StlObject o;
    loadShape(o, MeshShapes::grid(7));
    auto candidateAt = [&](double x, double y) {
        StlVertex *v = vertexAt(o, {x, y, 0});
        return ReductionCandidate{v, ReductionCandidate::Interior, static_cast<std::uint32_t>(v->index()), 0};
    };
    RemovalSchedule schedule;
    const ReductionCandidate a = candidateAt(2, 2), b = candidateAt(4, 2), c = candidateAt(2, 5);
    ASSERT_TRUE(schedule.add(a));
    EXPECT_TRUE(RemovalSchedule::isClaimed(*vertexAt(o, {3, 3, 0})));
    // (4, 2) is two steps from a, outside its ring, so it can still be scheduled although the two
    // rings meet at (3, 2).
    EXPECT_FALSE(RemovalSchedule::isClaimed(*vertexAt(o, {4, 2, 0})));
    ASSERT_TRUE(schedule.add(b)); // shares (3, 2) with a's ring
    ASSERT_TRUE(schedule.add(c)); // three steps from a
    EXPECT_FALSE(schedule.add(candidateAt(0, 3)));
    EXPECT_FALSE(schedule.add(candidateAt(7, 7)));
    ASSERT_EQ(schedule.size(), 3u);

    std::vector<std::uint32_t> order;
    std::vector<std::size_t> starts;
    schedule.byWave(order, starts);
    // Entries are numbered in the order they were added and grouped by wave; wave w covers
    // order[starts[w]] up to, but not including, order[starts[w + 1]]. Here a and c (0 and 2)
    // share the first wave and b (1) waits for the second, so the starts are 0, 2 and the end 3.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 2, 1}));
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 2, 3}));

    schedule.clear();
    EXPECT_TRUE(schedule.empty());
    for (const StlVertex *v : o.vertices())
        EXPECT_FALSE(RemovalSchedule::isClaimed(*v));
    EXPECT_EQ(checkMeshConsistency(o), "");
}

// Rings kept where the candidates are costed, the poles' fans of ten too large to keep and
// some not wanted, give the waves and claims that rings read on the spot give.
TEST(RemovalScheduleTest, KeptRingsScheduleAsRingsReadOnTheSpot)
{
    StlObject o;
    loadShape(o, MeshShapes::sphere({}, 1, 6, 10));
    std::vector<ReductionCandidate> candidates;
    for (StlVertex *v : o.vertices())
        candidates.push_back({v, ReductionCandidate::Interior, static_cast<std::uint32_t>(v->index()), 0});
    // Every third vertex first, so that later ones meet claimed neighbours.
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const ReductionCandidate &c) { return c.number % 3 == 0; });

    const auto schedule = [&](bool keep, std::vector<int> &claims) {
        RemovalSchedule s;
        if (keep) {
            s.keepRings(o.vertices().size());
            // Some candidates are passed as not wanted yet are still offered to the schedule
            // below, so it has to read their rings itself.
            for (const ReductionCandidate &c : candidates)
                s.readRing(c, c.number % 4 != 1);
        }
        for (const ReductionCandidate &c : candidates)
            if (!RemovalSchedule::isClaimed(*c.vertex))
                s.add(c);
        for (const StlVertex *v : o.vertices())
            claims.push_back(v->removalWave());
        std::vector<std::uint32_t> order;
        std::vector<std::size_t> starts;
        s.byWave(order, starts);
        s.clear();
        return std::make_pair(order, starts);
    };
    std::vector<int> onTheSpot, kept;
    const auto expected = schedule(false, onTheSpot);
    EXPECT_EQ(schedule(true, kept), expected);
    EXPECT_EQ(kept, onTheSpot);
    // The starts hold one entry more than there are waves, so this asks for at least two waves;
    // with a single one the comparison would say little about the order.
    EXPECT_GT(expected.second.size(), 2u);
    // The poles were scheduled from rings read on the spot.
    for (const StlVertex *v : o.vertices())
        EXPECT_TRUE(v->triangleCount() != 10 || kept[std::size_t(v->index())] != 0);
}

TEST(ReduceForShrinkWrapTest, CleansUpRebuildsAndEndsPastItsShare)
{
    StlObject o;
    MeshShape shape = MeshShapes::grid(6);
    // A shell of two triangles far off: it has fewer than four and leaves the shell list.
    MeshShape speck;
    speck.positions = {{20, 20, 0}, {21, 20, 0}, {21, 21, 0}, {20, 21, 0}};
    speck.faces = {{0, 1, 2}, {0, 2, 3}};
    MeshShapes::append(shape, speck);
    loadShape(o, shape);
    ASSERT_EQ(o.shells().size(), 2u);
    // Switched on to show that the clean-up does not stay in marked-only mode: nothing is marked,
    // and the mode is off afterwards.
    o.setMarkReducedTriangles(true);
    ProgressRecorder recorder;
    int progress = 0;
    o.reduceForShrinkWrap(&progress, 100);
    EXPECT_FALSE(o.markReducedTriangles());
    EXPECT_GE(progress, 95);
    // The rebuild's load reports on tasks of its own in between.
    std::vector<int> ownReports;
    for (const ProgressRecorder::Report &r : recorder.reports)
        if (r.task == 48u)
            ownReports.push_back(r.value);
    ASSERT_FALSE(ownReports.empty());
    EXPECT_TRUE(std::is_sorted(ownReports.begin(), ownReports.end()));
    // The caller's counter and the last own report must agree, so a later stage can carry on from
    // the counter without the shown progress jumping back.
    EXPECT_EQ(ownReports.back(), progress);
    EXPECT_LT(o.liveTriangleCount(), 72u + 2u);
    EXPECT_EQ(o.triangleCount(), o.liveTriangleCount());
    EXPECT_GT(o.edgeCount(), 0u);
    expectTidyAfterReduction(o);
}

TEST(DropDeletedTrianglesTest, KeepsTheOrderAndCountsOfTheRest)
{
    StlObject o;
    loadShape(o, MeshShapes::grid(2));
    StlShell *shell = o.shells().front();
    // A copy, because dropping triangles changes the shell's own list and the expected order is
    // built from the old one.
    std::vector<StlTriangle *> before = shell->triangles();
    ASSERT_EQ(before.size(), 8u);
    before[1]->setMarked(true);
    before[4]->setMarked(true);
    // The shell's count is set by hand to agree with the two marks. One marked and one unmarked
    // triangle are then retired, so it has to fall from 2 to 1 and not by the number dropped.
    shell->setMarkedCount(2);
    o.retireTriangle(before[1]);
    o.retireTriangle(before[6]);
    EXPECT_EQ(shell->dropDeletedTriangles(), 6u);
    const std::vector<StlTriangle *> expected = {before[0], before[2], before[3], before[4], before[5], before[7]};
    EXPECT_EQ(shell->triangles(), expected);
    EXPECT_EQ(shell->triangleCount(), 6u);
    EXPECT_EQ(shell->markedCount(), 1);
}

// --- the loop filler -------------------------------------------------------------------

TEST(FillLoopQueueTest, EndsWithAnEmptyQueueOnAwkwardLoops)
{
    struct Case
    {
        const char *name;
        std::vector<Point3d> points;
    };
    const std::vector<Case> cases = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"all on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {"a vertex twice", {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}}},
        {"wound backwards", {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject o;
        std::vector<StlVertex *> vertices;
        std::map<std::pair<double, double>, StlVertex *> at;
        for (const Point3d &p : c.points) {
            // Points with the same x and y share one vertex, so the loop with (1, 1) listed twice
            // has six nodes on five vertices and touches itself there.
            StlVertex *&v = at[{p.x, p.y}];
            if (!v) {
                v = new StlVertex(p);
                o.setVertices({v});
            }
            vertices.push_back(v);
        }
        std::deque<HoleLoop *> loops;
        // The same loop is queued twice, so the second copy meets vertices that the first may
        // already have joined with triangles.
        for (int copies = 0; copies < 2; ++copies) {
            auto *loop = new HoleLoop(&o);
            loop->buildFromPoints(vertices);
            // All loops get the upward normal, whichever way they run. The square runs
            // counter-clockwise about it and the last case clockwise, so there the winding and the
            // normal disagree.
            loop->updateNodesWithNormal({0, 0, 1});
            loops.push_back(loop);
        }
        o.fillLoopQueue(loops);
        // What each loop is filled with is left open; the filler must finish, use up the queue and
        // leave a consistent mesh, even where the points span no area.
        EXPECT_TRUE(loops.empty());
        o.buildShells(false);
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}
