#include "SlaSupport.h"

#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Three separate 2 x 2 patches facing down at z = 10, 5 mm apart in x: triangles 8k to
// 8k + 7 are patch k.
MeshShape threePatches()
{
    MeshShape patches;
    for (int k = 0; k < 3; ++k) {
        MeshShape patch = MeshShapes::reversed(MeshShapes::grid(2));
        for (Point3d &p : patch.positions)
            p = Point3d(p.x + 5 * k, p.y, 10);
        MeshShapes::append(patches, patch);
    }
    return patches;
}

// Patch k as a tagged surface of index k with its outline edges and, for a tree, a tree.
TestSurface *patchSurface(ShelledMesh &mesh, int k, bool tree)
{
    auto *surface = new TestSurface;
    surface->setIndex(k);
    std::vector<StlTriangle *> triangles;
    for (int i = 0; i < 8; ++i)
        triangles.push_back(mesh.triangle(8 * k + i));
    surface->addTriangles(triangles);
    surface->tagTriangles();
    surface->setBoundaryEdges(mesh.outlineOf(surface->surfaceId()));
    surface->prepareOutline();
    if (tree) {
        surface->m_tree = std::make_unique<SupportTree>();
        surface->m_supportType = SupportSurface::TypeTreeColumn;
    }
    return surface;
}

} // namespace

// A tree surface set to None leaves the list and the later surfaces take its place with
// matching triangle and edge ids; any other type leaves it as it is.
TEST(SlaSupportGeneration, TreeSurfaceLeavesOnlyForNone)
{
    struct Case
    {
        const char *name;
        int type;
        int answer;
        int surfacesLeft;
    };
    const Case cases[] = {{"none", SupportSurface::TypeNone, 1, 2}, {"wall", SupportSurface::TypeWall, 0, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelledMesh mesh(threePatches());
        SlaSupport set(nullptr);
        set.assignSurfaces({patchSurface(mesh, 0, true), patchSurface(mesh, 1, true), patchSurface(mesh, 2, true)});
        set.prepareSurfaces();
        const SupportSurface *second = set.surfaceAt(1);
        EXPECT_EQ(set.setSurfaceSupportType(0, c.type), c.answer);
        ASSERT_EQ(set.surfaceCount(), c.surfacesLeft);
        if (c.surfacesLeft == 2) {
            EXPECT_EQ(set.surfaceAt(0), second);
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(mesh.triangle(k)->surfaceNumber(), 0u) << "the removed surface's triangles";
        }
        for (int i = 0; i < set.surfaceCount(); ++i) {
            const SupportSurface &surface = *set.surfaceAt(i);
            EXPECT_EQ(surface.index(), i);
            for (const StlTriangle *t : surface.triangles())
                EXPECT_EQ(t->surfaceNumber(), std::uint32_t(i + 1));
            for (const StlEdge *e : surface.outline()->edges())
                EXPECT_EQ(e->index(), std::uint32_t(i + 1));
        }
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// An index outside the list changes nothing, and an update without surfaces does nothing.
TEST(SlaSupportGeneration, IndicesOutsideTheListDoNothing)
{
    SlaSupport empty(nullptr);
    EXPECT_EQ(empty.buildAll(), 0);
    EXPECT_EQ(empty.updateSurfaceSupport(-1), 0);
    EXPECT_EQ(empty.updateSurfaceSupport(0), 0);
    EXPECT_EQ(empty.setSurfaceSupportType(0, SupportSurface::TypeWall), 0);
    EXPECT_EQ(empty.setSurfaceSupportType(-1, SupportSurface::TypeWall), 0);
    EXPECT_EQ(empty.surfaceCount(), 0);
}
