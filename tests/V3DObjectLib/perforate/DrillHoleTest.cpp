#include "Perforator.h"

#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

// Drilling holes into closed meshes, with the object table's follow-up, and the shrinking of
// the removed part.

namespace {

// Area of the 30-gon inscribed in the circle of radius r: 15 r² sin 12°.
double polygonArea(double r) { return 15 * r * r * std::sin(12 * 3.141592653589793 / 180); }

// The shape as an import builds it, with the octree and bad-edge list the hole dialog has.
void buildForDrilling(StlObject &object, const MeshShape &shape)
{
    MeshShapes::addShape(object, shape);
    object.buildEdges(false);
    object.buildShells(false);
    object.updateBoundingBox(true);
    object.computeAreaAndVolume();
    object.rebuildOctree();
    object.collectBorderEdges();
}

struct Drilling
{
    int result = -1;
    std::vector<StlTriangle *> removed;
    std::vector<StlShell *> merged, absorbed;
};

// A vertical hole of radius r down from the top point.
void aimDown(Perforator &perforator, StlObject &object, const Point3d &top, double length, double r)
{
    perforator.setObject(&object);
    perforator.setPosition(top);
    perforator.setDirection({0, 0, -1});
    perforator.setLength(length);
    perforator.setBaseRadius(r);
    perforator.setTopRadius(r);
}

Drilling drill(StlObject &object, Perforator &perforator)
{
    Drilling d;
    d.result = object.drillHole(perforator, d.removed, d.merged, d.absorbed);
    return d;
}

// The object table's follow-up: shells rebuilt (the absorbed ones freed), bad-edge list
// refilled, creases at 20 degrees; then the measures.
void followUp(StlObject &object, Drilling &d)
{
    for (StlShell *shell : d.absorbed)
        object.releaseShellLists(shell, false);
    d.absorbed.clear();
    object.buildShells(false);
    object.collectSharpEdges(20);
    object.computeAreaAndVolume();
}

// The closed plug built from the removed part, as the object table builds it.
std::unique_ptr<StlObject> removedPart(Perforator &perforator)
{
    std::vector<float *> facets;
    perforator.removedPartFacets(facets);
    auto plug = std::make_unique<StlObject>();
    plug->loadTriangles(facets, true);
    for (float *facet : facets)
        delete[] facet;
    plug->buildEdges(false);
    plug->buildShells(false);
    plug->computeAreaAndVolume();
    return plug;
}

bool namesShell(const StlObject &object, const StlShell *shell)
{
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i)
        if (object.triangleAt(i)->shell() == shell)
            return true;
    return false;
}

} // namespace

// A cylinder of radius 1 through a 10 mm cube: the wall is the 30-gon's side, the caps of
// the cutter and the cube's surface inside it are gone, and the removed part is the
// 30-gon prism.
TEST(DrillHoleTest, ThroughACube)
{
    StlObject cube;
    buildForDrilling(cube, MeshShapes::cube(10));
    Perforator perforator;
    aimDown(perforator, cube, {5.13, 4.91, 10}, 10, 1);
    ASSERT_FALSE(perforator.rebuild());
    perforator.setKeepRemovedPart(true);

    Drilling d = drill(cube, perforator);
    ASSERT_EQ(d.result, 0);
    EXPECT_FALSE(d.removed.empty());
    ASSERT_EQ(d.merged.size(), 1u);
    EXPECT_TRUE(d.absorbed.empty());
    // Nothing in the object keeps the cutter's shell, which goes with the perforator.
    EXPECT_FALSE(namesShell(cube, perforator.cutterShell()));
    for (const StlTriangle *t : d.removed)
        EXPECT_TRUE(t->isDeleted());

    const std::unique_ptr<StlObject> plug = removedPart(perforator);
    EXPECT_NEAR(plug->volume(), polygonArea(1) * 10, 1e-3);
    EXPECT_EQ(checkMeshConsistency(*plug), "");

    followUp(cube, d);
    EXPECT_EQ(cube.badEdgeCount(), 0);
    EXPECT_EQ(cube.shells().size(), 1u);
    EXPECT_NEAR(cube.volume(), 1000 - polygonArea(1) * 10, 1e-3);
    EXPECT_NEAR(cube.volume(), 968.813, 5e-4);
    EXPECT_EQ(checkMeshConsistency(cube), "");
}

// A cube of side 3 with a cavity of side 1 at its centre, drilled top to bottom: the cutter
// falls into five patches seeing 0, 1, 2, 3 and 4 object triangles above them; the two
// inside the solid walls (1 and 3) stay. The hole joins the cavity to the outside.
TEST(DrillHoleTest, PatchesInsideTheSolidStay)
{
    StlObject block;
    buildForDrilling(block, MeshShapes::nestedCubes(3, 1, true));
    ASSERT_EQ(block.shells().size(), 2u);
    const double before = block.volume();
    Perforator perforator;
    const double r = 0.2;
    aimDown(perforator, block, {1.53, 1.46, 3}, 3, r);
    ASSERT_FALSE(perforator.rebuild());

    Drilling d = drill(block, perforator);
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(perforator.patches().size(), 2u);
    perforator.clearPatches();
    followUp(block, d);
    EXPECT_EQ(block.badEdgeCount(), 0);
    EXPECT_EQ(block.shells().size(), 1u);
    EXPECT_NEAR(block.volume(), before - polygonArea(r) * 2, 1e-6);
    EXPECT_EQ(checkMeshConsistency(block), "");
}

// A hole from outside into a spherical cavity joins the two shells: the wall goes into the
// larger (the cavity, 224 triangles against the cube's 12), which absorbs the other.
TEST(DrillHoleTest, HoleJoiningTwoShellsMergesThemIntoTheLarger)
{
    MeshShape shape = MeshShapes::cube(10);
    MeshShapes::append(shape, MeshShapes::reversed(MeshShapes::sphere({5, 5, 5}, 3, 8, 16)));
    StlObject object;
    buildForDrilling(object, shape);
    ASSERT_EQ(object.shells().size(), 2u);
    StlShell *cavity = object.shells()[0]->triangleCount() > object.shells()[1]->triangleCount() ? object.shells()[0]
                                                                                                 : object.shells()[1];
    StlShell *outside = cavity == object.shells()[0] ? object.shells()[1] : object.shells()[0];
    Perforator perforator;
    // Down from the top into the cavity, ending inside it.
    aimDown(perforator, object, {5.17, 4.83, 10}, 4, 0.5);
    ASSERT_FALSE(perforator.rebuild());

    Drilling d = drill(object, perforator);
    ASSERT_EQ(d.result, 0);
    ASSERT_EQ(d.merged.size(), 1u);
    EXPECT_EQ(d.merged[0], cavity);
    ASSERT_EQ(d.absorbed.size(), 1u);
    EXPECT_EQ(d.absorbed[0], outside);
    EXPECT_EQ(outside->mergedInto(), cavity);
    EXPECT_EQ(std::count(object.shells().begin(), object.shells().end(), outside), 0);
    perforator.clearPatches();
    followUp(object, d);
    EXPECT_EQ(object.badEdgeCount(), 0);
    EXPECT_EQ(object.shells().size(), 1u);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

// 0 drilled, 1 nothing to drill with or in, 2 the cutter touches nothing; only 0 changes
// the object.
TEST(DrillHoleTest, ResultCodes)
{
    struct Case
    {
        const char *name;
        Point3d top;
        double radius;
        bool withOctree;
        bool otherObject;
        int expected;
    };
    const Case cases[] = {
        {"drilled", {5.13, 4.91, 10}, 1, true, false, 0},
        {"beside the cube", {30, 30, 10}, 1, true, false, 2},
        {"no octree", {5.13, 4.91, 10}, 1, false, false, 1},
        {"no cutter", {5.13, 4.91, 10}, 0, true, false, 1},
        {"cutter of another object", {5.13, 4.91, 10}, 1, true, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject cube, other;
        buildForDrilling(cube, MeshShapes::cube(10));
        if (!c.withOctree)
            cube.deleteOctree();
        Perforator perforator;
        aimDown(perforator, c.otherObject ? other : cube, c.top, 10, c.radius);
        perforator.rebuild();
        const std::uint32_t triangles = cube.triangleCount(), live = cube.liveTriangleCount();
        const std::size_t vertices = cube.vertices().size();
        const std::uint32_t edges = cube.edgeCount();

        Drilling d = drill(cube, perforator);
        EXPECT_EQ(d.result, c.expected);
        if (c.expected != 0) {
            EXPECT_TRUE(d.removed.empty());
            EXPECT_EQ(cube.triangleCount(), triangles);
            EXPECT_EQ(cube.liveTriangleCount(), live);
            EXPECT_EQ(cube.vertices().size(), vertices);
            EXPECT_EQ(cube.edgeCount(), edges);
        } else {
            perforator.clearPatches();
            followUp(cube, d);
        }
        EXPECT_EQ(checkMeshConsistency(cube), "");
    }
}

// The hole is refused while the cutter crosses an open edge of the object.
TEST(DrillHoleTest, CutterCrossingABadEdgeIsReported)
{
    struct Case
    {
        const char *name;
        Point3d top;
        bool crosses;
    };
    const Case cases[] = {
        {"through the open bottom's corner", {0.02, 0.03, 1}, true},
        {"through the middle, clear of the rim", {0.5, 0.45, 1}, false},
        {"beside the cube", {3, 3, 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject open;
        buildForDrilling(open, MeshShapes::cubeWithHole(2));
        ASSERT_EQ(open.badEdgeCount(), 4);
        Perforator perforator;
        aimDown(perforator, open, c.top, 1, 0.2);
        EXPECT_EQ(perforator.rebuild(), c.crosses);
        EXPECT_EQ(perforator.collidesWithBadEdge(), c.crosses);
        EXPECT_EQ(checkMeshConsistency(open), "");
    }
}

// The removed part shrinks toward the axis by offset / radius of each vertex's distance;
// an offset that would turn it inside out is refused and nothing moves.
TEST(DrillHoleTest, ShrinkingTheRemovedPart)
{
    struct Case
    {
        const char *name;
        double offset;
        double radius;
        Point3d axis;
        int expected;
        double volumeFactor;
    };
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"a quarter of the radius", 0.25, 1, {0, 0, 2}, 0, 0.75 * 0.75},
        {"a negative offset grows it", -0.5, 1, {0, 0, 1}, 0, 1.5 * 1.5},
        {"offset equal to the radius", 1, 1, {0, 0, 1}, -1, 1},
        {"offset above the radius", 1.5, 1, {0, 0, 1}, -1, 1},
        {"offset NaN", NaN, 1, {0, 0, 1}, -1, 1},
        {"radius 0", 0.1, 0, {0, 0, 1}, -1, 1},
        {"zero axis", 0.1, 1, {0, 0, 0}, -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject part;
        buildForDrilling(part, MeshShapes::box({-1, -1, 0}, {1, 1, 2}));
        const double before = part.volume();
        EXPECT_EQ(part.shrinkTowardAxis(c.offset, c.radius, {0, 0, 5}, c.axis), c.expected);
        part.computeAreaAndVolume();
        EXPECT_NEAR(part.volume(), before * c.volumeFactor, 1e-9);
        Point3d min, max;
        part.getBoundingBox(min, max);
        EXPECT_NEAR(max.x, std::sqrt(c.volumeFactor), 1e-9);
        EXPECT_EQ(checkMeshConsistency(part), "");
    }
}
