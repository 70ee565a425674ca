/*
 * Exercises marking by plane and by surface, deletion of triangles, shells and bands with its
 * undo, and the upkeep of the shell and border edge lists. The tests build a small mesh from
 * corner triples, run one operation and compare its result with counts taken separately from the
 * object, its shells and its edges. Deleted triangles keep their place in the object's array, so
 * pointers and indices fetched earlier stay usable and an undo can bring the triangles back. Many
 * cases end with checkMeshConsistency, where an empty string means that nothing was found wrong.
 */
#include "ShellEditFixtures.h"

#include "BandDeletion.h"
#include "StlShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Counts by scanning the triangles, independently of the count the shell keeps, so that the two
// can be compared. Deleted triangles are left out because a triangle keeps its mark when it is
// removed.
std::uint32_t markedTriangles(const StlObject &o)
{
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
        if (o.triangleAt(i)->isMarked() && !o.triangleAt(i)->isDeleted())
            ++n;
    return n;
}

// A flat strip of six triangles. Across Regular edges they form the chain 1 - 0 - 3 -
// 2 - 5 - 4.
void buildFlatStrip(TestObject &o)
{
    std::vector<Corners> corners;
    appendStrip(corners, 0, 3);
    buildFromCorners(o, corners);
}

} // namespace

TEST(MarkingTest, MarkPlaneJoinsOnlyNeighboursWithinOneDegreeOfTheSeed)
{
    // The limit is a cosine: a neighbour joins while the dot product of its normal with the seed's
    // is above about 0.99985. The half degree gives a normal clearly inside that limit.
    const double threshold = std::cos(3.141592653 / 180);
    const double half = 0.5 * 3.141592653 / 180;
    struct Case
    {
        const char *name;
        Point3d neighbourNormal;
        std::size_t changed;
    };
    // Triangle 0 is the seed's only neighbour across a Regular edge, so its normal decides for the
    // whole chain: if it joins, the four flat triangles behind it follow and 6 change; if not,
    // only the seed does. The exact cosine gives 1, so the comparison is strict.
    const Case cases[] = {
        {"within one degree", {std::sin(half), 0, std::cos(half)}, 6},
        {"exactly at cos 1 degree", {std::sqrt(1 - threshold * threshold), 0, threshold}, 1},
        {"perpendicular", {1, 0, 0}, 1},
        {"facing away", {0, 0, -1}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject o;
        buildFlatStrip(o);
        o.triangleAt(0)->setNormal(c.neighbourNormal);
        // A leftover entry from outside the expected start of the region: the size and the first
        // element below come out right only if markPlane empties the list before filling it.
        std::vector<StlTriangle *> changed{o.triangleAt(5)};
        EXPECT_EQ(o.markPlane(o.triangleAt(1), changed), 0);
        EXPECT_EQ(changed.size(), c.changed);
        EXPECT_EQ(changed.front(), o.triangleAt(1));
        EXPECT_EQ(markedTriangles(o), c.changed);
        // The shell keeps its own running count of marks, which has to agree with the scan.
        EXPECT_EQ(o.shells().front()->markedCount(), static_cast<int>(c.changed));
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

TEST(MarkingTest, MarkPlaneFromAMarkedSeedUnmarksAndSkipsUnmarkedTriangles)
{
    TestObject o;
    buildFlatStrip(o);
    o.markAllShells();
    // Cuts the chain 1 - 0 - 3 - 2 - 5 - 4 after triangle 0. Of the five marks left, the call
    // takes back those of 1 and 0, and 2, 5 and 4 keep theirs.
    o.triangleAt(3)->setMarked(false);
    std::vector<StlTriangle *> changed;
    o.markPlane(o.triangleAt(1), changed);
    // Triangle 3 was unmarked already: it is not recorded, and the region ends there.
    EXPECT_EQ(changed, (std::vector<StlTriangle *>{o.triangleAt(1), o.triangleAt(0)}));
    EXPECT_EQ(markedTriangles(o), 3u);
    EXPECT_EQ(o.shells().front()->markedCount(), 3);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(MarkingTest, MarkSurfaceStopsAtBorderCreaseAndNonManifoldEdges)
{
    // A: the unit square in z = 0; F: its flat continuation to y = 2; B: a wall folded up
    // at x = 1 (crease); D and E: two fins on A's edge at x = 0 (three triangles there).
    const std::vector<Corners> corners{
        {Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(1, 1, 0)},   {Point3d(0, 0, 0), Point3d(1, 1, 0), Point3d(0, 1, 0)},
        {Point3d(0, 1, 0), Point3d(1, 1, 0), Point3d(1, 2, 0)},   {Point3d(0, 1, 0), Point3d(1, 2, 0), Point3d(0, 2, 0)},
        {Point3d(1, 1, 0), Point3d(1, 0, 0), Point3d(1, 0, 1)},   {Point3d(1, 1, 0), Point3d(1, 0, 1), Point3d(1, 1, 1)},
        {Point3d(0, 0, 0), Point3d(0, 1, 0), Point3d(0, 0.5, 1)}, {Point3d(0, 0, 0), Point3d(0, 1, 0), Point3d(0, 0.5, -1)},
    };
    TestObject o;
    buildFromCorners(o, corners);
    StlTriangle *seed = o.triangleAt(0);
    // The two kinds are preconditions: if the wall or the fins were joined by other kinds of edge,
    // a region of the right size would prove nothing about where marking stops.
    ASSERT_EQ(seed->edgeBetween(vertexNear(o, {1, 0, 0}), vertexNear(o, {1, 1, 0}))->kind(), EdgeKind::Crease);
    ASSERT_EQ(o.triangleAt(1)->edgeBetween(vertexNear(o, {0, 0, 0}), vertexNear(o, {0, 1, 0}))->kind(),
              EdgeKind::NonManifold);

    std::vector<StlTriangle *> changed;
    EXPECT_EQ(o.markSurface(seed, changed), 0);
    // The region is a chain, 0 to 1 over a diagonal, 1 to 2 over the edge at y = 1, 2 to 3 over a
    // diagonal, so there is just one order in which it can be found and the lists can be compared
    // directly.
    EXPECT_EQ(changed, (std::vector<StlTriangle *>{o.triangleAt(0), o.triangleAt(1), o.triangleAt(2), o.triangleAt(3)}));
    EXPECT_EQ(markedTriangles(o), 4u);
    EXPECT_EQ(checkMeshConsistency(o), "");

    // Marking again from the same seed takes the marks back.
    o.markSurface(seed, changed);
    // Four and not eight, since the second call starts the list afresh.
    EXPECT_EQ(changed.size(), 4u);
    EXPECT_EQ(markedTriangles(o), 0u);
}

TEST(MarkingTest, NullOrDeletedSeedMarksNothing)
{
    TestObject o;
    buildFlatStrip(o);
    std::vector<StlTriangle *> changed{o.triangleAt(3)};
    EXPECT_EQ(o.markSurface(nullptr, changed), 0);
    EXPECT_TRUE(changed.empty());
    o.removeTriangle(o.triangleAt(0), true);
    // Filled again so that the empty list after the second call is the work of markPlane and not
    // left over from markSurface.
    changed.push_back(o.triangleAt(3));
    EXPECT_EQ(o.markPlane(o.triangleAt(0), changed), 0);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(markedTriangles(o), 0u);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(DeletionTest, RemoveTriangleTwiceChangesNothingTheSecondTime)
{
    TestObject o;
    buildFlatStrip(o);
    StlTriangle *t = o.triangleAt(2);
    t->setMarked(true);
    EXPECT_EQ(o.removeTriangle(t, true), 0);
    // Edge 0 held only this triangle and is Retired now; of the two edges that became
    // Border only the first is listed.
    EXPECT_EQ(t->edge(0)->kind(), EdgeKind::Retired);
    EXPECT_EQ(o.borderEdges().back(), t->edge(1));
    EXPECT_EQ(t->edge(2)->kind(), EdgeKind::Border);
    // The length after the first removal; a second pass over the edges of the triangle would list
    // a border edge again and make it grow.
    const std::size_t listed = o.borderEdges().size();
    EXPECT_EQ(o.removeTriangle(t, true), 1);
    EXPECT_EQ(o.borderEdges().size(), listed);
    EXPECT_EQ(o.liveTriangleCount(), 5u);
    EXPECT_EQ(o.shells().front()->triangleCount(), 5u);
    // Removal takes the triangle out of the shell's count of marks but leaves the triangle's own
    // flag set, so the flag alone does not tell how many live triangles are marked.
    EXPECT_EQ(o.shells().front()->markedCount(), 0);
    EXPECT_TRUE(t->isMarked());
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(DeletionTest, DeleteMarkedWithoutMarksChangesNothing)
{
    TestObject o;
    buildFromCorners(o, cubeCorners());
    StlShell *shell = o.shells().front();
    o.setModified(false);
    // Starts non-empty to show that the group list is cleared even when there is nothing to
    // delete.
    ShellGroupList groups{{nullptr}};
    EXPECT_EQ(o.deleteMarked(groups), 0);
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(o.shells().size(), 1u);
    EXPECT_EQ(o.shells().front(), shell);
    EXPECT_EQ(o.liveTriangleCount(), 12u);
    // The modified flag goes up on any call, also on one that deletes nothing.
    EXPECT_TRUE(o.isModified());
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(DeletionTest, AWhollyMarkedShellLeavesTheListWhole)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept for undo" : "destroyed");
        TestObject o;
        buildFromCorners(o, join(cubeCorners(), cubeCorners({5, 0, 0})));
        ASSERT_EQ(o.shells().size(), 2u);
        // In the run without a removed list this shell is destroyed by deleteMarked. After that
        // call only its address is compared, and whatever reads the shell stays inside the keep
        // branches.
        StlShell *marked = o.shells().front();
        marked->setMarked(true);
        // Non-zero ids in two slots, so that the zeros expected later show they were reset.
        marked->setListId(0, 7);
        marked->setListId(5, 9);

        ShellGroupList groups;
        std::vector<StlShell *> removed;
        EXPECT_EQ(o.deleteMarked(groups, keep ? &removed : nullptr), 1);
        EXPECT_EQ(o.shells().size(), 1u);
        EXPECT_NE(o.shells().front(), marked);
        // Groups describe shells that were split. A shell that goes as a whole leaves no parts and
        // therefore no group.
        EXPECT_TRUE(groups.empty());
        EXPECT_EQ(o.liveTriangleCount(), 12u);
        EXPECT_FALSE(o.isBadEdgesChecked());
        if (keep) {
            ASSERT_EQ(removed, std::vector<StlShell *>{marked});
            EXPECT_EQ(marked->listId(0), 0u);
            EXPECT_EQ(marked->listId(5), 0u);
            EXPECT_EQ(marked->triangleCount(), 0u);
            // Its triangles stay listed for the undo.
            EXPECT_EQ(listedCount(*marked), 12u);
        }
        EXPECT_EQ(checkMeshConsistency(o), "");
        if (keep) {
            // Undo: the triangles come back and the shell is listed again.
            std::vector<StlTriangle *> triangles;
            marked->gatherTriangles(false, triangles);
            for (StlTriangle *t : triangles)
                EXPECT_EQ(o.restoreTriangle(t), 1);
            // The triangles are restored first, then the shell is listed. From here the object
            // holds the shell again, so nothing is left for the caller to delete.
            o.addShell(marked, true);
            EXPECT_EQ(marked->triangleCount(), 12u);
            EXPECT_EQ(marked->markedCount(), 12);
            EXPECT_EQ(checkMeshConsistency(o), "");
        }
    }
}

TEST(DeletionTest, ABandCutsACylinderInTwoAndItsUndoJoinsItAgain)
{
    TestObject o;
    buildFromCorners(o, cylinderCorners(16, 4, 5, 8));
    ASSERT_EQ(o.shells().size(), 1u);
    StlShell *original = o.shells().front();
    // Taken before the cut as the reference for the undone mesh.
    const double volume = original->volume();

    BandDeletion record;
    const BandDeletionCounts counts = deleteBand(o, 2, record);
    // Of 160 triangles 64 lie in the band, which leaves 96, or 48 on either side of the cut.
    EXPECT_EQ(counts.deleted, 64u);
    EXPECT_EQ(counts.shells, 2u);
    EXPECT_EQ(counts.triangles, 96u);
    // The group is the split shell followed by the shell split off it.
    ASSERT_EQ(record.groups.size(), 1u);
    ASSERT_EQ(record.groups[0].size(), 2u);
    // The original shell object survives as one of the two parts, which lets the undo join the
    // other part back into it and keep pointers to it valid.
    EXPECT_EQ(record.groups[0][0], original);
    for (StlShell *shell : o.shells()) {
        EXPECT_EQ(shell->triangleCount(), 48u);
        // Unlike a shell removed whole, the parts of a split list live triangles only: the 64
        // deleted ones are in neither list.
        EXPECT_EQ(listedCount(*shell), 48u);
        EXPECT_TRUE(shell->isOpen());
    }
    EXPECT_EQ(checkMeshConsistency(o), "");

    undoBandDeletion(o, record);
    ASSERT_EQ(o.shells().size(), 1u);
    EXPECT_EQ(o.shells().front(), original);
    EXPECT_EQ(original->triangleCount(), 160u);
    EXPECT_EQ(listedCount(*original), 160u);
    EXPECT_EQ(original->invertedCount(), 0u);
    // The volume is recomputed from the restored triangles before it is compared. The tolerance is
    // relative, as a sum of floating-point terms can differ in its last digits.
    original->updateStatistics();
    EXPECT_NEAR(original->volume(), volume, 1e-9 * std::fabs(volume));
    EXPECT_EQ(o.liveTriangleCount(), 160u);
    EXPECT_EQ(checkMeshConsistency(o), "");

    // Deleting the same band again gives the same split.
    const BandDeletionCounts again = deleteBand(o, 2, record);
    // The record was already used and undone; equal counts show that neither it nor the mesh
    // carries anything over from the first round.
    EXPECT_EQ(again.deleted, 64u);
    EXPECT_EQ(again.shells, 2u);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(DeletionTest, BandDeletionOnASphereMatchesACountOfCentroids)
{
    TestObject o;
    buildFromCorners(o, sphereCorners(40, 21, 10));
    const double width = 1.0;
    // Counted before the deletion, when no triangle is deleted yet. The width reaches to both
    // sides of z = 0 and includes its limit, so a width of 1 covers centroids from -1 to 1.
    std::uint32_t inBand = 0;
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
        Point3d c;
        o.triangleAt(i)->centroid(c);
        inBand += std::fabs(c.z) <= width ? 1 : 0;
    }
    // With an empty band the comparison of the counts would hold without testing anything.
    ASSERT_GT(inBand, 0u);
    BandDeletion record;
    const BandDeletionCounts counts = deleteBand(o, width, record);
    EXPECT_EQ(counts.deleted, inBand);
    EXPECT_EQ(counts.shells, 2u);
    // triangleCount() still includes the deleted triangles, hence the subtraction.
    EXPECT_EQ(counts.triangles, o.triangleCount() - inBand);
    EXPECT_EQ(checkMeshConsistency(o), "");
    undoBandDeletion(o, record);
    EXPECT_EQ(o.shells().size(), 1u);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(DeletionTest, BandWidthMustBeAFiniteNumberAboveZero)
{
    struct Case
    {
        double width;
        bool valid;
    };
    // NAN and INFINITY need their own cases because a test for width <= 0 is false for both and
    // would let them through.
    for (const Case &c : {Case{1, true}, Case{1e-9, true}, Case{0, false}, Case{-1, false}, Case{NAN, false},
                          Case{INFINITY, false}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(isValidBandWidth(c.width), c.valid);
    }

    TestObject o;
    buildFromCorners(o, cubeCorners());
    BandDeletion record;
    // deleteBand checks the width itself: a bad one deletes nothing.
    EXPECT_EQ(deleteBand(o, NAN, record).deleted, 0u);
    EXPECT_EQ(o.liveTriangleCount(), 12u);
}

TEST(DeletionTest, OppositeWindingDuplicatesLoseOneTriangle)
{
    std::vector<Corners> corners = cubeCorners();
    // Swapping two corners keeps the same three vertices but turns the winding round. Appended
    // after the cube's twelve triangles, the copy gets index 12.
    Corners duplicate = corners[4];
    std::swap(duplicate[1], duplicate[2]);
    corners.push_back(duplicate);
    TestObject o;
    buildFromCorners(o, corners);
    StlTriangle *t = o.triangleAt(4);
    StlTriangle *u = o.triangleAt(12);
    ASSERT_TRUE(t->hasSameVertices(*u));
    // Both triangles are entered as overlapping by hand, before the duplicates are removed.
    t->shell()->addOverlapTriangle(t);
    u->shell()->addOverlapTriangle(u);

    std::vector<StlShell *> removed;
    const int left = o.removeDuplicateTriangles(&removed);
    EXPECT_EQ(left, removed.empty() ? 0 : 1);
    // Exactly one of the two goes; which one is left open, so the survivor is looked up
    // afterwards.
    EXPECT_NE(t->isDeleted(), u->isDeleted());
    StlTriangle *kept = t->isDeleted() ? u : t;
    EXPECT_FALSE(kept->isOverlapping());
    EXPECT_EQ(o.liveTriangleCount(), 12u);
    EXPECT_EQ(checkMeshConsistency(o), "");
    // Shells handed out through the removed list belong to the caller.
    for (StlShell *shell : removed)
        delete shell;
}

TEST(ShellListTest, ListHelpers)
{
    TestObject o;
    // The counts 100 and 99 sit on the two sides of the limit: 200, 150 and 100 are not small and
    // fill places 0 to 2, while 5, 3 and 99 move behind them.
    for (std::uint32_t n : {5u, 200u, 3u, 150u, 100u, 99u}) {
        auto *shell = new StlShell(&o);
        shell->setTriangleCount(n);
        o.m_shells.push_back(shell);
    }
    o.moveSmallShellsLast();
    for (std::size_t i = 0; i < o.shells().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(o.shells()[i]->isSmall(), i >= 3);
    }

    o.m_shells[1]->setOpen(true);
    EXPECT_EQ(o.openShellCount(), 1);
    o.m_shells[0]->setRemovedByte(2);
    o.m_shells[4]->setRemovedByte(2);
    o.m_shells[5]->setRemovedByte(1);
    // Pointers are taken now because places in the list shift once shells are removed.
    StlShell *first = o.m_shells[0];
    StlShell *fifth = o.m_shells[4];
    StlShell *sixth = o.m_shells[5];
    // Taking flagged shells returns them in list order and resets their byte but leaves them
    // listed. Without the reset, the next call would drop them too; as it is, only the sixth goes
    // and 5 of 6 remain.
    EXPECT_EQ(o.takeFlaggedShells(2), (std::vector<StlShell *>{first, fifth}));
    EXPECT_EQ(first->removedByte(), 0);
    o.removeFlaggedShells();
    EXPECT_EQ(o.shells().size(), 5u);
    EXPECT_EQ(std::count(o.shells().begin(), o.shells().end(), sixth), 0);
    // Removal from the list does not destroy a shell, so both removed ones are deleted here.
    delete sixth;
    o.removeShell(first);
    EXPECT_EQ(o.shells().size(), 4u);
    delete first;
}

TEST(ShellListTest, RefreshBorderEdgesKeepsTheBorderEdgesInOrder)
{
    TestObject o;
    buildFlatStrip(o);
    o.collectSharpEdges(20.0);
    const std::vector<StlEdge *> before = o.borderEdges();
    // Six triangles have 18 edge slots; the five inner edges of the chain use two each, which
    // leaves 8 on the rim.
    ASSERT_EQ(before.size(), 8u);
    StlEdge *inner = o.triangleAt(0)->edgeBetween(vertexNear(o, {0, 0, 0}), vertexNear(o, {1, 1, 0}));
    // Puts a Regular edge, the diagonal between triangles 0 and 1, on the list so that the refresh
    // has something to drop.
    o.addBorderEdge(inner);
    o.refreshBorderEdges();
    EXPECT_EQ(o.borderEdges(), before);
}
