#include "SupportObjectFixtures.h"

#include "SupportKinds.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace {

using Kinds = SupportSurface::AutoTypeKinds;

// The n x n grid facing down at z = 10, stretched to width x depth.
MeshShape downwardRectangle(double width, double depth, int n)
{
    MeshShape shape = downwardBowl(n, 0, 10);
    for (Point3d &p : shape.positions) {
        p.x *= width / n;
        p.y *= depth / n;
    }
    return shape;
}

// A disc of radius 5 facing down at z = 10: a fan of 32 triangles.
MeshShape downwardDisc()
{
    constexpr int Segments = 32;
    MeshShape shape;
    shape.positions.push_back({0, 0, 10});
    for (int i = 0; i < Segments; ++i) {
        const double a = 2 * 3.141592653589793 * i / Segments;
        shape.positions.push_back({5 * std::cos(a), 5 * std::sin(a), 10});
    }
    for (int i = 0; i < Segments; ++i)
        shape.faces.push_back({0, 1 + i, 1 + (i + 1) % Segments});
    return MeshShapes::reversed(shape);
}

struct Shaped
{
    explicit Shaped(const MeshShape &shape) : mesh(shape), surface(surfaceOf<ObjectSurface>(mesh, 3, 30)) {}
    ShelledMesh mesh;
    std::unique_ptr<ObjectSurface> surface;
};

bool carryTheId(const SupportSurface &surface)
{
    for (const StlTriangle *t : surface.triangles())
        if (t->surfaceNumber() != surface.surfaceId())
            return false;
    return !surface.triangles().empty();
}

} // namespace

// The choice's result table: the Column test first, then the Wall test on elongated and
// narrow surfaces, then Scaffold, else the first kind allowed. Shapes: a 1 x 1 square
// (area 1, the filter), a 1.5 x 1 rectangle (area 1.5, MaxArea), a 4 x 4 square
// (P² / A = 16) and an 80 x 4 strip (P² / A = 88, average width about 4).
TEST(SupportSurfaceTypeChoiceTest, ChoosesByTheResultTable)
{
    const Kinds all;
    struct Case
    {
        const char *name;
        double width;
        double depth;
        Kinds kinds;
        double filter;
        double maxAverageWidth;
        int type;
    };
    const Case cases[] = {
        {"area equal to the filter: a Column", 1, 1, all, 1, 10, SupportSurface::TypeColumn},
        {"below the filter: None", 1, 1, all, 1.01, 10, SupportSurface::TypeNone},
        {"area equal to MaxArea: no Column", 1.5, 1, all, 1, 10, SupportSurface::TypeScaffold},
        {"square: Scaffold", 4, 4, all, 1, 10, SupportSurface::TypeScaffold},
        {"long and narrow: Wall", 80, 4, all, 1, 10, SupportSurface::TypeWall},
        {"long but too wide: Scaffold", 80, 4, all, 1, 2, SupportSurface::TypeScaffold},
        {"long and narrow, Wall off: Scaffold", 80, 4, {true, false, true, true}, 1, 10,
         SupportSurface::TypeScaffold},
        {"square, Scaffold off: Wall by the first kind", 4, 4, {false, true, true, true}, 1, 10,
         SupportSurface::TypeWall},
        {"long but too wide, Scaffold off: Wall", 80, 4, {false, true, true, true}, 1, 2,
         SupportSurface::TypeWall},
        {"square, only Column and Shoring: Column", 4, 4, {false, false, true, true}, 1, 10,
         SupportSurface::TypeColumn},
        {"Column and Scaffold, not small: Scaffold", 4, 4, {true, false, true, false}, 1, 10,
         SupportSurface::TypeScaffold},
        {"only Shoring, small", 1, 1, {false, false, false, true}, 1, 10, SupportSurface::TypeShoring},
        {"only Shoring, long", 80, 4, {false, false, false, true}, 1, 10, SupportSurface::TypeShoring},
        {"no kind allowed", 4, 4, {false, false, false, false}, 1, 10, SupportSurface::TypeNone},
        {"a NaN filter lets every surface through", 1, 1, all, std::nan(""), 10, SupportSurface::TypeColumn},
        {"a NaN average width makes no Wall", 80, 4, all, 1, std::nan(""), SupportSurface::TypeScaffold},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shaped s(downwardRectangle(c.width, c.depth, 8));
        ObjectSurface &surface = *s.surface;
        for (StlTriangle *t : surface.triangles())
            t->setFlags(t->flags() & 0xFFF);
        EXPECT_EQ(surface.chooseSupportType(c.filter, 1.5, 50, c.maxAverageWidth, c.kinds), 0);
        EXPECT_EQ(surface.supportType(), c.type);
        const int kinds[] = {0, SupportKinds::Scaffold, SupportKinds::Wall, SupportKinds::Column,
                             SupportKinds::Shoring};
        EXPECT_EQ(surface.m_current ? surface.m_current->kind() : 0, kinds[c.type]);
        const int objects = (surface.m_scaffold != nullptr) + (surface.m_wall != nullptr)
                            + (surface.m_column != nullptr) + (surface.m_shoring != nullptr);
        EXPECT_EQ(objects, c.type == SupportSurface::TypeNone ? 0 : 1);
        EXPECT_NEAR(surface.area(), c.width * c.depth, 1e-9);
        EXPECT_TRUE(carryTheId(surface));
        const double p = 2 * (c.width + c.depth);
        EXPECT_NEAR(surface.outline()->averageWidth(), (p - std::sqrt(p * p - 16 * c.width * c.depth)) / 4, 1e-9);
        EXPECT_EQ(checkMeshConsistency(s.mesh), "");
    }
}

// P² / A of a disc is close to 4π, below 16: no rectangle has its perimeter and area, and
// the outline gets a quarter of the perimeter, also when a MinScaleFactor below 16 sends
// the disc through the Wall test (whose skeleton the width sizes).
TEST(SupportSurfaceTypeChoiceTest, CircleLikeSurfaceGetsAQuarterOfItsPerimeter)
{
    for (double minScaleFactor : {50.0, 10.0}) {
        SCOPED_TRACE("MinScaleFactor " + std::to_string(minScaleFactor));
        Shaped s(downwardDisc());
        ObjectSurface &surface = *s.surface;
        const double p = surface.perimeter();
        ASSERT_LT(p * p, 16 * surface.area());
        surface.chooseSupportType(1, 1.5, minScaleFactor, 0.1, Kinds());
        EXPECT_EQ(surface.supportType(), SupportSurface::TypeScaffold);
        EXPECT_EQ(surface.outline()->hasSkeleton(), minScaleFactor < 16);
        EXPECT_DOUBLE_EQ(surface.outline()->averageWidth(), p / 4);
        EXPECT_EQ(checkMeshConsistency(s.mesh), "");
    }
}

// A surface without outline or without area has nothing to judge: it gets None and no
// object, while its triangles still take the id.
TEST(SupportSurfaceTypeChoiceTest, SurfaceWithoutOutlineOrAreaGetsNone)
{
    {
        SCOPED_TRACE("empty surface");
        ObjectSurface surface;
        EXPECT_EQ(surface.chooseSupportType(-1, 1.5, 50, 10, Kinds()), 0);
        EXPECT_EQ(surface.supportType(), SupportSurface::TypeNone);
        EXPECT_EQ(surface.m_current, nullptr);
        EXPECT_EQ(surface.outline(), nullptr);
    }
    {
        SCOPED_TRACE("outline without edges");
        ObjectSurface surface;
        surface.setBoundaryEdges({});
        surface.chooseSupportType(-1, 1.5, 50, 10, Kinds());
        EXPECT_EQ(surface.supportType(), SupportSurface::TypeNone);
        EXPECT_EQ(surface.m_current, nullptr);
    }
    {
        SCOPED_TRACE("triangles without an outline");
        ShelledMesh mesh(downwardRectangle(4, 4, 4));
        ObjectSurface surface;
        surface.setIndex(1);
        surface.addTriangles({mesh.triangle(0), mesh.triangle(1)});
        surface.chooseSupportType(-1, 1.5, 50, 10, Kinds());
        EXPECT_EQ(surface.supportType(), SupportSurface::TypeNone);
        EXPECT_EQ(surface.m_current, nullptr);
        EXPECT_NEAR(surface.area(), 1, 1e-9);
        EXPECT_TRUE(carryTheId(surface));
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// The width for a Wall again: the rectangle's shorter side, or the side of the square of
// the area where no rectangle fits; an outline that has its skeleton keeps its width.
TEST(SupportSurfaceTypeChoiceTest, UpdateAverageWidthUnlessThereIsASkeleton)
{
    {
        SCOPED_TRACE("strip");
        Shaped s(downwardRectangle(80, 4, 8));
        s.surface->outline()->computeOffsets(); // as a generation leaves it
        s.surface->outline()->setAverageWidth(7);
        EXPECT_EQ(s.surface->updateAverageWidth(), 0);
        EXPECT_NEAR(s.surface->outline()->averageWidth(), 4, 1e-9);
        EXPECT_TRUE(s.surface->outline()->hasSkeleton());
        s.surface->outline()->setAverageWidth(7);
        s.surface->updateAverageWidth();
        EXPECT_EQ(s.surface->outline()->averageWidth(), 7);
        EXPECT_EQ(checkMeshConsistency(s.mesh), "");
    }
    {
        SCOPED_TRACE("disc");
        Shaped s(downwardDisc());
        s.surface->computeBoundsAndArea();
        s.surface->updateAverageWidth();
        EXPECT_DOUBLE_EQ(s.surface->outline()->averageWidth(), std::sqrt(s.surface->area()));
        EXPECT_EQ(checkMeshConsistency(s.mesh), "");
    }
    ObjectSurface bare;
    EXPECT_EQ(bare.updateAverageWidth(), 0);
}
