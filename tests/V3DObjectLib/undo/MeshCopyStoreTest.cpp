/*
 * Fills stores of saved mesh elements, changes the mesh and checks that undo and redo swap the two
 * states exactly. The snapshot tests follow one order: record the triangles around some vertices,
 * change the live mesh, then alternate undo and redo, because each pass leaves the state it
 * replaced in the store. Other tests fill the store's lists of new triangles, edges, shells,
 * removed shells or repair walks by hand, as these need no snapshots. States are compared as
 * whole-object values taken before and after, and checkMeshConsistency guards the links and counts
 * between elements.
 */
#include "HoleLoop.h"
#include "MeshCopyStore.h"
#include "MeshConsistency.h"
#include "MeshOperationsFixtures.h"
#include "MeshShapes.h"
#include "ParallelLoop.h"
#include "ShellEditFixtures.h"
#include "StlShell.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a restore must bring back of a triangle, its edges and its corners.
struct ElementState
{
    // Indexed like the object's own array, deleted triangles included, so a deletion shows as a
    // changed flag word and not as a shorter list.
    std::vector<std::uint32_t> triangleFlags;
    std::vector<int> edgeKinds;
    std::vector<Point3d> positions;

    // Reads the whole object and not only what a store saved, so a restore that disturbs an
    // element outside the recording is noticed too.
    static ElementState of(const StlObject &o)
    {
        ElementState s;
        for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
            s.triangleFlags.push_back(o.triangleAt(i)->flags());
        for (std::uint32_t i = 0; i < o.edgeCount(); ++i)
            s.edgeKinds.push_back(static_cast<int>(o.edgeArray()[i]->kind()));
        for (const StlVertex *v : o.vertices())
            s.positions.push_back(v->position());
        return s;
    }

    // Lists of different length are unequal, so a triangle or edge added in between already breaks
    // equality; the test that adds a patch drops its entry before comparing.
    bool operator==(const ElementState &o) const
    {
        return triangleFlags == o.triangleFlags && edgeKinds == o.edgeKinds && positions == o.positions;
    }
};

// Saves the triangles around the vertices, as a repair does before it changes them.
void recordAround(MeshCopyStore &store, StlObject &o, const std::vector<int> &vertices)
{
    // Both counts must be read before the pass adds anything: elements at these indices and above
    // are later taken as the pass's new ones.
    store.triangleCountBefore = static_cast<std::int32_t>(o.triangleCount());
    store.edgeCountBefore = static_cast<std::int32_t>(o.edgeCount());
    // One scope spans the whole loop. Triangles touching two of the listed vertices are met twice,
    // and the mark left by the first meeting keeps the second from saving them again.
    MeshCopyStore::PassScope scope;
    for (int v : vertices)
        o.vertexAt(static_cast<std::uint32_t>(v))->saveTrianglesTo(store);
    // Returns the saved triangles to pass state 0, so that the change and later passes do not take
    // them for busy ones.
    store.clearSavedMarks();
}

// The change of a pass: the first corner of the first saved triangle moves, a spoke edge
// turns Crease and every saved triangle is marked inverted.
void changeSaved(MeshCopyStore &store)
{
    // Needs at least one saved triangle, as front() on an empty list is undefined.
    TriangleSnapshot &first = store.triangleSnapshots.front();
    first.live->vertex(0)->translate({0, 0, 0.5});
    first.live->edge(0)->setKind(EdgeKind::Crease);
    for (TriangleSnapshot &s : store.triangleSnapshots)
        s.live->setInverted(true);
}

// Each restore exchanges a live triangle with its copy, so calling this once undoes a change and
// calling it again redoes it. clear() waits until after the loop because neighbouring triangles
// share edge and corner snapshots, and the whole loop counts as one pass.
void restoreAll(MeshCopyStore &store)
{
    for (TriangleSnapshot &s : store.triangleSnapshots)
        s.restore(true);
    MeshCopyStore::clear();
}

} // namespace

// Checks that triangles share the snapshots of their common edges and corners, and that exchanging
// triangle by triangle still swaps each shared element just once.
TEST(MeshCopyStore, ASharedEdgeIsSavedAndExchangedOnce)
{
    TestObject o;
    buildGrid(o, 2);
    MeshCopyStore store(&o);
    // Vertex 4 is the middle one of the 3 x 3 vertices of a grid of two cells a side.
    recordAround(store, o, {4});
    // The six triangles around the centre, their 12 edges and 7 corners, each saved once.
    ASSERT_EQ(store.triangleSnapshots.size(), 6u);
    // The six triangles have 18 edge slots: each of the 6 spokes fills two and each of the 6 rim
    // edges one, which leaves 12 edges. The corners are the centre and 6 ring vertices.
    EXPECT_EQ(store.edgeSnapshots.size(), 12u);
    EXPECT_EQ(store.vertexSnapshots.size(), 7u);
    std::set<const EdgeSnapshot *> shared;
    for (const TriangleSnapshot &s : store.triangleSnapshots)
        for (int slot = 0; slot < 3; ++slot) {
            ASSERT_NE(s.edges[slot], nullptr);
            EXPECT_EQ(s.edges[slot]->live, s.live->edge(slot));
            EXPECT_EQ(s.vertices[slot]->live, s.live->vertex(slot));
            // Collects snapshot addresses: 18 slots must shrink to 12 different pointers, which
            // fails if two triangles hold separate copies of one spoke.
            shared.insert(s.edges[slot]);
            EXPECT_EQ(s.live->passState(), 0);
            EXPECT_EQ(s.saved.passState(), 0);
        }
    EXPECT_EQ(shared.size(), 12u);

    const ElementState before = ElementState::of(o);
    changeSaved(store);
    const ElementState after = ElementState::of(o);
    // Without a visible change the comparisons below would pass even if restoring did nothing.
    ASSERT_FALSE(after == before);
    // An edge or vertex exchanged twice in one pass would come out changed again.
    restoreAll(store);
    EXPECT_TRUE(ElementState::of(o) == before);
    EXPECT_EQ(checkMeshConsistency(o), "");
    // The copies now hold the change: a second pass brings it back.
    restoreAll(store);
    EXPECT_TRUE(ElementState::of(o) == after);
    restoreAll(store);
    EXPECT_TRUE(ElementState::of(o) == before);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

// Saving takes only live triangles in pass state 0; those in state 1 or 2 and the deleted ones are
// passed over.
TEST(MeshCopyStore, SavingSkipsSavedBusyAndDeletedTriangles)
{
    TestObject o;
    buildGrid(o, 2);
    StlVertex *centre = o.vertexAt(4);
    // The grid's triangles around the centre: 0 and 1 of cell 0, 3 of cell 1, 4 and 5 of
    // cell 2 (as the grid lists them), and 6 of cell 3.
    StlTriangle *busy = centre->triangleAt(0);
    StlTriangle *deleted = centre->triangleAt(1);
    // State 2 differs from the 1 that saving sets, so the check further down can tell whether
    // saving overwrote it.
    busy->setPassState(2);
    o.removeTriangle(deleted, false);
    MeshCopyStore store(&o);
    MeshCopyStore::PassScope scope;
    // Six triangles less the busy and the deleted one leave 4.
    EXPECT_EQ(centre->saveTrianglesTo(store), 4u);
    EXPECT_EQ(centre->saveTrianglesTo(store), 0u); // state 1: saved already
    for (const TriangleSnapshot &s : store.triangleSnapshots) {
        EXPECT_NE(s.live, busy);
        EXPECT_NE(s.live, deleted);
        EXPECT_EQ(s.live->passState(), 1);
    }
    EXPECT_EQ(busy->passState(), 2);
    store.clearSavedMarks();
    // This state was set by hand and not by the store, so it is also reset by hand before the
    // consistency check.
    busy->setPassState(0);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

// A restored deletion has to put back more than the flag: the object's live count and the shell's
// triangle and mark counts change with it, in both directions.
TEST(MeshCopyStore, ADeletedTriangleComesBackWithItsCountsAndGoesAgain)
{
    TestObject o;
    buildFromCorners(o, cubeCorners());
    StlTriangle *victim = o.triangleAt(3);
    // Marked so that its removal lowers the shell's marked count as well as its triangle count.
    victim->setMarked(true);
    StlShell *shell = victim->shell();
    const std::uint32_t live = o.liveTriangleCount(), inShell = shell->triangleCount();
    const int marked = shell->markedCount();
    MeshCopyStore store(&o);
    // Recording around the first corner saves the victim together with its neighbours at that
    // corner, the one the pass then moves.
    recordAround(store, o, {victim->vertex(0)->index()});
    const Point3d corner = victim->vertex(0)->position();
    // The pass: the triangle goes and its first corner moves.
    o.removeTriangle(victim, true);
    // A deleted triangle still reaches its corners, so position and deletion must both be restored
    // from the same recording.
    victim->vertex(0)->translate({0.25, 0, 0});

    const auto expectBefore = [&] {
        EXPECT_FALSE(victim->isDeleted());
        EXPECT_EQ(victim->shell(), shell);
        EXPECT_EQ(o.liveTriangleCount(), live);
        EXPECT_EQ(shell->triangleCount(), inShell);
        EXPECT_EQ(shell->markedCount(), marked);
        EXPECT_EQ(victim->vertex(0)->position(), corner);
        EXPECT_EQ(checkMeshConsistency(o), "");
    };
    const auto expectAfter = [&] {
        EXPECT_TRUE(victim->isDeleted());
        EXPECT_EQ(o.liveTriangleCount(), live - 1);
        EXPECT_EQ(shell->triangleCount(), inShell - 1);
        EXPECT_EQ(shell->markedCount(), marked - 1);
        EXPECT_EQ(victim->vertex(0)->position(), corner + Point3d(0.25, 0, 0));
        EXPECT_EQ(checkMeshConsistency(o), "");
    };
    {
        SCOPED_TRACE("undo");
        store.undoRecordedPass();
        expectBefore();
        // The undo drops the bad-edge result, since it was found on a mesh that has now changed.
        EXPECT_FALSE(o.isBadEdgesChecked());
    }
    {
        SCOPED_TRACE("redo");
        store.redoRecordedPass();
        expectAfter();
    }
    {
        SCOPED_TRACE("undo again");
        store.undoRecordedPass();
        expectBefore();
    }
}

// What the shells count, beside the elements: an undo must put the counts back too.
struct CountState
{
    std::uint32_t live;
    // One entry per shell in list order, so shells that come back in another order also make the
    // states differ.
    std::vector<std::uint32_t> shellTriangles;
    std::vector<int> shellMarks;

    static CountState of(const StlObject &o)
    {
        CountState s{o.liveTriangleCount(), {}, {}};
        for (const StlShell *shell : o.shells()) {
            s.shellTriangles.push_back(shell->triangleCount());
            s.shellMarks.push_back(shell->markedCount());
        }
        return s;
    }

    bool operator==(const CountState &o) const
    {
        return live == o.live && shellTriangles == o.shellTriangles && shellMarks == o.shellMarks;
    }
};

// A store that one recording filled is exchanged on the cores when it is large: on a
// sphere with some triangles marked, the triangles around every third vertex are saved,
// then the pass deletes some of them and moves corners. Undo, redo and undo again must
// give what they give on one thread, the deleted triangles with their marks counted back
// in and out.
TEST(MeshCopyStore, LargeStoresRestoreOnTheCoresAsOnOneThread)
{
    // Both runs must meet the same expectations, which ties the result on the cores to the one on
    // a single thread.
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "one thread" : "on the cores");
        TestObject o;
        MeshShapes::addShape(o, MeshShapes::sphere({0, 0, 0}, 10, 60, 120));
        connectEdges(o);
        o.buildShells(false);
        for (std::uint32_t i = 0; i < o.triangleCount(); i += 7)
            o.triangleAt(i)->setMarked(true);
        // The fans around these vertices can overlap, so the recording also has to keep triangles
        // shared by two fans from being saved twice.
        std::vector<int> around;
        for (int v = 0; v < static_cast<int>(o.vertexCount()); v += 3)
            around.push_back(v);
        MeshCopyStore store(&o);
        recordAround(store, o, around);
        // Guards the size of the sample: a small store could be restored without the cores, and
        // the first run would then show nothing about them.
        ASSERT_GT(store.triangleSnapshots.size(), 4000u);
        const ElementState before = ElementState::of(o);
        const CountState countsBefore = CountState::of(o);
        // Counts snapshots so that the two changes fall on different but overlapping sets: number
        // 13 is only deleted, number 5 only moves a corner, and numbers 0 and 65 do both. A corner
        // shared by several chosen triangles moves several times.
        std::size_t n = 0;
        for (TriangleSnapshot &s : store.triangleSnapshots) {
            if (n % 13 == 0)
                o.removeTriangle(s.live, true);
            if (n % 5 == 0)
                s.live->vertex(0)->translate({0, 0, 0.01});
            ++n;
        }
        const ElementState after = ElementState::of(o);
        const CountState countsAfter = CountState::of(o);
        ASSERT_FALSE(countsAfter == countsBefore);

        // The setting outlives this test's objects, so the results are kept in variables and
        // checked only after it is switched back; a failed assertion in between would return early
        // and leave it on.
        Parallel::forceSerial(serial);
        store.undoRecordedPass();
        const bool undone = ElementState::of(o) == before && CountState::of(o) == countsBefore;
        const std::string undoneCheck = checkMeshConsistency(o);
        store.redoRecordedPass();
        const bool redone = ElementState::of(o) == after && CountState::of(o) == countsAfter;
        const std::string redoneCheck = checkMeshConsistency(o);
        store.undoRecordedPass();
        Parallel::forceSerial(false);
        EXPECT_TRUE(undone);
        EXPECT_EQ(undoneCheck, "");
        EXPECT_TRUE(redone);
        EXPECT_EQ(redoneCheck, "");
        EXPECT_TRUE(ElementState::of(o) == before && CountState::of(o) == countsBefore);
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

// Elements made by a pass have no earlier state to exchange, so undo takes them out and redo puts
// the same objects back. Triangles stay in the array as deleted, while edges really leave theirs.
TEST(MeshCopyStore, NewTrianglesAndEdgesLeaveOnUndoAndComeBackOnRedo)
{
    // The cube without its first triangle: a hole of three border edges.
    std::vector<Corners> corners = cubeCorners();
    // Kept in its original corner order, so the patch gets the winding of the triangle it
    // replaces.
    const Corners hole = corners.front();
    corners.erase(corners.begin());
    TestObject o;
    buildFromCorners(o, corners);
    StlVertex *a = vertexNear(o, hole[0]), *b = vertexNear(o, hole[1]), *c = vertexNear(o, hole[2]);
    ASSERT_TRUE(a && b && c);
    MeshCopyStore store(&o);
    // Recorded around all three corners because filling the hole changes the kind of its border
    // edges, which belong to the neighbouring triangles.
    recordAround(store, o, {a->index(), b->index(), c->index()});
    const ElementState before = ElementState::of(o);
    const std::uint32_t live = o.liveTriangleCount();
    // The pass closes the hole and leaves an edge of its own beside it.
    std::vector<StlTriangle *> made;
    StlTriangle *patch = o.addTriangleWithResult(a, b, c, &made, nullptr, nullptr);
    ASSERT_NE(patch, nullptr);
    auto *extra = new StlEdge(a, c);
    extra->setKind(EdgeKind::Retired);
    o.addEdge(extra);
    // Walks from the newest triangle down to the first new index. With 11 triangles before and 12
    // now, the test 12 > 11 passes and the body sees index 11; then 11 > 11 ends the loop.
    for (std::uint32_t i = o.triangleCount(); i-- > static_cast<std::uint32_t>(store.triangleCountBefore);)
        if (!o.triangleAt(i)->isDeleted())
            store.newTriangles.push_back(o.triangleAt(i));
    for (std::uint32_t i = o.edgeCount(); i-- > static_cast<std::uint32_t>(store.edgeCountBefore);)
        store.newEdges.push_back(o.edgeArray()[i]);
    ASSERT_EQ(store.newTriangles.size(), 1u);
    // Only the extra edge is new: the patch takes over the three border edges of the hole.
    ASSERT_EQ(store.newEdges.size(), 1u);
    ASSERT_EQ(checkMeshConsistency(o), "");

    store.undoRecordedPass();
    EXPECT_TRUE(patch->isDeleted());
    EXPECT_EQ(o.edgeCount(), static_cast<std::uint32_t>(store.edgeCountBefore));
    EXPECT_EQ(o.liveTriangleCount(), live);
    ElementState now = ElementState::of(o);
    now.triangleFlags.pop_back(); // the patch stays in the array, deleted
    EXPECT_TRUE(now == before);   // the hole's edges are Border again
    EXPECT_EQ(checkMeshConsistency(o), "");

    store.redoRecordedPass();
    EXPECT_FALSE(patch->isDeleted());
    // The same edge object returns to the end of the array, not a copy of it.
    EXPECT_EQ(o.edgeArray()[o.edgeCount() - 1], extra);
    EXPECT_EQ(o.liveTriangleCount(), live + 1);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_NE(patch->edge(slot)->kind(), EdgeKind::Border);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

// With nothing recorded, undo and redo must leave all elements alone and still invalidate what was
// derived from them.
TEST(MeshCopyStore, AnEmptyStoreOnlyMarksTheShellsStale)
{
    TestObject o;
    buildFromCorners(o, cubeCorners());
    const ElementState before = ElementState::of(o);
    MeshCopyStore store(&o);
    for (const char *step : {"undo", "redo"}) {
        SCOPED_TRACE(step);
        // Set anew for each step, so the cleared flag below is the work of that step and not of
        // the one before.
        o.setBadEdgesChecked(true);
        if (std::string(step) == "undo")
            store.undoRecordedPass();
        else
            store.redoRecordedPass();
        EXPECT_FALSE(o.isBadEdgesChecked());
        EXPECT_TRUE(o.shells().front()->isDirty());
        EXPECT_TRUE(ElementState::of(o) == before);
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

// A stitch that moved triangles from one shell to another is stored as a pair of shells, with no
// snapshots: undo splits them along the joint again and redo merges them.
TEST(MeshCopyStore, RepairWalksAreUndoneAndRedone)
{
    TestObject o;
    // Two triangles on one edge, each in a shell of its own, as a stitch finds them.
    o.setVertices({new StlVertex(0, 0, 0), new StlVertex(1, 0, 0), new StlVertex(0, 1, 0), new StlVertex(1, 1, 0)});
    StlShell *absorbing = addShell(o);
    StlShell *absorbed = addShell(o);
    StlTriangle *q = addTriangle(o, absorbing, 0, 1, 2);
    // Runs along the shared edge from 2 to 1 while the first triangle runs from 1 to 2, so the two
    // are wound consistently.
    StlTriangle *s = addTriangle(o, absorbed, 1, 3, 2);
    connectEdges(o);
    ASSERT_EQ(checkMeshConsistency(o), "");
    StlEdge *joint = findEdge(o, 1, 2);
    ASSERT_EQ(absorbing->mergeAcrossEdge(absorbed, joint, q, s), 1);
    o.removeShell(absorbed);
    MeshCopyStore store(&o);
    // The shell that lost its triangles comes first, the one that took them second. The store
    // keeps using the removed shell, so it must stay alive although the object no longer lists it.
    store.repairWalks.push_back({absorbed, absorbing});
    ASSERT_EQ(checkMeshConsistency(o), "");

    store.undoRecordedPass();
    ASSERT_EQ(o.shells().size(), 2u);
    EXPECT_EQ(s->shell(), absorbed);
    EXPECT_EQ(absorbing->triangleCount(), 1u);
    EXPECT_EQ(absorbed->triangleCount(), 1u);
    EXPECT_EQ(checkMeshConsistency(o), "");

    store.redoRecordedPass();
    ASSERT_EQ(o.shells().size(), 1u);
    EXPECT_EQ(s->shell(), absorbing);
    EXPECT_EQ(absorbing->triangleCount(), 2u);
    EXPECT_EQ(checkMeshConsistency(o), "");
    delete absorbed; // out of the list, so the object no longer owns it
}

// Undoing a fill must take away the shell it created along with its triangle, and redo must list
// both again.
TEST(MeshCopyStore, AFillOfANewShellIsUndoneAndRedone)
{
    TestObject o;
    buildFromCorners(o, cubeCorners());
    const std::uint32_t live = o.liveTriangleCount();
    const std::size_t shells = o.shells().size();
    // A free triangle away from the cube gets a shell of its own.
    StlVertex *a = new StlVertex(5, 0, 0), *b = new StlVertex(6, 0, 0), *c = new StlVertex(5, 1, 0);
    o.setVertices({a, b, c});
    MeshCopyStore store(&o);
    std::vector<StlTriangle *> made;
    std::vector<StlShell *> newShells, removedShells;
    ASSERT_NE(o.addTriangleWithResult(a, b, c, &made, &newShells, &removedShells), nullptr);
    // The fill reports what it made through its output lists, and these alone are what the store
    // gets for undoing it.
    store.newTriangles.assign(made.begin(), made.end());
    store.newShells.assign(newShells.begin(), newShells.end());
    ASSERT_EQ(store.newShells.size(), 1u);
    ASSERT_EQ(o.shells().size(), shells + 1);

    store.undoFill();
    EXPECT_TRUE(made.front()->isDeleted());
    EXPECT_EQ(o.shells().size(), shells);
    EXPECT_EQ(o.liveTriangleCount(), live);
    EXPECT_EQ(checkMeshConsistency(o), "");

    store.redoFill();
    EXPECT_FALSE(made.front()->isDeleted());
    EXPECT_EQ(o.shells().size(), shells + 1);
    EXPECT_EQ(o.liveTriangleCount(), live + 1);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

// Undoing or redoing a fill searches the holes anew, unlike the undo of a recorded pass, which
// only drops the earlier result.
TEST(MeshCopyStore, UndoingAndRedoingAHoleFillFindsTheHolesAgain)
{
    TestObject o;
    std::vector<Corners> holed = cubeCorners();
    holed.erase(holed.begin()); // a triangular hole in the bottom
    buildFromCorners(o, holed);
    ASSERT_EQ(o.checkBadContours(), 1);
    std::vector<StlVertex *> ring;
    o.holes().front()->collectPoints(ring);
    ASSERT_EQ(ring.size(), 3u);
    MeshCopyStore store(&o);
    std::vector<StlTriangle *> made;
    std::vector<StlShell *> newShells, removedShells;
    ASSERT_NE(o.addTriangleWithResult(ring[0], ring[1], ring[2], &made, &newShells, &removedShells), nullptr);
    store.newTriangles.assign(made.begin(), made.end());
    // Brings the hole list up to date for the filled mesh, so the one hole expected after the undo
    // cannot be left over from before the fill.
    ASSERT_EQ(o.checkBadContours(), 0);

    store.undoFill();
    EXPECT_EQ(o.holeCount(), 1);
    EXPECT_EQ(o.validHoleCount(), 1);
    EXPECT_EQ(o.badEdgeCount(), 3);
    EXPECT_TRUE(o.isHolesChecked());
    EXPECT_EQ(checkMeshConsistency(o), "");

    store.redoFill();
    EXPECT_EQ(o.holeCount(), 0);
    EXPECT_EQ(o.badEdgeCount(), 0);
    EXPECT_TRUE(o.isHolesChecked());
    EXPECT_EQ(checkMeshConsistency(o), "");
}

// The store holds just the removed shell, which still knows its triangles; undo revives them with
// it and redo deletes them again.
TEST(MeshCopyStore, RemovedShellsComeBackAndGoAgain)
{
    TestObject o;
    buildFromCorners(o, join(cubeCorners(), cubeCorners({3, 0, 0})));
    ASSERT_EQ(o.shells().size(), 2u);
    const std::uint32_t live = o.liveTriangleCount();
    StlShell *second = o.shells()[1];
    // The triangles go before the shell leaves the list, and the object's live count falls by the
    // cube's 12.
    second->removeTriangles(true);
    o.removeShell(second);
    MeshCopyStore store(&o);
    store.removedShells.push_back(second);
    ASSERT_EQ(o.liveTriangleCount(), live - 12);

    store.undoShellRemovals();
    EXPECT_EQ(o.shells().size(), 2u);
    EXPECT_EQ(o.liveTriangleCount(), live);
    EXPECT_EQ(checkMeshConsistency(o), "");

    store.redoShellRemovals();
    EXPECT_EQ(o.shells().size(), 1u);
    EXPECT_EQ(o.liveTriangleCount(), live - 12);
    EXPECT_EQ(checkMeshConsistency(o), "");
    // The last step was a redo, so the shell is outside the object's list and the test has to free
    // it.
    delete second;
}

// The registry that finds an edge's existing snapshot is shared by the stores of a thread, so an
// entry left by one store must not be handed to another; that would leave the second store without
// a copy of its own.
TEST(MeshCopyStore, RegistriesNeverHandOneStoreAnothersSnapshots)
{
    TestObject o;
    buildGrid(o, 2);
    StlEdge *e = o.edgeArray()[0];
    struct Case
    {
        const char *name;
        // Leaves store a's registry entry for e behind, however its recording ends.
        void (*abandon)(MeshCopyStore &a, StlEdge *e);
    };
    const Case cases[] = {
        {"recording ended by an exception",
         [](MeshCopyStore &a, StlEdge *edge) {
             // The scope lives inside the try block, so it has already ended by unwinding when the
             // handler runs.
             try {
                 MeshCopyStore::PassScope scope;
                 a.recordEdge(edge);
                 throw std::runtime_error("pass failed");
             } catch (const std::runtime_error &) {
             }
         }},
        {"recording never cleared", [](MeshCopyStore &a, StlEdge *edge) { a.recordEdge(edge); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MeshCopyStore a(&o), b(&o);
        c.abandon(a, e);
        EdgeSnapshot *mine = b.recordEdge(e);
        ASSERT_EQ(b.edgeSnapshots.size(), 1u);
        EXPECT_EQ(mine, &b.edgeSnapshots.front());
        EXPECT_EQ(b.recordEdge(e), mine); // and within one recording, once
        // Empties the registry before the next case creates its own stores.
        MeshCopyStore::clear();
    }
    // Another thread records into a registry of its own.
    MeshCopyStore mainStore(&o), threadStore(&o);
    mainStore.recordEdge(e);
    std::thread worker([&] {
        // The second call must find the first one's entry, so the store ends with one snapshot
        // although the main thread holds an entry for the same edge.
        threadStore.recordEdge(e);
        threadStore.recordEdge(e);
        MeshCopyStore::clear();
    });
    worker.join();
    EXPECT_EQ(threadStore.edgeSnapshots.size(), 1u);
    // Getting the first snapshot back shows that the worker's clear() emptied only its own
    // registry.
    EXPECT_EQ(mainStore.recordEdge(e), &mainStore.edgeSnapshots.front());
    MeshCopyStore::clear();
}
