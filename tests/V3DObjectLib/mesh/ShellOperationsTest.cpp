/*
 * Tests the operations that edit one shell of a mesh: flipping triangles, moving them between
 * shells, merging, marking and deleting. A shell keeps its triangles in a main list and a list of
 * those wound against it, and each triangle also points to the shell it belongs to. Each test
 * builds a small mesh, runs an operation and compares the lists, their order and the counters with
 * what it expects. Lists and ownership can differ for a while, as deleted or moved triangles stay
 * listed until a later step drops them. Most tests end with a consistency check of the whole
 * object, which gives an empty string when it finds nothing wrong.
 */
#include "ShellEditFixtures.h"

#include "StlShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace {

// The unit cube as the import builds it: one closed outward shell.
void buildCubeShell(TestObject &o)
{
    buildCube(o);
    o.buildShells(false);
}

// Needs buildShells to have run: front() on an empty shell list is undefined.
StlShell &onlyShell(TestObject &o) { return *o.m_shells.front(); }

// The cube with every triangle wound inward.
void buildInwardCube(TestObject &o)
{
    // The winding is reversed before the shells are built. All triangles turn alike, so neighbours
    // still agree and form one class: the inverted list stays empty, and only mainMisoriented
    // tells that the shell is wrong.
    buildCube(o);
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
        o.triangleAt(i)->reverseWinding();
        o.triangleAt(i)->computeNormal();
    }
    o.buildShells(false);
}

} // namespace

TEST(ShellOrientationTest, FlipTriangleMovesOneTriangleAndFlipsItBack)
{
    TestObject o;
    buildCubeShell(o);
    StlShell &shell = onlyShell(o);
    StlTriangle *t = shell.triangles()[3];
    // Reversing the winding puts another vertex in second place, so this pointer shows whether the
    // triangle was really turned and later turned back.
    const StlVertex *second = t->vertex(1);

    shell.flipTriangle(t);
    EXPECT_EQ(shell.invertedTriangles(), StlShell::TriangleList{t});
    EXPECT_EQ(shell.triangles().size(), 11u);
    EXPECT_TRUE(t->isInverted());
    EXPECT_NE(t->vertex(1), second);
    EXPECT_EQ(shell.invertedCount(), 1u);
    EXPECT_TRUE(o.isModified());

    shell.flipTriangle(t);
    EXPECT_TRUE(shell.invertedTriangles().empty());
    // The triangle comes back at the end of the main list, not at its old index 3. Flipping twice
    // restores the winding but not the list order.
    EXPECT_EQ(shell.triangles().back(), t);
    EXPECT_EQ(t->vertex(1), second);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ShellOrientationTest, FlipTriangleOfAnotherShellChangesNothing)
{
    TestObject o, other;
    buildCubeShell(o);
    buildCubeShell(other);
    StlShell &shell = onlyShell(o);
    const StlShell::TriangleList before = shell.triangles();
    // This triangle belongs to the other object's shell. The call must leave both its winding and
    // the lists of the shell it was passed to as they were.
    StlTriangle *foreign = onlyShell(other).triangles()[0];
    const StlVertex *second = foreign->vertex(1);

    shell.flipTriangle(foreign);
    EXPECT_EQ(shell.triangles(), before);
    EXPECT_TRUE(shell.invertedTriangles().empty());
    EXPECT_EQ(foreign->vertex(1), second);
    EXPECT_FALSE(foreign->isInverted());
    EXPECT_TRUE(shell.isDirty());
    EXPECT_EQ(checkMeshConsistency(o), "");
    EXPECT_EQ(checkMeshConsistency(other), "");
}

TEST(ShellOrientationTest, FixOrientationOfAWhollyWrongShellWithEmptyInvertedList)
{
    TestObject o;
    buildInwardCube(o);
    StlShell &shell = onlyShell(o);
    ASSERT_TRUE(shell.mainMisoriented());
    ASSERT_TRUE(shell.invertedTriangles().empty());
    ASSERT_TRUE(shell.isWhollyMisoriented());

    std::deque<StlTriangle *> flipped;
    shell.fixOrientation(&flipped);
    EXPECT_FALSE(shell.mainMisoriented());
    // The main list itself is the wrong one here, so all 12 triangles are turned and recorded,
    // though none was listed as inverted.
    EXPECT_EQ(flipped.size(), 12u);
    EXPECT_EQ(shell.triangles().size(), 12u);
    EXPECT_EQ(shell.invertedCount(), 0u);
    // The result must survive a recount: the flag stays false, and the volume is positive, as it
    // is for a closed surface wound outward.
    shell.updateStatistics();
    EXPECT_FALSE(shell.mainMisoriented());
    EXPECT_GT(shell.volume(), 0);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ShellOrientationTest, FixOrientationJoinsTheFlippedListToTheRightOne)
{
    TestObject o;
    buildCubeShell(o);
    StlShell &shell = onlyShell(o);
    StlTriangle *t = shell.triangles()[5];
    shell.flipTriangle(t);

    std::deque<StlTriangle *> flipped;
    shell.fixOrientation(&flipped);
    // Only the triangle that was wound wrongly is turned and recorded; the 11 others keep their
    // winding, and both groups end up in the main list.
    EXPECT_EQ(flipped, std::deque<StlTriangle *>{t});
    EXPECT_TRUE(shell.invertedTriangles().empty());
    EXPECT_EQ(shell.triangles().size(), 12u);
    EXPECT_EQ(shell.invertedCount(), 0u);
    EXPECT_EQ(checkMeshConsistency(o), "");

    // Nothing wrong: nothing flipped.
    flipped.clear();
    shell.fixOrientation(&flipped);
    EXPECT_TRUE(flipped.empty());
}

TEST(ShellOrientationTest, RegroupByOrientationSwapsAWrongMainList)
{
    TestObject o;
    buildCube(o);
    // The flood starts at the one triangle wound the wrong way, so its class is the main one.
    o.triangleAt(0)->reverseWinding();
    o.triangleAt(0)->computeNormal();
    o.buildShells(false);
    StlShell &shell = onlyShell(o);
    // The main list holds the one wrong triangle and the inverted list the 11 right ones, so the
    // larger group is the one marked as inverted.
    ASSERT_EQ(shell.triangles().size(), 1u);
    ASSERT_TRUE(shell.mainMisoriented());
    StlTriangle *wrong = shell.triangles()[0];
    StlShell::TriangleList expectedMain = shell.invertedTriangles();
    // The regrouping hands the 11 triangles over last to first, so the expected main list is the
    // old inverted list reversed. It is copied before the call, which changes both lists.
    std::reverse(expectedMain.begin(), expectedMain.end());

    shell.regroupByOrientation();
    EXPECT_EQ(shell.triangles(), expectedMain);
    EXPECT_EQ(shell.invertedTriangles(), StlShell::TriangleList{wrong});
    EXPECT_FALSE(shell.mainMisoriented());
    EXPECT_EQ(shell.invertedCount(), 1u);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ShellOrientationTest, InvertMarkedMovesTheMarkedTrianglesInOrder)
{
    TestObject o;
    buildCubeShell(o);
    StlShell &shell = onlyShell(o);
    const StlShell::TriangleList before = shell.triangles();

    std::deque<StlTriangle *> flipped;
    // With nothing marked the call must neither move nor record a triangle.
    shell.invertMarked(&flipped);
    EXPECT_EQ(shell.triangles(), before);
    EXPECT_TRUE(flipped.empty());

    before[1]->setMarked(true);
    before[4]->setMarked(true);
    before[5]->setMarked(true);
    shell.invertMarked(&flipped);
    StlShell::TriangleList kept = before;
    // Indices 4 and 5 are erased before index 1; the other way round the later triangles would
    // have moved down by one. Nine of the 12 remain.
    kept.erase(kept.begin() + 4, kept.begin() + 6);
    kept.erase(kept.begin() + 1);
    EXPECT_EQ(shell.triangles(), kept);
    EXPECT_EQ(shell.invertedTriangles(), (StlShell::TriangleList{before[1], before[4], before[5]}));
    EXPECT_EQ(flipped, (std::deque<StlTriangle *>{before[1], before[4], before[5]}));
    // Inverting uses up the marks: the shell's counter and the triangles' own flags are both
    // cleared.
    EXPECT_EQ(shell.markedCount(), 0);
    EXPECT_TRUE(before[4]->isInverted());
    EXPECT_FALSE(before[4]->isMarked());
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ShellOrientationTest, FlipClassOfEmptiesOneList)
{
    TestObject o;
    buildCubeShell(o);
    StlShell &shell = onlyShell(o);
    StlTriangle *t = shell.triangles()[2];
    StlTriangle *u = shell.triangles()[7];
    shell.flipTriangle(t);
    shell.flipTriangle(u);

    std::deque<StlTriangle *> flipped;
    // The triangle only selects the list that holds it. Both t and u are in the inverted list, so
    // u is turned as well although it is not named.
    shell.flipClassOf(t, &flipped);
    EXPECT_TRUE(shell.invertedTriangles().empty());
    EXPECT_EQ(shell.triangles().size(), 12u);
    // Inserted at the front: the reverse of the list order.
    EXPECT_EQ(flipped, (std::deque<StlTriangle *>{u, t}));
    EXPECT_EQ(checkMeshConsistency(o), "");

    // One class only: the whole shell flips into the other list, nothing recorded.
    flipped.clear();
    shell.flipClassOf(t, &flipped);
    EXPECT_TRUE(shell.triangles().empty());
    EXPECT_EQ(shell.invertedTriangles().size(), 12u);
    EXPECT_TRUE(flipped.empty());
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ShellOrientationTest, InvertNormalsKeepsTheListsAndSwapsWhichIsWrong)
{
    TestObject o;
    buildCubeShell(o);
    StlShell &shell = onlyShell(o);
    const StlShell::TriangleList before = shell.triangles();
    // Each triangle is turned where it stands, so neither list changes. What changes is the main
    // list's flag, and since all 12 triangles are in that list the whole shell now counts as
    // misoriented.
    shell.invertNormals();
    EXPECT_EQ(shell.triangles(), before);
    EXPECT_TRUE(shell.mainMisoriented());
    EXPECT_TRUE(shell.isWhollyMisoriented());
    shell.updateStatistics();
    EXPECT_TRUE(shell.mainMisoriented());
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ShellMembershipTest, AddTriangleRefusesAListedTriangleWithoutSearching)
{
    TestObject o;
    buildCubeShell(o);
    StlShell &shell = onlyShell(o);
    StlTriangle *t = shell.triangles()[0];
    EXPECT_EQ(shell.addTriangle(t, true), 0);
    o.removeTriangle(t, true);
    // A removed triangle stays listed until a walk takes it out.
    EXPECT_EQ(shell.addTriangle(t, true), 0);
    // The counter and the lists differ here: 11 triangles are live, while 12 are still listed.
    // Refusing to add the removed one again prevents a second entry for it, and restoring it
    // raises only the counter.
    EXPECT_EQ(shell.triangleCount(), 11u);
    EXPECT_EQ(listedCount(shell), 12u);
    EXPECT_EQ(o.restoreTriangle(t), 1);
    EXPECT_EQ(shell.triangleCount(), 12u);
    EXPECT_EQ(listedCount(shell), 12u);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ShellMembershipTest, ReattachTrianglesUndoesRemoveTriangles)
{
    TestObject o;
    buildCubeShell(o);
    StlShell &shell = onlyShell(o);
    // One triangle is deleted beforehand, so the test can tell it from those that removeTriangles
    // takes away; the undo must not bring it back.
    StlTriangle *gone = shell.triangles()[0];
    o.removeTriangle(gone, true);
    shell.triangles()[3]->setMarked(true);
    shell.triangles()[6]->setMarked(true);
    ASSERT_EQ(shell.markedCount(), 2);

    shell.removeTriangles(true);
    EXPECT_EQ(shell.triangleCount(), 0u);
    EXPECT_EQ(shell.markedCount(), 0);
    EXPECT_EQ(o.liveTriangleCount(), 0u);
    // The triangle deleted before left the lists; the others stay for the undo.
    EXPECT_EQ(listedCount(shell), 11u);

    // The return value is the number of triangles brought back. The two marks set before the
    // removal return with them, though the counter had gone to 0 in between.
    EXPECT_EQ(shell.reattachTriangles(true, true), 11u);
    EXPECT_EQ(shell.triangleCount(), 11u);
    EXPECT_EQ(shell.markedCount(), 2);
    EXPECT_EQ(o.liveTriangleCount(), 11u);
    EXPECT_TRUE(gone->isDeleted());
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ShellMembershipTest, GatherAndDropForeignTriangles)
{
    TestObject o;
    buildCubeShell(o);
    StlShell &shell = onlyShell(o);
    shell.triangles()[2]->setMarked(true);
    std::vector<StlTriangle *> marked;
    shell.gatherTriangles(true, marked);
    EXPECT_EQ(marked, std::vector<StlTriangle *>{shell.triangles()[2]});
    // This copy keeps the original order, so its indices 2 and 9 stay usable while the shells'
    // lists shrink below.
    std::vector<StlTriangle *> all;
    shell.gatherTriangles(false, all);
    EXPECT_EQ(all, shell.triangles());

    // Two triangles join a second shell; the first lets them go.
    auto *other = new StlShell(&o);
    o.m_shells.push_back(other);
    for (int i : {2, 9})
        other->addTriangle(all[static_cast<std::size_t>(i)], false);
    // One of the two triangles is marked and takes its mark along, so the new shell's counter is
    // set by hand. The first shell has to correct its own counter when it drops them.
    other->setMarkedCount(1);
    shell.dropForeignTriangles();
    EXPECT_EQ(shell.triangleCount(), 10u);
    EXPECT_EQ(shell.markedCount(), 0);
    EXPECT_EQ(std::count(shell.triangles().begin(), shell.triangles().end(), all[9]), 0);
    EXPECT_EQ(checkMeshConsistency(o), "");

    // A third shell that lists them takes them from the shell that holds them.
    auto *third = new StlShell(&o);
    // The lists are filled directly, so the triangles still point to the second shell. Reclaiming
    // then changes their owner and also empties the second shell's lists and counters.
    third->triangles() = {all[2], all[9]};
    third->reclaimTriangles(true);
    EXPECT_EQ(all[2]->shell(), third);
    EXPECT_EQ(all[9]->shell(), third);
    EXPECT_EQ(listedCount(*other), 0u);
    EXPECT_EQ(other->triangleCount(), 0u);
    EXPECT_EQ(other->markedCount(), 0);
    // The pass state has to be back at 0, or a later walk over the triangles could take them for
    // visited.
    EXPECT_EQ(all[2]->passState(), 0);
    // The emptied shell leaves the object before it is deleted, so that no dangling pointer stays
    // in the shell list.
    o.removeShell(other);
    delete other;
    // The third shell gets its statistics and its count of one marked triangle before it joins the
    // object, as the check that follows covers it.
    third->updateStatistics();
    third->setMarkedCount(1);
    o.m_shells.push_back(third);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

namespace {

// A strip of four triangles in two shells: triangles 0-1 in the first, 2-3 in the
// second; triangles 0 and 3 share the edge from (1, 0) to (1, 1). With flipSecond the
// second shell is wound the other way.
struct TwoShellStrip
{
    TestObject o;
    StlShell *first = nullptr;
    StlShell *second = nullptr;
    StlTriangle *q = nullptr;
    StlTriangle *s = nullptr;

    explicit TwoShellStrip(bool flipSecond)
    {
        std::vector<Corners> corners;
        appendStrip(corners, 0, 2);
        // The import yields a single shell with all four triangles. The second shell is made by
        // hand: adding triangles 2 and 3 changes their owner, and the first shell must then drop
        // them from its lists before its statistics are computed.
        buildFromCorners(o, corners);
        first = o.m_shells.front();
        second = new StlShell(&o);
        o.m_shells.push_back(second);
        for (std::uint32_t i = 2; i < 4; ++i)
            second->addTriangle(o.triangleAt(i), false);
        first->dropForeignTriangles();
        second->updateStatistics();
        first->updateStatistics();
        if (flipSecond)
            second->invertNormals();
        q = o.triangleAt(0);
        s = o.triangleAt(3);
    }

    // Finds the edge by its end points, so it does not depend on the order in which vertices or
    // edges were created.
    StlEdge *sharedEdge() const { return q->edgeBetween(vertexNear(o, {1, 0, 0}), vertexNear(o, {1, 1, 0})); }
};

} // namespace

TEST(ShellJoinsTest, MergeAcrossAnEdgeThatTheTrianglesDoNotShareChangesNothing)
{
    TwoShellStrip strip(false);
    // This edge runs along the bottom of q and does not touch s, so the merge must be refused with
    // 0. The check for null makes sure the refusal is not caused by a missing edge.
    StlEdge *outer = strip.q->edgeBetween(vertexNear(strip.o, {0, 0, 0}), vertexNear(strip.o, {1, 0, 0}));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(strip.first->mergeAcrossEdge(strip.second, outer, strip.q, strip.s), 0);
    EXPECT_EQ(strip.first->triangleCount(), 2u);
    EXPECT_EQ(strip.second->triangleCount(), 2u);
    EXPECT_EQ(strip.s->shell(), strip.second);
    EXPECT_EQ(checkMeshConsistency(strip.o), "");
}

TEST(ShellJoinsTest, MergeAcrossASharedEdgeByWinding)
{
    struct Case
    {
        const char *name;
        bool flipSecond;
        bool aligned;
        std::size_t inverted;
    };
    // With the same winding all four triangles end up in the main list. With the opposite one the
    // second shell's two go to the inverted list, which makes 2 of 4.
    for (const Case &c : {Case{"same winding", false, true, 0}, Case{"opposite winding", true, false, 2}}) {
        SCOPED_TRACE(c.name);
        TwoShellStrip strip(c.flipSecond);
        EXPECT_EQ(strip.first->mergeAcrossEdge(strip.second, strip.sharedEdge(), strip.q, strip.s), 1);
        EXPECT_EQ(strip.second->mergedAligned(), c.aligned);
        EXPECT_EQ(strip.first->triangleCount(), 4u);
        EXPECT_EQ(strip.first->invertedTriangles().size(), c.inverted);
        EXPECT_EQ(strip.s->shell(), strip.first);
        // The other shell keeps its lists for the undo.
        EXPECT_EQ(listedCount(*strip.second), 2u);

        // Undo gives the triangles back; redo repeats the merge from the record.
        for (StlTriangle *t : strip.second->triangles())
            t->setShell(strip.second);
        for (StlTriangle *t : strip.second->invertedTriangles())
            t->setShell(strip.second);
        strip.first->dropForeignTriangles();
        EXPECT_EQ(strip.first->triangleCount(), 2u);
        // Here 0 means the merge was repeated, unlike mergeAcrossEdge, which returns 1 when it
        // merges. An empty shell gives 1, as checked at the end.
        EXPECT_EQ(strip.first->absorbRecorded(strip.second), 0);
        EXPECT_EQ(strip.first->triangleCount(), 4u);
        EXPECT_EQ(strip.first->invertedTriangles().size(), c.inverted);

        // The second shell still lists two triangles that now belong to the first, so it is taken
        // out of the object before the consistency check.
        strip.o.removeShell(strip.second);
        delete strip.second;
        EXPECT_EQ(checkMeshConsistency(strip.o), "");
        StlShell empty(&strip.o);
        EXPECT_EQ(strip.first->absorbRecorded(&empty), 1);
    }
}

TEST(ShellSplittingTest, SplitWithoutDeletionsCreatesNothing)
{
    TestObject o;
    buildCubeShell(o);
    // The vector starts with one entry, so finding it empty proves that the call clears old
    // content.
    std::vector<StlShell *> parts{nullptr};
    EXPECT_EQ(onlyShell(o).splitIntoConnectedParts(parts, false), 0);
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ShellBookkeepingTest, OverlapListAndRepresentativePoint)
{
    TestObject o;
    buildCubeShell(o);
    StlShell &shell = onlyShell(o);
    // Without overlaps the list is a null pointer, not an empty list, so callers have to test it
    // before use. Clearing brings the null back and resets the triangle's flag.
    EXPECT_EQ(shell.overlapTriangles(), nullptr);
    StlTriangle *t = shell.triangles()[0];
    shell.addOverlapTriangle(t);
    ASSERT_NE(shell.overlapTriangles(), nullptr);
    EXPECT_TRUE(t->isOverlapping());
    EXPECT_FALSE(shell.isNoiseWithOverlaps()); // 12 triangles of a whole object are no noise
    shell.clearOverlapTriangles();
    EXPECT_FALSE(t->isOverlapping());
    EXPECT_EQ(shell.overlapTriangles(), nullptr);

    StlShell other(&o);
    shell.addIntersectingShell(&other);
    EXPECT_TRUE(shell.intersects(&other));
    shell.clearIntersectingShells();
    EXPECT_FALSE(shell.intersects(&other));

    // The cube's first triangle is well shaped and inside the surface.
    Point3d point, normal;
    EXPECT_EQ(shell.representativePoint(point, &normal), 1);
    Point3d centroid;
    t->centroid(centroid);
    EXPECT_TRUE(point.isSame(centroid));
    // On an open strip no triangle has three Regular edges: the first one answers, with 0.
    TestObject strip;
    std::vector<Corners> corners;
    // Each of the six triangles has a side on y = 0 or y = 1, the border of the strip. A point is
    // still delivered, and the normal may be passed as null.
    appendStrip(corners, 0, 3);
    buildFromCorners(strip, corners);
    EXPECT_EQ(strip.m_shells.front()->representativePoint(point, nullptr), 0);
    strip.m_shells.front()->triangles().front()->centroid(centroid);
    EXPECT_TRUE(point.isSame(centroid));
}

TEST(ShellMarkingTest, MarkOnlyCollectAndDeleteTheMarkedTriangles)
{
    TestObject o;
    buildFromCorners(o, join(cubeCorners(), cubeCorners({3, 0, 0})));
    StlShell *a = o.m_shells[0];
    StlShell *b = o.m_shells[1];
    // The first shell is marked completely, to show that markOnly on the second one also clears
    // marks in other shells.
    a->setMarked(true);
    StlTriangle *t = b->triangles()[4];
    StlTriangle *u = b->triangles()[7];
    // The triangles are passed as u, t but collected as t, u: the result follows the shell's list,
    // not the order of marking.
    b->markOnly({u, t});
    EXPECT_EQ(a->markedCount(), 0);
    EXPECT_EQ(b->markedCount(), 2);
    std::deque<StlTriangle *> marked;
    b->collectMarkedTriangles(marked);
    EXPECT_EQ(marked, (std::deque<StlTriangle *>{t, u}));

    // Two of the 24 triangles go, which leaves 10 in this shell and 22 in the object.
    b->deleteMarkedTriangles();
    EXPECT_TRUE(t->isDeleted());
    EXPECT_TRUE(u->isDeleted());
    EXPECT_EQ(b->markedCount(), 0);
    EXPECT_EQ(b->triangleCount(), 10u);
    EXPECT_EQ(o.liveTriangleCount(), 22u);
    marked.clear();
    b->collectMarkedTriangles(marked);
    EXPECT_TRUE(marked.empty());
    EXPECT_EQ(checkMeshConsistency(o), "");
}
