#include "SlaSupport.h"

#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The flat 4 x 4 ceiling at z = 10 as one prepared surface of index 0.
std::unique_ptr<TestSurface> ceilingSurface(ShelledMesh &mesh)
{
    return surfaceOf(mesh, 0, 30);
}

TestSurface *surfaceOfType(int type)
{
    auto *surface = new TestSurface;
    surface->m_supportType = type;
    return surface;
}

} // namespace

// Every per-surface query reads the surface at the index, and after prepareSurfaces each
// surface knows the set and its position.
TEST(SlaSupportSurfaces, QueriesReadTheSurfaceAtTheIndex)
{
    ShelledMesh mesh(downwardBowl(4, 0));
    SlaSupport set(nullptr);
    std::unique_ptr<TestSurface> ceiling = ceilingSurface(mesh);
    ceiling->m_supportType = SupportSurface::TypeWall;
    ceiling->m_extraSupports.push_back(std::make_unique<FakeSupport>(1, 0.0f));
    ceiling->setIndex(7);
    TestSurface *other = surfaceOfType(7);
    set.assignSurfaces({ceiling.release(), other});
    set.prepareSurfaces();

    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(set.surfaceAt(i)->index(), i);
        EXPECT_EQ(set.surfaceAt(i)->owner(), &set);
    }
    EXPECT_EQ(set.surfaceSupportType(0), SupportSurface::TypeWall);
    EXPECT_EQ(set.surfaceSupportType(1), SupportSurface::TypeNone) << "a type beyond 5 reads as None";
    EXPECT_NEAR(set.surfaceValue1(0), 16, 1e-12);
    EXPECT_NEAR(set.surfaceValue2(0), 16, 1e-12);
    EXPECT_EQ(set.surfaceExtent(0), 4);
    EXPECT_EQ(set.surfaceItemCount(0), 32);
    Point3d lower, upper;
    EXPECT_EQ(set.surfaceBounds(0, lower, upper), 0);
    EXPECT_EQ(lower, Point3d(0, 0, 10));
    EXPECT_EQ(upper, Point3d(4, 4, 10));
    EXPECT_EQ(set.surfaceCenter(0), nullptr) << "no tree";
    EXPECT_TRUE(set.surfaceHasExtraColumns(0));
    EXPECT_FALSE(set.surfaceHasExtraWalls(0));
    EXPECT_TRUE(set.surfaceHasSupport(0)) << "the extra column shows triangles";
    EXPECT_FALSE(set.surfaceHasSupport(1));
    EXPECT_FALSE(set.surfaceStateTest2(0));
}

// An index outside the list answers 0, false or null and writes nothing.
TEST(SlaSupportSurfaces, QueriesOutsideTheListAnswerTheirFallback)
{
    SlaSupport set(nullptr);
    set.assignSurfaces({surfaceOfType(SupportSurface::TypeScaffold), surfaceOfType(SupportSurface::TypeColumn)});
    for (int index : {-2, -1, 2, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(set.surfaceAt(index), nullptr);
        EXPECT_EQ(set.surfaceSupportType(index), 0);
        EXPECT_EQ(set.surfaceValue1(index), 0.0);
        EXPECT_EQ(set.surfaceValue2(index), 0.0);
        EXPECT_EQ(set.surfaceExtent(index), 0.0);
        EXPECT_EQ(set.surfaceItemCount(index), 0);
        EXPECT_EQ(set.surfaceCenter(index), nullptr);
        EXPECT_FALSE(set.surfaceHasExtraColumns(index));
        EXPECT_FALSE(set.surfaceHasExtraWalls(index));
        EXPECT_FALSE(set.surfaceHasSupport(index));
        EXPECT_FALSE(set.surfaceStateTest2(index));
        Point3d lower(1, 2, 3), upper(4, 5, 6);
        EXPECT_EQ(set.surfaceBounds(index, lower, upper), 0);
        EXPECT_EQ(lower, Point3d(1, 2, 3));
        EXPECT_EQ(upper, Point3d(4, 5, 6));
    }
}

TEST(SlaSupportSurfaces, CollectsAllSurfacesOrThoseWithAType)
{
    SlaSupport set(nullptr);
    EXPECT_TRUE(set.collectSurfaces(true).empty());
    set.assignSurfaces({surfaceOfType(SupportSurface::TypeScaffold), surfaceOfType(SupportSurface::TypeNone),
                        surfaceOfType(SupportSurface::TypeTreeColumn)});
    EXPECT_EQ(set.collectSurfaces(true), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(set.collectSurfaces(false), (std::vector<int>{0, 2}));
}

// The set's selection angle of a surface is the surface's own; a new one waits to be
// applied. The default record answers for an index beyond the list.
TEST(SlaSupportSurfaces, SelectionAngleReachesTheSurface)
{
    SlaSupport set(nullptr);
    auto *surface = new TestSurface;
    surface->setSelectionAngle(30, true);
    set.assignSurfaces({surface});
    EXPECT_EQ(set.setSelectionAngle(0, 50), 0);
    EXPECT_EQ(surface->selectionAngle(), 50.0);
    EXPECT_EQ(surface->appliedSelectionAngle(), 30.0);
    EXPECT_EQ(set.selectionAngle(0), 50.0);
    EXPECT_EQ(set.selectionAngle(-1), 30.0);
    set.setSelectionAngle(1, 70);
    EXPECT_EQ(set.selectionAngle(1), 30.0) << "nothing written beyond the list";
    EXPECT_EQ(surface->selectionAngle(), 50.0);
}

// Surfaces taken out of the list are deleted, leaving the triangles' numbers and the
// edges' ids and states as the mesh has them; those listed again stay.
TEST(SlaSupportSurfaces, AssignDeletesTheSurfacesItTakesOutWithoutTouchingTheMesh)
{
    ShelledMesh mesh(downwardBowl(4, 0));
    SlaSupport set(nullptr);
    std::unique_ptr<TestSurface> ceiling = ceilingSurface(mesh);
    std::vector<StlEdge *> edges = ceiling->outline()->edges();
    for (StlEdge *e : edges)
        e->setState(2);
    TestSurface *kept = surfaceOfType(SupportSurface::TypeWall);
    set.assignSurfaces({ceiling.release(), kept});
    set.assignSurfaces({kept});
    ASSERT_EQ(set.surfaceCount(), 1);
    EXPECT_EQ(set.surfaceAt(0), kept);
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
        EXPECT_EQ(mesh.triangleAt(i)->surfaceNumber(), 1u) << i;
    for (StlEdge *e : edges) {
        EXPECT_EQ(e->index(), 1u);
        EXPECT_EQ(e->state(), 2);
        e->setState(0);
    }
    set.assignSurfaces({});
    EXPECT_EQ(set.surfaceCount(), 0);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Without regions the new surface is still made, empty, at the end of the list.
TEST(SlaSupportSurfaces, NewSurfaceFromNoRegionIsEmptyAndListed)
{
    SlaSupport set(nullptr);
    set.assignSurfaces({surfaceOfType(SupportSurface::TypeNone)});
    EXPECT_EQ(set.newSurfaceFromMarkedTriangles({}, {}, 40), 0);
    ASSERT_EQ(set.surfaceCount(), 2);
    const SupportSurface &made = *set.surfaceAt(1);
    EXPECT_EQ(made.index(), 1);
    EXPECT_EQ(made.owner(), &set);
    EXPECT_EQ(made.triangleCount(), 0);
    EXPECT_EQ(made.selectionAngle(), 40.0);
    EXPECT_EQ(made.appliedSelectionAngle(), 40.0);
}
