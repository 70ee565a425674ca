#include "SlaSupport.h"

#include "ColumnFixtures.h"
#include "PatchFixtures.h"
#include "SurfaceFixtures.h"
#include "Triangle2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The owner the plate starts from: a mesh object whose box is the given one.
std::unique_ptr<StlObject> objectWithBox(const Point3d &low, const Point3d &high)
{
    return objectOfBoxes({{low, high}});
}

// The 4 x 4 ceiling at z = 10 as a prepared surface with its offsets and base loops, whose
// support (a fake of the type's kind) shows triangles on the platform.
std::unique_ptr<TestSurface> supportedCeiling(ShelledMesh &mesh, int type)
{
    std::unique_ptr<TestSurface> surface = surfaceOf(mesh, 0, 30);
    surface->refreshOutline();
    surface->useSupport(type, std::make_unique<FakeSupport>(2, 0.0f));
    return surface;
}

} // namespace

// The plate is the box under the object, its lower corner kept off the platform's origin:
// eight vertices and twelve outward triangles that read back as one closed box.
TEST(SlaSupportBase, PlateIsTheClosedBoxUnderTheObject)
{
    struct Case
    {
        const char *name;
        Point3d low, high;
        double xmin, ymin;
    };
    const Case cases[] = {
        {"inside the platform", {2, 3, 1}, {12, 8, 5}, 2, 3},
        {"below the origin in x", {-3, 3, 1}, {12, 8, 5}, 1e-6, 3},
        {"below the origin in y", {2, -0.5, 1}, {12, 8, 5}, 2, 1e-6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<StlObject> object = objectWithBox(c.low, c.high);
        SlaSupport set(object.get());
        set.addBase = true;
        set.baseThickness = 0.4;
        set.buildBasePlate();
        ASSERT_EQ(set.baseTriangles().size(), 12u);
        Point3d low = *set.baseTriangles()[0]->vertexPosition(0);
        Point3d high = low;
        for (const SupportGen::SlaTriangle *t : set.baseTriangles())
            for (int i = 0; i < 3; ++i) {
                const Point3d &p = *t->vertexPosition(i);
                low = Point3d(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                high = Point3d(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            }
        EXPECT_EQ(low, Point3d(c.xmin, c.ymin, 0));
        EXPECT_EQ(high, Point3d(12, 8, 0.4));

        std::vector<SupportFacet *> facets;
        for (const SupportGen::SlaTriangle *t : set.baseTriangles())
            SupportGen::appendFacet(facets, *t);
        const ReadBack r = readBack(facets);
        expectClosedSolids(r);
        EXPECT_EQ(r.shells, 1u);
        EXPECT_EQ(r.vertices, 8u);
        EXPECT_NEAR(r.volume, (12 - c.xmin) * (8 - c.ymin) * 0.4, 1e-4);
    }
}

// The plate takes in every surface's box, also where it reaches beyond the object.
TEST(SlaSupportBase, PlateTakesInTheSurfaces)
{
    ShelledMesh mesh(downwardBowl(4, 0));
    const std::unique_ptr<StlObject> object = objectWithBox({1, 1, 0}, {3, 2, 1});
    SlaSupport set(object.get());
    set.assignSurfaces({surfaceOf(mesh, 0, 30).release()});
    set.addBase = true;
    set.buildBasePlate();
    std::vector<SupportFacet *> facets;
    EXPECT_EQ(set.exportBaseSupport(facets), 0);
    ASSERT_EQ(facets.size(), 12u);
    const ReadBack r = readBack(facets);
    expectClosedSolids(r);
    EXPECT_NEAR(r.volume, (4 - 1e-6) * (4 - 1e-6) * 0.1, 1e-5) << "the ceiling spans 0 to 4 in x and y";
}

// No plate without the switch or with an unusable thickness; no export without a plate or
// without surfaces, and an old plate goes when the switch is off.
TEST(SlaSupportBase, NoPlateOrNoExport)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        bool addBase;
        double thickness;
        bool withSurface;
        std::size_t plateTriangles;
        std::size_t exported;
    };
    const Case cases[] = {
        {"base switched off", false, 0.1, true, 0, 0},
        {"thickness NaN", true, nan, true, 0, 0},
        {"thickness infinite", true, inf, true, 0, 0},
        {"thickness 0", true, 0, true, 0, 0},
        {"no surfaces", true, 0.1, false, 12, 0},
        {"a plate and a surface", true, 0.1, true, 12, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<StlObject> object = objectWithBox({1, 1, 0}, {3, 2, 1});
        SlaSupport set(object.get());
        if (c.withSurface)
            set.assignSurfaces({new SupportSurface});
        set.addBase = true;
        set.buildBasePlate();
        set.addBase = c.addBase;
        set.baseThickness = c.thickness;
        set.buildBasePlate();
        EXPECT_EQ(set.baseTriangles().size(), c.plateTriangles);
        std::vector<SupportFacet *> facets;
        set.exportBaseSupport(facets);
        EXPECT_EQ(facets.size(), c.exported);
        SupportGen::releaseFacets(facets);
    }
}

// The slab that follows the outlines is closed: every outline side of every base triangle
// gets its wall, whatever slot it took, with a unit normal facing out.
TEST(SlaSupportBase, AlignedSlabIsClosed)
{
    ShelledMesh mesh(downwardBowl(4, 0));
    SlaSupport set(nullptr);
    set.assignSurfaces({supportedCeiling(mesh, SupportSurface::TypeWall).release()});
    set.addBase = true;
    set.alignSurfaces = true;
    set.baseThickness = 0.25;
    std::vector<const SupportGen::Triangle2D *> base;
    set.collectOutlineTriangles(base);
    ASSERT_FALSE(base.empty());
    double area = 0;
    for (const SupportGen::Triangle2D *t : base) {
        const Point2D u = t->vertex(1) - t->vertex(0);
        const Point2D v = t->vertex(2) - t->vertex(0);
        area += std::fabs(u.x * v.y - u.y * v.x) / 2;
    }

    std::vector<SupportFacet *> facets;
    EXPECT_EQ(set.buildBaseSupport(facets), 0);
    for (const SupportFacet *f : facets)
        EXPECT_NEAR(std::hypot(f->normal[0], f->normal[1], f->normal[2]), 1, 1e-6);
    const ReadBack r = readBack(facets);
    expectClosedSolids(r);
    EXPECT_NEAR(r.volume, area * 0.25, 1e-4);

    LogCapture log;
    set.baseThickness = std::numeric_limits<double>::quiet_NaN();
    set.buildBaseSupport(facets);
    EXPECT_TRUE(facets.empty()) << "no slab of NaN thickness";
    EXPECT_EQ(log.linesWith("no base built"), 1);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Only Scaffold, Wall, Column and Shoring surfaces lend their base triangles, and only
// while both switches are on.
TEST(SlaSupportBase, OutlineTrianglesComeFromTypedSurfacesOnly)
{
    struct Case
    {
        const char *name;
        int type;
        bool addBase, alignSurfaces;
        bool collected;
    };
    const Case cases[] = {
        {"scaffold", SupportSurface::TypeScaffold, true, true, true},
        {"shoring", SupportSurface::TypeShoring, true, true, true},
        {"none", SupportSurface::TypeNone, true, true, false},
        {"tree column", SupportSurface::TypeTreeColumn, true, true, false},
        {"not aligned", SupportSurface::TypeWall, true, false, false},
        {"no base", SupportSurface::TypeWall, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelledMesh mesh(downwardBowl(4, 0));
        SlaSupport set(nullptr);
        set.assignSurfaces({supportedCeiling(mesh, c.type).release()});
        set.addBase = c.addBase;
        set.alignSurfaces = c.alignSurfaces;
        std::vector<const SupportGen::Triangle2D *> base;
        set.collectOutlineTriangles(base);
        EXPECT_EQ(!base.empty(), c.collected);
        std::vector<SupportFacet *> facets;
        set.buildBaseSupport(facets);
        EXPECT_EQ(!facets.empty(), c.collected);
        SupportGen::releaseFacets(facets);
    }
}

// The volume export is every surface's, in surface order.
TEST(SlaSupportBase, VolumeSupportFollowsTheSurfaces)
{
    SlaSupport set(nullptr);
    std::vector<SupportSurface *> surfaces;
    for (float tag : {1.0f, 2.0f, 3.0f}) {
        auto *surface = new TestSurface;
        surface->useSupport(SupportSurface::TypeColumn, std::make_unique<FakeSupport>(1, tag));
        surfaces.push_back(surface);
    }
    set.assignSurfaces(surfaces);
    std::vector<SupportFacet *> facets;
    EXPECT_EQ(set.collectVolumeSupport(facets), 0);
    EXPECT_EQ(exportedTags(facets), (std::vector<float>{1, 2, 3}));
}

// Renumbering from a position gives the later surfaces their positions as index and
// stamps the new ids into their triangles and outline edges; earlier ones keep theirs.
TEST(SlaSupportBase, RenumberingRestampsTheLaterSurfaces)
{
    ShelledMesh mesh(threePatches());
    SlaSupport set(nullptr);
    std::vector<SupportSurface *> surfaces;
    for (int k = 0; k < 3; ++k) {
        surfaces.push_back(patchSurface(mesh, k, false));
        surfaces.back()->setIndex(k + 4);
        surfaces.back()->tagTriangles();
    }
    set.assignSurfaces(surfaces);
    set.renumberSurfaces(1);

    const std::uint32_t expectedIds[] = {5, 2, 3};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const SupportSurface &surface = *set.surfaceAt(k);
        EXPECT_EQ(surface.surfaceId(), expectedIds[k]);
        for (const StlTriangle *t : surface.triangles())
            EXPECT_EQ(t->surfaceNumber(), expectedIds[k]);
        for (const StlEdge *e : surface.outline()->edges())
            EXPECT_EQ(e->index(), expectedIds[k]);
    }
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}
