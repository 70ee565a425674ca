/*
 * Checks editing of a support set: picking, deleting marked trees, merging surfaces, editing a
 * surface by marking, and the buffer calls used for display. Surfaces are built on patches of one
 * mesh, handed over with assignSurfaces and given their index and owner by prepareSurfaces before
 * the edit under test runs. Several edits take surfaces out of the list, which shifts the later
 * ones down. The tests therefore compare surface pointers as well as positions, and check that
 * numbering and mesh still agree afterwards.
 */
#include "SlaSupport.h"

#include "EditFixtures.h"
#include "SupportKinds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Patches 0 to 2 with trees: surface 0's column stands apart, surfaces 1 and 2 share one
// place, so a point on it lies on both.
struct TreeSet
{
    ShelledMesh mesh{patchRow(3)};
    SlaSupport set{nullptr};

    TreeSet()
    {
        std::vector<SupportSurface *> surfaces;
        for (int k = 0; k < 3; ++k) {
            TestSurface *surface = patchSurface(mesh, k, false);
            plantTree(*surface, k == 0 ? 20 : 1);
            surfaces.push_back(surface);
        }
        set.assignSurfaces(surfaces);
        set.prepareSurfaces();
    }
};

} // namespace

TEST(SlaSupportEditing, PickingFollowsTheIndexRules)
{
    TreeSet s;
    // Taken from surface 1's column but also on surface 2's, so a search has two candidates and
    // the lower index has to win.
    const Point3d hit = onColumn(*s.set.surfaceAt(1));
    const Point3d miss(50, 50, 5);
    struct Case
    {
        const char *name;
        int index;
        Point3d point;
        int surface;
        int support;
    };
    // Index -1 searches the whole list, while 0 and above tries that surface alone. The two calls
    // differ on a miss: pickSurface answers -1, but pickSupportAt gives back the index it was
    // given, so index 0 with a missed point yields -1 and 0. Only a search that hits nothing makes
    // pickSupportAt answer -1. Below -1 it answers 0, which can't be told from surface 0.
    const Case cases[] = {
        {"first of two hits", -1, hit, 1, 1},     {"given index hit", 2, hit, 2, 2},
        {"given index missed", 0, hit, -1, 0},    {"no surface hit", -1, miss, -1, -1},
        {"below -1", -2, hit, -1, 0},             {"point not finite", -1, Point3d(NaN, 1, 5), -1, -1},
        {"given index, not finite", 1, Point3d(1, Inf, 5), -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.set.pickSurface(c.index, c.point, 0.5, false), c.surface);
        EXPECT_EQ(s.set.pickSupportAt(c.index, c.point), c.support);
        // The cases share one set, so marks are cleared before the next case picks.
        s.set.clearMarkedSupport(-1);
    }
    EXPECT_EQ(s.set.pickSurface(-1, hit, 0.5, true), -1) << "trees skipped";
    // Index 3 is the first past the three surfaces. Too high an index throws, whereas one below -1
    // is merely answered.
    expectOutOfRange([&] { s.set.pickSurface(3, hit, 0.5, false); });
    expectOutOfRange([&] { s.set.pickSupportAt(3, hit); });
    expectOutOfRange([&] { s.set.markAllSupport(3); });

    // In an empty set pickSupportAt answers 0 even for a search, not the -1 that a miss gives in a
    // filled one.
    SlaSupport empty(nullptr);
    EXPECT_EQ(empty.pickSurface(-1, hit, 0.5, false), -1);
    EXPECT_EQ(empty.pickSupportAt(-1, hit), 0);
    EXPECT_EQ(checkMeshConsistency(s.mesh), "");
}

// The removed trees' surfaces are freed; the one left moves up at once, so a surface
// appended later gets an id of its own.
TEST(SlaSupportEditing, DeletingWholeTreesRenumbersTheRest)
{
    ShelledMesh mesh(patchRow(3));
    SlaSupport set(nullptr);
    TestSurface *first = patchSurface(mesh, 0, false);
    TestSurface *second = patchSurface(mesh, 1, false);
    TestSurface *third = patchSurface(mesh, 2, false);
    plantTree(*first, 0.5);
    plantTree(*third, 10.5);
    set.assignSurfaces({first, second, third});
    set.prepareSurfaces();
    // Makes a surface that is about to be deleted the current one, so the deletion also has to
    // drop the tree edit that refers to it.
    set.setCurrentSurface(2);
    set.markAllSupport(0);
    set.markAllSupport(2);

    // One call with -1 covers the marks on both surfaces. The pointers first and third dangle from
    // here on and must not be used.
    EXPECT_EQ(set.deleteMarkedSupport(-1), 0);
    ASSERT_EQ(set.surfaceCount(), 1);
    EXPECT_EQ(set.surfaceAt(0), second);
    EXPECT_EQ(set.treeEditSurface(), nullptr) << "the edit named a removed surface";
    expectNumbered(set);
    // Each patch has eight triangles, so these are patches 0 and 2; 8 to 15 belong to the
    // surviving surface. Number 0 means no surface, since a listed surface numbers its triangles
    // with its index plus one.
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23})
        EXPECT_EQ(mesh.triangle(k)->surfaceNumber(), 0u);

    // No edit is open any more, so this contact point starts a new surface behind the survivor.
    set.addTreeContactPoint({5, 1, 10});
    EXPECT_EQ(set.releaseTreeEdit(), 1);
    expectNumbered(set);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Surfaces 0, 1 and 3 are plain, 2 a tree. The answer is the merged surface's position
// after the others left.
TEST(SlaSupportEditing, MergingAnswersTheMergedSurfacesNewPosition)
{
    struct Case
    {
        const char *name;
        std::vector<int> list;
        int answer;
        std::vector<int> left; // the former positions, in order
        int mergedTriangles;
    };
    // The first index is the target and the other plain surfaces give it their 8 triangles each.
    // For (3, 1), surface 1 leaves, the target slides from 3 to 2 and holds 16. A tree in the list
    // is passed over and stays. When nothing is left to merge the answer is 0, not the target's
    // position, as (1, 2) and (1, 1) show.
    const Case cases[] = {
        {"later target (3, 1)", {3, 1}, 2, {0, 2, 3}, 16},
        {"ascending (0, 1, 3)", {0, 1, 3}, 0, {0, 2}, 24},
        {"tree dropped (3, 2, 0)", {3, 2, 0}, 2, {1, 2, 3}, 16},
        {"only a tree besides (1, 2)", {1, 2}, 0, {0, 1, 2, 3}, 8},
        {"repeat (1, 1)", {1, 1}, 0, {0, 1, 2, 3}, 8},
        {"one index", {1}, 0, {0, 1, 2, 3}, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelledMesh mesh(patchRow(4));
        SlaSupport set(nullptr);
        std::vector<SupportSurface *> surfaces;
        for (int k = 0; k < 4; ++k)
            surfaces.push_back(patchSurface(mesh, k, k == 2));
        set.assignSurfaces(surfaces);
        set.prepareSurfaces();

        EXPECT_EQ(set.mergeSurfaces(c.list), c.answer);
        ASSERT_EQ(set.surfaceCount(), int(c.left.size()));
        for (std::size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(set.surfaceAt(int(i)), surfaces[std::size_t(c.left[i])]);
        // Where nothing merged, this reads surface 0, which must still have just its own 8
        // triangles.
        EXPECT_EQ(set.surfaceAt(c.answer)->triangleCount(), c.mergedTriangles);
        expectNumbered(set);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// The list is checked whole before the first support is deleted.
TEST(SlaSupportEditing, MergeListOutsideTheSetChangesNothing)
{
    // The bad index stands last in one list and first in the other: 4 is one past the four
    // surfaces, so a check made while merging would notice it too late.
    for (const std::vector<int> &list : {std::vector<int>{0, 1, 4}, std::vector<int>{-1, 0}}) {
        ShelledMesh mesh(patchRow(4));
        SlaSupport set(nullptr);
        std::vector<SupportSurface *> surfaces;
        for (int k = 0; k < 4; ++k)
            surfaces.push_back(patchSurface(mesh, k, false));
        auto *wall = static_cast<TestSurface *>(surfaces[0]);
        // Gives surface 0, named in both lists, a support that a merge begun too early would
        // delete; its survival is tested below.
        wall->useSupport(SupportSurface::TypeWall, std::make_unique<FakeSupport>(SupportKinds::Wall, 1.0f));
        set.assignSurfaces(surfaces);
        set.prepareSurfaces();

        expectOutOfRange([&] { set.mergeSurfaces(list); });
        EXPECT_EQ(set.surfaceCount(), 4);
        EXPECT_EQ(set.surfaceSupportType(0), SupportSurface::TypeWall);
        EXPECT_NE(wall->m_current, nullptr);
        EXPECT_EQ(set.surfaceAt(1)->triangleCount(), 8);
        expectNumbered(set);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

TEST(SlaSupportEditing, FinishingAnEmptiedEditRemovesTheSurface)
{
    struct Case
    {
        const char *name;
        bool unmarkEverything;
        bool cancel;
        int surfacesLeft;
    };
    // Only finishing with nothing marked removes the surface. Cancelling after the same unmarking
    // keeps it.
    const Case cases[] = {
        {"all unmarked", true, false, 1}, {"kept as marked", false, false, 2}, {"cancelled", true, true, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelledMesh mesh(patchRow(2));
        SlaSupport set(nullptr);
        SupportSurface *later = patchSurface(mesh, 1, false);
        set.assignSurfaces({patchSurface(mesh, 0, false), later});
        set.prepareSurfaces();
        // Clears the update flag beforehand, so the later check can tell that finishing sets it
        // and cancelling doesn't.
        set.updateSurfaceBuffers(0);

        EXPECT_EQ(set.startEditSurface(0), 0);
        if (c.unmarkEverything)
            set.surfaceAt(0)->unmarkMeshShells();
        EXPECT_EQ(c.cancel ? set.cancelEditSurface(0) : set.finishEditSurface(0), 0);
        ASSERT_EQ(set.surfaceCount(), c.surfacesLeft);
        EXPECT_EQ(set.surfaceAt(set.surfaceCount() - 1), later);
        // With one surface left, index 0 is the later one, so these checks apply only when the
        // edited surface stayed. Its 8 triangles after a cancel show that the unmarking was
        // undone.
        if (c.surfacesLeft == 2) {
            EXPECT_EQ(set.surfaceAt(0)->triangleCount(), 8);
            EXPECT_EQ(set.surfaceNeedsUpdate(0), !c.cancel);
        }
        expectNumbered(set);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// A tree surface's edit never starts, and finishing one keeps its tree.
TEST(SlaSupportEditing, TreeSurfacesAreNotEditedByMarking)
{
    TreeSet s;
    // Nothing is marked on the tree surface, and a plain surface finished in that state would be
    // removed; this one must stay with its tree.
    s.set.startEditSurface(1);
    s.set.finishEditSurface(1);
    EXPECT_EQ(s.set.surfaceCount(), 3);
    EXPECT_NE(s.set.surfaceAt(1)->tree(), nullptr);
    expectNumbered(s.set);
    EXPECT_EQ(checkMeshConsistency(s.mesh), "");
}

TEST(SlaSupportEditing, DisplayForwardsAnswerNothingOutsideTheList)
{
    TreeSet s;
    // The nearest indices on either side of the list of three. Unlike picking, these calls don't
    // throw for an index that is too high.
    for (int index : {-1, 3}) {
        SCOPED_TRACE(index);
        s.set.setSurfaceVertexBufferId(index, 7);
        EXPECT_EQ(s.set.surfaceVertexBufferId(index), 0u);
        EXPECT_EQ(s.set.surfaceIndexBufferId(index), 0u);
        EXPECT_EQ(s.set.surfaceBuffer0(index), nullptr);
        EXPECT_EQ(s.set.surfaceBuffer3(index), nullptr);
        EXPECT_FALSE(s.set.surfaceNeedsUpdate(index));
        std::vector<SupportGen::SlaTriangle *> triangles;
        EXPECT_EQ(s.set.collectSurfaceTriangles(index, triangles), 0);
        EXPECT_TRUE(triangles.empty());
    }
    s.set.setSurfaceVertexBufferId(1, 7);
    s.set.setSurfaceIndexBufferId(1, 9);
    EXPECT_EQ(s.set.surfaceVertexBufferId(1), 7u);
    EXPECT_EQ(s.set.surfaceIndexBufferId(1), 9u);

    std::vector<SupportGen::SlaTriangle *> triangles;
    s.set.collectSurfaceTriangles(1, triangles);
    EXPECT_FALSE(triangles.empty());
    // A prepared surface waits for its first update, and updateSurfaceBuffers clears that state.
    EXPECT_TRUE(s.set.surfaceNeedsUpdate(1));
    s.set.updateSurfaceBuffers(1);
    EXPECT_FALSE(s.set.surfaceNeedsUpdate(1));
    // Pointers are compared: the set hands out the surface's own arrays, with positions as buffer
    // 0, colours as 1 and normals as 2.
    EXPECT_EQ(s.set.surfaceBuffer0(1), s.set.surfaceAt(1)->positions());
    EXPECT_EQ(s.set.surfaceBuffer1(1), s.set.surfaceAt(1)->colours());
    EXPECT_EQ(s.set.surfaceBuffer2(1), s.set.surfaceAt(1)->normals());
    EXPECT_EQ(checkMeshConsistency(s.mesh), "");
}
