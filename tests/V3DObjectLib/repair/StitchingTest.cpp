/*
 * Tests how open borders are closed: stitching a seam, removing slivers and tiny triangles at the
 * border, applying recorded near pairs, and merging close border vertices. Much of it uses a
 * sphere cut along part of a meridian, where the gap is set against a tolerance to decide whether
 * the border should vanish. Border edges are collected before the passes that are handed some of
 * them, and collected again afterwards to judge the result. Where a snapshot store is passed in,
 * undo and redo must bring back the same counts and vertex positions.
 */
#include "MeshConsistency.h"
#include "MeshCopyStore.h"
#include "MeshOperationsFixtures.h"
#include "RepairFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace RepairFixtures;

namespace {

// A sphere of radius 10 opened along a meridian across circles 3 to 12: 18 border edges.
constexpr int FirstCircle = 3, LastCircle = 12, SeamEdges = 2 * (LastCircle - FirstCircle);
// Only the gap varies, so a case closes or stays open by its gap and tolerance alone.
MeshShape seam(double gap) { return MeshShapes::seamedSphere(10, 16, 24, FirstCircle, LastCircle, gap); }

// Measured on a sphere with the same subdivision, because a faceted sphere encloses less than the
// formula for a true one gives.
double intactVolume()
{
    auto o = imported(MeshShapes::sphere({}, 10, 16, 24));
    return enclosedVolume(*o);
}

// The shells are built anew before they are counted, so the count reflects the edges as they are
// now. The volume may differ by 0.01 percent, which allows for vertices moved in closing the seam;
// a triangle of this sphere accounts for about 0.14 percent on average, so a lost or reversed one
// would show.
void expectClosedSphere(StlObject &o)
{
    EXPECT_EQ(o.collectBorderEdges(), 0);
    o.buildShells(false);
    EXPECT_EQ(o.shells().size(), 1u);
    EXPECT_NEAR(enclosedVolume(o), intactVolume(), 1e-4 * intactVolume());
}

// Its near-pair list, to hand records to connectAdjacentPairs.
class PairObject : public TestObject
{
public:
    using StlObject::m_nearBadEdgeRecords;
};

} // namespace

TEST(StitchBadEdges, ClosesASeamWithinTheToleranceOnly)
{
    struct Case
    {
        const char *name;
        double gap;
        double tolerance;
        bool closes;
    };
    const Case cases[] = {
        {"0.002 with the default 0.005", 0.002, -1, true},
        {"0.004 with the default 0.005", 0.004, -1, true},
        // No near-bad-edge check ran: the default is still 0.005, not recomputed.
        {"0.006 with the default 0.005", 0.006, -1, false},
        {"0.006 with 0.01", 0.006, 0.01, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(seam(c.gap));
        ASSERT_EQ(o->collectBorderEdges(), SeamEdges);
        EXPECT_EQ(o->stitchBadEdges(c.tolerance, nullptr), 0);
        // Holds in the 0.01 case too: a tolerance passed in serves that call and does not replace
        // the stored one.
        EXPECT_DOUBLE_EQ(o->stitchTolerance(), 0.005);
        EXPECT_FALSE(o->isBadEdgesChecked());
        EXPECT_FALSE(o->isHolesChecked());
        if (c.closes) {
            expectClosedSphere(*o);
        } else {
            EXPECT_EQ(o->collectBorderEdges(), SeamEdges);
        }
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(StitchBadEdges, AClosedMeshIsLeftAloneAndNothingRecorded)
{
    auto o = imported(MeshShapes::sphere({}, 10, 8, 12));
    o->collectBorderEdges();
    // Set by hand to show that the pass leaves the flag alone when there is no border to stitch;
    // in the test above it ends up cleared.
    o->setBadEdgesChecked(true);
    const MeshFigures before = MeshFigures::of(*o);
    MeshCopyStore store(o.get());
    EXPECT_EQ(o->stitchBadEdges(-1, &store), 0);
    EXPECT_TRUE(o->isBadEdgesChecked());
    EXPECT_TRUE(store.triangleSnapshots.empty());
    EXPECT_TRUE(store.newTriangles.empty());
    EXPECT_TRUE(store.newEdges.empty());
    EXPECT_TRUE(MeshFigures::of(*o) == before);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

// The figures compare positions exactly, so the undo has to put back the old coordinates
// themselves, not merely reopen the seam. The redo is then held to the figures taken right after
// the stitch.
TEST(StitchBadEdges, AStitchRecordedInASnapshotIsUndoneToTheCountsAndRedone)
{
    auto o = imported(seam(0.002));
    const MeshFigures open = MeshFigures::of(*o);
    MeshCopyStore store(o.get());
    o->stitchBadEdges(-1, &store);
    ASSERT_EQ(o->collectBorderEdges(), 0);
    EXPECT_FALSE(store.triangleSnapshots.empty());
    const MeshFigures closed = MeshFigures::of(*o);

    store.undoRecordedPass();
    EXPECT_TRUE(MeshFigures::of(*o) == open);
    EXPECT_EQ(checkMeshConsistency(*o), "");
    store.redoRecordedPass();
    EXPECT_TRUE(MeshFigures::of(*o) == closed);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

TEST(StitchBadEdges, AT_JunctionIsSplitAndItsShellsJoinedAndTheUndoPartsThem)
{
    const MeshShape shape = tJunctionSquares();
    for (bool withSnapshot : {false, true}) {
        SCOPED_TRACE(withSnapshot ? "with a snapshot" : "without");
        auto o = imported(shape);
        const MeshFigures apart = MeshFigures::of(*o);
        // Four edges round the coarse square and eight round the finer one.
        ASSERT_EQ(apart.borderEdges, 12);
        ASSERT_EQ(apart.shells, 2u);
        MeshCopyStore store(o.get());
        o->stitchBadEdges(-1, withSnapshot ? &store : nullptr);
        // The outline of the two: the shared side is gone.
        EXPECT_EQ(o->collectBorderEdges(), 9);
        // No shells are rebuilt in between, so the stitch itself must have joined the two.
        EXPECT_EQ(o->shells().size(), 1u);
        EXPECT_EQ(checkMeshConsistency(*o), "");
        if (!withSnapshot)
            continue;
        EXPECT_EQ(store.repairWalks.size(), 1u);
        store.undoRecordedPass();
        EXPECT_TRUE(MeshFigures::of(*o) == apart);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(RemoveBorderSlivers, AnApexWithinAFiftiethOfTheToleranceGoes)
{
    constexpr double Tolerance = 0.06;
    struct Case
    {
        const char *name;
        double apexShare;
        std::uint32_t live;
    };
    // A fiftieth of 0.06 is 0.0012. The apex stands at 0.001 in the first case and at 0.0015 in
    // the second. The base is 1 long, far over the tolerance, so its length gives no reason to
    // collapse it.
    const Case cases[] = {{"a sixtieth: removed", 1.0 / 60, 0}, {"a fortieth: kept", 1.0 / 40, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(MeshShape{{{0, 0, 0}, {1, 0, 0}, {0.5, c.apexShare * Tolerance, 0}}, {{0, 1, 2}}});
        o->collectBorderEdges();
        StlEdge *base = nullptr;
        // The base is the one edge that does not touch the apex, so both its ends have y exactly
        // 0.
        for (StlEdge *e : o->borderEdges())
            if (e->vertex(0)->y == 0 && e->vertex(1)->y == 0)
                base = e;
        ASSERT_NE(base, nullptr);
        o->removeBorderSlivers(Tolerance, {base});
        EXPECT_EQ(o->liveTriangleCount(), c.live);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(RemoveBorderSlivers, AShortBorderEdgeBesideLongOnesCollapsesOntoItsFirstVertex)
{
    // The border edge from (0, 0) to (0.004, 0) is shorter than the tolerance, and its
    // triangle's other sides are some 1 long; the neighbour keeps the far end's place.
    auto o = imported(MeshShape{{{0, 0, 0}, {0.004, 0, 0}, {0.002, 1, 0}, {1, 0.5, 0}}, {{0, 1, 2}, {1, 3, 2}}});
    o->collectBorderEdges();
    StlEdge *shortEdge = nullptr;
    for (StlEdge *e : o->borderEdges())
        if (e->length() < 0.01)
            shortEdge = e;
    ASSERT_NE(shortEdge, nullptr);
    // Read before the call, since the edge may not outlive the collapse.
    StlVertex *kept = shortEdge->vertex(0);
    o->removeBorderSlivers(0.005, {shortEdge});
    EXPECT_EQ(o->liveTriangleCount(), 1u);
    std::uint32_t live = 0;
    // Deleted triangles are skipped because a vertex's list may still hold them. The one left is
    // the neighbour, which must hang on the kept vertex whichever end that was.
    for (std::uint32_t i = 0; i < kept->triangleCount(); ++i)
        live += kept->triangleAt(i)->isDeleted() ? 0 : 1;
    EXPECT_EQ(live, 1u);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

// The border edges are collected once, and the later calls must cope with what the earlier ones
// removed. Without the slivers, each half of the square has two border edges as well, so only its
// height over the diagonal keeps it from being taken.
TEST(RemoveTinyBorderTriangle, RemovesOneLowTriangleWithTwoBorderEdgesPerCall)
{
    // Two slivers hanging off a square: each has two border edges and a height of 0.01.
    auto o = imported(MeshShape{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, -0.01, 0}, {0.5, 1.01, 0}},
                                {{0, 1, 2}, {0, 2, 3}, {0, 4, 1}, {2, 5, 3}}});
    o->collectBorderEdges();
    EXPECT_TRUE(o->removeTinyBorderTriangle());
    EXPECT_EQ(o->liveTriangleCount(), 3u);
    EXPECT_TRUE(o->removeTinyBorderTriangle());
    EXPECT_EQ(o->liveTriangleCount(), 2u);
    // The square's halves are 0.7 high.
    EXPECT_FALSE(o->removeTinyBorderTriangle());
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

// A record names a vertex, then a target vertex or a target triangle, then its kind. Records are
// worked off in order, so an earlier merge can change what a later one refers to: a goes into b, c
// aimed at a must end in b, and the third record finds a with nothing left to move.
TEST(ConnectAdjacentPairs, PassesOverStaleRecordsAndFollowsMergedTargets)
{
    PairObject o;
    buildMesh(o,
              {{0, 0, 0}, {0.001, 0, 0}, {0, 0.001, 0},                // 0-2: a, b, c
               {1, 0, 0}, {0, 1, 0.0003}, {1, -1, 0}, {2, 0, 0},       // 3-6
               {-1, 1, 0}, {-1, 0, 0},                                 // 7-8
               {10, 10, 1}, {11, 10, 1}, {10, 11, 1},                  // 9-11: removed below
               {5, 5, 1e-7}, {6, 5, 3}, {5, 6, 3}, {5, 5, 0}, {6, 4, 0}, {4, 4, 0}},
              {{0, 3, 4}, {1, 5, 6}, {2, 7, 8}, {9, 10, 11}, {12, 13, 14}, {15, 16, 17}});
    StlVertex *const a = o.vertexAt(0), *const b = o.vertexAt(1), *const c = o.vertexAt(2);
    StlTriangle *const onB = o.triangleAt(1), *const removed = o.triangleAt(3), *const atCorner = o.triangleAt(5);
    // Removed before the pass runs, so the record that names it is stale from the start.
    o.removeTriangle(removed, true);
    o.m_nearBadEdgeRecords = {
        {a, b, nullptr, 0},
        {c, a, nullptr, 0},                      // a went into b: c follows it there
        {a, c, nullptr, 0},                      // a has no triangles left
        {o.vertexAt(4), nullptr, onB, 2},        // dropped onto z = 0
        {o.vertexAt(8), nullptr, removed, 2},    // onto a removed triangle: nothing
        {o.vertexAt(12), nullptr, atCorner, 2},  // lands on vertex 15: merged into it
        {o.vertexAt(3), nullptr, nullptr, 1},    // no such kind: logged
    };
    CapturedLog log;
    o.connectAdjacentPairs();

    // The list is emptied even of records that were passed over or only logged.
    EXPECT_TRUE(o.m_nearBadEdgeRecords.empty());
    // Its own triangle and those brought by a and c.
    EXPECT_EQ(b->triangleCount(), 3u);
    EXPECT_FALSE(a->hasLiveTriangle());
    EXPECT_FALSE(c->hasLiveTriangle());
    // The drop goes to the triangle's plane, not into its outline: (0, 1) lies well outside the
    // triangle at b.
    EXPECT_EQ(o.vertexAt(4)->position(), Point3d(0, 1, 0));
    // Following the removed triangle would have lifted this vertex to z = 1.
    EXPECT_EQ(o.vertexAt(8)->position(), Point3d(-1, 0, 0));
    EXPECT_FALSE(o.vertexAt(12)->hasLiveTriangle());
    // Its own triangle and the one that hung on vertex 12, whose drop from z = 1e-7 ended exactly
    // here.
    EXPECT_EQ(o.vertexAt(15)->triangleCount(), 2u);
    EXPECT_EQ(log.linesWith("StlObject::connectAdjacentPairs(): VERTEX_ADJACENT_EDGE"), 1);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(MergeCloseVertices, JoinsBorderVerticesCloserThanTheDistance)
{
    struct Case
    {
        const char *name;
        double gap;
        double distance;
        int borderEdges;
    };
    // The gap is fixed and the distance goes from above it to below it. Zero is a valid distance
    // that merges nothing here.
    const Case cases[] = {
        {"0.002 apart, 0.003", 0.002, 0.003, 0},
        {"0.002 apart, 0.001", 0.002, 0.001, SeamEdges},
        {"0.002 apart, 0", 0.002, 0, SeamEdges},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(seam(c.gap));
        o->collectBorderEdges();
        o->mergeCloseVertices(&c.distance);
        EXPECT_EQ(o->collectBorderEdges(), c.borderEdges);
        // No vertex may keep a flag after the pass, whether or not it merged anything.
        for (const StlVertex *v : o->vertices()) {
            EXPECT_EQ(v->flags(), 0);
        }
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}
