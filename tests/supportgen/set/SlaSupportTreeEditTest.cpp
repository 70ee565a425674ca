#include "SlaSupport.h"

#include "EditFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One plain patch and one tree surface on the patch row, the set owned by the mesh.
struct EditSet
{
    ShelledMesh mesh{patchRow(2)};
    SlaSupport set{&mesh};

    EditSet()
    {
        TestSurface *tree = patchSurface(mesh, 1, false);
        plantTree(*tree, 5.5);
        set.assignSurfaces({patchSurface(mesh, 0, false), tree});
        set.prepareSurfaces();
    }
};

void expectSame(const Point3d &a, const Point3d &b)
{
    EXPECT_DOUBLE_EQ(a.x, b.x);
    EXPECT_DOUBLE_EQ(a.y, b.y);
    EXPECT_DOUBLE_EQ(a.z, b.z);
}

} // namespace

// A new tree stands on the set's owner from its first contact, hands out its points in
// the order contacts, knees, M, P, and joins the list as the last surface on release.
TEST(SlaSupportTreeEdit, NewTreeJoinsTheListOnRelease)
{
    EditSet s;
    EXPECT_EQ(s.set.releaseTreeEdit(), -1);
    EXPECT_EQ(s.set.currentTreeMergePoint(), nullptr);

    s.set.addTreeContactPoint({10.5, 1, 10});
    s.set.addTreeContactPoint({11.5, 1, 10});
    ASSERT_NE(s.set.treeEditSurface(), nullptr);
    const SupportTree &tree = *s.set.treeEditSurface()->tree();
    EXPECT_EQ(tree.object(), &s.mesh);
    s.set.updateTreeMergePoint();

    std::vector<Point3d> copies{Point3d(9, 9, 9)};
    s.set.treeContactPoints(copies);
    std::vector<Point3d *> handles;
    s.set.collectTreeEditGeometry(handles);
    ASSERT_EQ(copies.size(), 6u);
    ASSERT_EQ(handles.size(), 6u);
    const std::vector<const Point3d *> expected = {&tree.contacts()[0], &tree.contacts()[1], &tree.knees()[0],
                                                   &tree.knees()[1],    &tree.mergePoint(),  &tree.basePoint()};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(handles[i], expected[i]) << i;
        expectSame(copies[i], *expected[i]);
    }
    EXPECT_EQ(s.set.currentTreeMergePoint(), &tree.mergePoint());

    EXPECT_EQ(s.set.releaseTreeEdit(), 2);
    ASSERT_EQ(s.set.surfaceCount(), 3);
    EXPECT_EQ(s.set.treeEditSurface(), nullptr);
    const SupportSurface &released = *s.set.surfaceAt(2);
    EXPECT_EQ(released.index(), 2);
    EXPECT_EQ(released.owner(), &s.set);
    EXPECT_EQ(s.set.surfaceSupportType(2), SupportSurface::TypeTreeColumn);
    EXPECT_FALSE(released.tree()->groups().empty());
    expectNumbered(s.set);
    EXPECT_EQ(checkMeshConsistency(s.mesh), "");
}

// The view releases on every mouse-up while editing: a listed tree stays listed once.
TEST(SlaSupportTreeEdit, EndingTheEditOfAListedTreeKeepsOneListing)
{
    struct Case
    {
        const char *name;
        bool release;
    };
    for (const Case &c : {Case{"release", true}, Case{"finish", false}}) {
        SCOPED_TRACE(c.name);
        EditSet s;
        s.set.setCurrentSurface(0);
        EXPECT_EQ(s.set.treeEditSurface(), nullptr) << "not a tree surface";
        s.set.setCurrentSurface(1);
        EXPECT_EQ(s.set.treeEditSurface(), s.set.surfaceAt(1));
        if (c.release)
            EXPECT_EQ(s.set.releaseTreeEdit(), 1);
        else
            s.set.finishTreeEdit();
        EXPECT_EQ(s.set.treeEditSurface(), nullptr);
        EXPECT_EQ(s.set.surfaceCount(), 2);
        EXPECT_FALSE(s.set.surfaceAt(1)->tree()->groups().empty());
        expectNumbered(s.set);
        EXPECT_EQ(checkMeshConsistency(s.mesh), "");
    }
}

// A new edit surface that is replaced, discarded, finished or left at the set's end is
// freed (the leak checker watches); a listed one stays in the list.
TEST(SlaSupportTreeEdit, NewEditSurfacesNeverLeak)
{
    enum class End { Replace, Discard, Finish, DestroySet };
    for (End end : {End::Replace, End::Discard, End::Finish, End::DestroySet}) {
        SCOPED_TRACE(int(end));
        EditSet s;
        s.set.addTreeContactPoint({10.5, 1, 10});
        switch (end) {
        case End::Replace:
            s.set.setCurrentSurface(1);
            EXPECT_EQ(s.set.treeEditSurface(), s.set.surfaceAt(1));
            s.set.discardTreeEdit();
            break;
        case End::Discard:
            s.set.discardTreeEdit();
            break;
        case End::Finish:
            s.set.finishTreeEdit();
            break;
        case End::DestroySet:
            break;
        }
        if (end != End::DestroySet) {
            EXPECT_EQ(s.set.treeEditSurface(), nullptr);
        }
        EXPECT_EQ(s.set.surfaceCount(), 2);
        EXPECT_NE(s.set.surfaceAt(1)->tree(), nullptr);
        EXPECT_EQ(checkMeshConsistency(s.mesh), "");
    }
}

TEST(SlaSupportTreeEdit, WithoutAnEditNothingHappens)
{
    EditSet s;
    std::vector<Point3d> copies{Point3d(1, 2, 3)};
    std::vector<Point3d *> handles;
    s.set.setTreeObject(&s.mesh);
    s.set.updateTreeMergePoint();
    s.set.updateCurrentTree();
    s.set.treeContactPoints(copies);
    s.set.collectTreeEditGeometry(handles);
    s.set.finishTreeEdit();
    EXPECT_EQ(copies.size(), 1u);
    EXPECT_TRUE(handles.empty());
    s.set.setCurrentSurface(2);
    s.set.setCurrentSurface(-1);
    EXPECT_EQ(s.set.treeEditSurface(), nullptr);
    EXPECT_EQ(s.set.surfaceCount(), 2);
    EXPECT_EQ(checkMeshConsistency(s.mesh), "");
}
