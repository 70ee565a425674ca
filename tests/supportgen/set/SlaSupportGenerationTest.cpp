#include "SlaSupport.h"

#include "PatchFixtures.h"
#include "SupportObjectFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

namespace {

// The ceiling of the surface tests (z = 10 over [0, 4]^2, a floor at z = 2) with a set
// owned by its mesh that lists the ceiling's prepared surface.
struct CeilingSet
{
    CeilingSet() : mesh(ceilingShape(true)), set(&mesh)
    {
        set.assignSurfaces({surfaceOf<ObjectSurface>(mesh, 0, 30).release()});
        set.prepareSurfaces();
        surface().refreshOutline();
    }
    ObjectSurface &surface() { return static_cast<ObjectSurface &>(*set.surfaceAt(0)); }

    ShelledMesh mesh;
    SlaSupport set;
};

} // namespace

// With every automatic kind switched off no type is chosen, but a surface that has a type
// gets its kind's values and is built.
TEST(SlaSupportGeneration, SwitchesOffChooseNothingButBuild)
{
    struct Case
    {
        const char *name;
        int type;
        bool built;
    };
    const Case cases[] = {{"no type yet", SupportSurface::TypeNone, false},
                          {"a Column already", SupportSurface::TypeColumn, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CeilingSet s;
        s.set.setAutoTypeKinds(false, false, false, false);
        s.set.setKindTeethTipWidth(SupportSurface::TypeColumn, 0.35);
        s.surface().setSupportType(c.type);
        EXPECT_EQ(s.set.buildAll(), 0);
        EXPECT_EQ(s.surface().supportType(), c.type);
        EXPECT_EQ(s.surface().hasVisibleTriangles(), c.built);
        if (c.built) {
            EXPECT_EQ(s.surface().m_current->teethTipWidth(), 0.35);
        }
        EXPECT_EQ(checkMeshConsistency(s.mesh), "");
    }
}

// A type change pushes the kind's values only when it had to make the kind's object; a
// Column that was one already is not rebuilt.
TEST(SlaSupportGeneration, TypeChangePushesOnlyForANewObject)
{
    struct Case
    {
        const char *name;
        int before, after;
        int answer;
        bool pushed;
    };
    const Case cases[] = {
        {"wall on a new surface", SupportSurface::TypeNone, SupportSurface::TypeWall, 2, true},
        {"column on a new surface", SupportSurface::TypeNone, SupportSurface::TypeColumn, 2, true},
        {"column on a column", SupportSurface::TypeColumn, SupportSurface::TypeColumn, 0, false},
        {"scaffold on a scaffold", SupportSurface::TypeScaffold, SupportSurface::TypeScaffold, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CeilingSet s;
        s.surface().setSupportType(c.before);
        for (int kind = SupportSurface::TypeScaffold; kind <= SupportSurface::TypeShoring; ++kind)
            s.set.setKindTeethTipWidth(kind, 0.45);
        EXPECT_EQ(s.set.setSurfaceSupportType(0, c.after), c.answer);
        EXPECT_EQ(s.surface().supportType(), c.after);
        ASSERT_NE(s.surface().m_current, nullptr);
        EXPECT_EQ(s.surface().m_current->teethTipWidth() == 0.45, c.pushed);
        EXPECT_EQ(checkMeshConsistency(s.mesh), "");
    }
}

// A surface made from no marked region is still appended, empty and of type None.
TEST(SlaSupportGeneration, NoMarkedRegionStillMakesASurface)
{
    CeilingSet s;
    EXPECT_EQ(s.set.newSurfaceFromMarkedTriangles({}, {}, 40), 0);
    ASSERT_EQ(s.set.surfaceCount(), 2);
    const SupportSurface &made = *s.set.surfaceAt(1);
    EXPECT_EQ(made.index(), 1);
    EXPECT_EQ(made.owner(), &s.set);
    EXPECT_EQ(made.triangleCount(), 0);
    EXPECT_EQ(made.supportType(), SupportSurface::TypeNone);
    EXPECT_EQ(made.appliedSelectionAngle(), 40);
    EXPECT_EQ(checkMeshConsistency(s.mesh), "");
}
