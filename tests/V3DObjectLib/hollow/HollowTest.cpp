#include "CoarseHollowCells.h"
#include "HollowCellSize.h"
#include "MemoryCheckHook.h"
#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "OffsetGridRun.h"
#include "ScopedMemoryCheck.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct HollowResult
{
    std::vector<StlShell *> newShells;
    double volume = 0;
};

HollowResult hollow(StlObject &object, double thickness, int quality, bool inside)
{
    HollowResult result;
    const std::uint8_t in = inside ? 1 : 0;
    EXPECT_EQ(object.createHollow(&thickness, quality, &in, result.newShells), 0);
    object.computeAreaAndVolume();
    result.volume = object.volume();
    return result;
}

bool isClosed(const StlShell &shell)
{
    std::vector<StlTriangle *> triangles;
    shell.gatherTriangles(false, triangles);
    for (const StlTriangle *t : triangles)
        if (!t->isDeleted())
            for (int slot = 0; slot < 3; ++slot)
                if (t->edge(slot)->kind() == EdgeKind::Border || t->edge(slot)->kind() == EdgeKind::NonManifold)
                    return false;
    return !triangles.empty();
}

// What a refused or failed hollow must leave as it was.
struct Snapshot
{
    std::uint32_t triangles, vertices, edges;
    std::size_t shells;
    std::vector<bool> reversed;
    double volume;
    Point3d min, max;

    explicit Snapshot(StlObject &object)
        : triangles(object.triangleCount()), vertices(object.vertexCount()), edges(object.edgeCount()),
          shells(object.shells().size())
    {
        for (const StlShell *s : object.shells())
            reversed.push_back(s->isReversed());
        object.computeAreaAndVolume();
        volume = object.volume();
        object.getBoundingBox(min, max);
    }

    void expectSameAs(StlObject &object) const
    {
        const Snapshot now(object);
        EXPECT_EQ(now.triangles, triangles);
        EXPECT_EQ(now.vertices, vertices);
        EXPECT_EQ(now.edges, edges);
        EXPECT_EQ(now.shells, shells);
        EXPECT_EQ(now.reversed, reversed);
        EXPECT_DOUBLE_EQ(now.volume, volume);
        EXPECT_EQ(now.min.x, min.x);
        EXPECT_EQ(now.max.z, max.z);
        for (const StlShell *s : object.shells())
            EXPECT_TRUE(s->holeLoops().empty());
        EXPECT_EQ(activeOffsetGrid(), nullptr);
    }
};

} // namespace

// Quality runs the cell from the band's coarse end (0) to its fine end (100), in the band
// of the live triangle count; out-of-range qualities are clamped.
TEST(HollowCellSizeTest, QualityRunsThroughTheBand)
{
    struct Case
    {
        std::uint32_t triangles;
        int quality;
        double cell; // at a mean edge of 2
    };
    const Case cases[] = {
        {12, 0, 0.6},         {12, 100, 0.1},        {999, 50, 0.35},        {1000, 0, 1.0},
        {9999, 100, 0.2},     {10000, 0, 2.0},       {99999, 100, 1.0},      {100000, 0, 4.0},
        {499999, 100, 2.0},   {500000, 0, 5.0},      {999999, 100, 4.0},     {1000000, 0, 7.0},
        {4000000, 100, 5.0},  {12, -5, 0.6},         {12, 150, 0.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.triangles << " triangles, quality " << c.quality);
        EXPECT_NEAR(hollowBaseCell(c.triangles, 2.0, c.quality), c.cell, 1e-12);
    }
}

// The refinements: a box too thin for 20 cells takes 10 to 50 across its shortest side,
// one too long for 500 takes 400 to 600 along its longest, and a wall of a whole number
// of cells moves the cell by 0.0001.
TEST(HollowCellSizeTest, RefinementsBoundTheCellByTheBox)
{
    struct Case
    {
        const char *name;
        double cell, longest, shortest, thickness;
        int quality;
        double expected;
    };
    const Case cases[] = {
        {"enough cells both ways", 0.3, 60, 30, 1.05, 50, 0.3},
        {"thin box, quality 0", 1.5, 40, 20, 1.05, 0, 2.0},
        {"thin box, quality 100", 1.5, 40, 20, 1.05, 100, 0.4},
        {"long box, quality 0", 0.1, 400, 100, 1.05, 0, 1.0},
        {"long box, quality 100", 0.1, 600, 100, 1.05, 100, 1.0},
        {"thin box whose new cell is too small along the long side", 1.0, 3000, 10, 1.05, 0, 7.5},
        {"whole cells across the wall", 0.25, 60, 30, 2.0, 50, 0.2501},
        {"whole cells within 0.00001", 0.25, 60, 30, 2.000005, 50, 0.2501},
        {"not quite whole", 0.25, 60, 30, 2.0001, 50, 0.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(refineHollowCell(c.cell, c.longest, c.shortest, c.thickness, c.quality), c.expected, 1e-12);
    }
}

// The tests' coarser cells scale the bounded cell before it is moved off a whole number
// of cells across the wall.
TEST(HollowCellSizeTest, CoarsenedCellIsMovedOffTheWholeCellsAfterScaling)
{
    const CoarseHollowCells coarse;
    EXPECT_NEAR(refineHollowCell(0.3, 60, 30, 1.05, 50), 0.5, 1e-12);
    EXPECT_NEAR(refineHollowCell(0.3, 60, 30, 1.0, 50), 0.5001, 1e-12);
    EXPECT_NEAR(refineHollowCell(1.5, 40, 20, 1.05, 100), 0.4 * 5 / 3, 1e-12);
}

// A 20 mm cube hollowed inside with a 2 mm wall gets one closed, reversed inner shell; the
// wall's volume is 8000 - 16^3.
TEST(HollowTest, InsideWallOfACube)
{
    const CoarseHollowCells coarse;
    StlObject object;
    MeshShapes::buildImported(object, MeshShapes::cube(20));
    const HollowResult result = hollow(object, 2, 100, true);
    ASSERT_EQ(result.newShells.size(), 1u);
    EXPECT_EQ(object.shells().size(), 2u);
    EXPECT_EQ(object.shells().front(), result.newShells[0]);
    EXPECT_TRUE(result.newShells[0]->isReversed());
    EXPECT_FALSE(object.shells().back()->isReversed());
    for (const StlShell *s : object.shells())
        EXPECT_TRUE(isClosed(*s));
    EXPECT_NEAR(result.volume, 3904, 39);
    Point3d min, max;
    object.getBoundingBox(min, max);
    EXPECT_EQ(min.x, 0);
    EXPECT_EQ(max.x, 20);
    EXPECT_FALSE(object.isBadEdgesChecked());
    EXPECT_FALSE(object.isHolesChecked());
    EXPECT_FALSE(object.isIntersectionsChecked());
    EXPECT_EQ(activeOffsetGrid(), nullptr);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

// The grid's surface of a round solid holds slivers; dropping them left holes of three
// edges that no fill took, so the wall of a sphere came out open.
TEST(HollowTest, TheWallOfASphereIsClosed)
{
    struct Case
    {
        int quality;
        bool inside;
    };
    for (const Case &c : {Case{0, true}, Case{50, true}, Case{50, false}}) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << (c.inside ? " inside" : " outside"));
        StlObject object;
        MeshShapes::buildImported(object, MeshShapes::sphere({}, 20, 24, 48));
        const HollowResult result = hollow(object, 2, c.quality, c.inside);
        ASSERT_EQ(result.newShells.size(), 1u);
        for (const StlShell *s : object.shells())
            EXPECT_TRUE(isClosed(*s));
        EXPECT_EQ(object.collectBorderEdges(), 0);
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
}

// Outside, the cube's own shell turns inside out as the inner wall and a closed outer
// surface stands 2 mm around it: the box grows by 2.02 a side, and the wall's volume is
// that of the cube dilated by 2 mm less the cube's.
TEST(HollowTest, OutsideWallOfACube)
{
    const CoarseHollowCells coarse;
    StlObject object;
    MeshShapes::buildImported(object, MeshShapes::cube(20));
    StlShell *own = object.shells().front();
    const HollowResult result = hollow(object, 2, 100, false);
    ASSERT_EQ(result.newShells.size(), 1u);
    EXPECT_EQ(object.shells().front(), result.newShells[0]);
    EXPECT_FALSE(result.newShells[0]->isReversed());
    EXPECT_TRUE(own->isReversed());
    for (const StlShell *s : object.shells())
        EXPECT_TRUE(isClosed(*s));
    // The own shell's triangles now face into the cube.
    std::vector<StlTriangle *> ownTriangles;
    own->gatherTriangles(false, ownTriangles);
    ASSERT_EQ(ownTriangles.size(), 12u);
    for (const StlTriangle *t : ownTriangles) {
        const Point3d centroid = (t->vertex(0)->position() + t->vertex(1)->position() + t->vertex(2)->position()) * (1.0 / 3);
        EXPECT_LT(t->normal()->dot(centroid - Point3d(10, 10, 10)), 0);
    }
    const double dilated = 8000 + 6 * 400 * 2 + 12 * 20 * M_PI * 4 / 4 + 4.0 / 3 * M_PI * 8;
    // The section contours cut the cube's edges by up to a cell, so the wall comes out
    // short of the exact dilation by a share that follows the cell: about 1.3 % at the
    // program's 0.4 mm, 2.3 % at the coarsened 0.67 mm.
    EXPECT_NEAR(result.volume, dilated - 8000, 0.03 * (dilated - 8000));
    Point3d min, max;
    object.getBoundingBox(min, max);
    EXPECT_DOUBLE_EQ(min.x, -2.02);
    EXPECT_DOUBLE_EQ(max.z, 22.02);
    EXPECT_EQ(activeOffsetGrid(), nullptr);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

// A 2 mm plate cannot take a 1 mm wall inside (2 < 2.1): nothing changes and no shell is
// reported; outside it can.
TEST(HollowTest, ThinPlateIsRefusedInsideOnly)
{
    const CoarseHollowCells coarse;
    for (bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "inside" : "outside");
        StlObject object;
        MeshShapes::buildImported(object, MeshShapes::box({0, 0, 0}, {8, 8, 2}));
        const Snapshot before(object);
        const HollowResult result = hollow(object, 1, 0, inside);
        if (inside) {
            EXPECT_TRUE(result.newShells.empty());
            before.expectSameAs(object);
        } else {
            EXPECT_EQ(result.newShells.size(), 1u);
            EXPECT_GT(result.volume, 0);
        }
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
}

// Bad input is refused with nothing changed: a thickness that is not a positive number,
// missing arguments, an object without edges or box, a grid memory refuses.
TEST(HollowTest, BadInputChangesNothing)
{
    const CoarseHollowCells coarse;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        double thickness;
        bool emptyObject;
        bool refuseMemory;
    };
    const Case cases[] = {
        {"zero thickness", 0, false, false},   {"negative thickness", -1, false, false},
        {"NaN thickness", nan, false, false},  {"infinite thickness", inf, false, false},
        {"empty object", 1, true, false},      {"grid refused", 1, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject object;
        if (!c.emptyObject)
            MeshShapes::buildImported(object, MeshShapes::cube(20));
        ScopedMemoryCheck check([&](std::uint64_t) { return !c.refuseMemory; });
        const Snapshot before(object);
        for (bool inside : {true, false}) {
            const HollowResult result = hollow(object, c.thickness, 50, inside);
            EXPECT_TRUE(result.newShells.empty());
            before.expectSameAs(object);
        }
    }
    StlObject object;
    MeshShapes::buildImported(object, MeshShapes::cube(20));
    std::vector<StlShell *> newShells;
    const double t = 1;
    const std::uint8_t in = 1;
    EXPECT_EQ(object.createHollow(nullptr, 50, &in, newShells), 0);
    EXPECT_EQ(object.createHollow(&t, 50, nullptr, newShells), 0);
    EXPECT_TRUE(newShells.empty());
    EXPECT_EQ(object.shells().size(), 1u);
}

// Reversed and noise shells stand for no solid: an object of nothing else is not hollowed.
TEST(HollowTest, OnlyReversedOrNoiseShellsMakeNothing)
{
    const CoarseHollowCells coarse;
    MeshShape noise;
    noise.positions = {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}};
    noise.faces = {{0, 2, 1}, {0, 1, 3}};
    for (bool reversedCube : {true, false}) {
        SCOPED_TRACE(reversedCube ? "reversed cube" : "noise");
        StlObject object;
        MeshShapes::buildImported(object, reversedCube ? MeshShapes::cube(20) : noise);
        if (reversedCube)
            object.shells().front()->setReversed(true);
        else
            ASSERT_TRUE(object.shells().front()->isNoise());
        const Snapshot before(object);
        for (bool inside : {true, false}) {
            EXPECT_TRUE(hollow(object, 2, 50, inside).newShells.empty());
            before.expectSameAs(object);
        }
    }
}

// Each cast shell fills all it encloses: two cubes half a cell apart get one outer
// surface round both, and a cube with a cavity gets one inner surface, none round the
// cavity.
TEST(HollowTest, ShellsUniteAndCavitiesFill)
{
    const CoarseHollowCells coarse;
    // At quality 100 the 20 mm cube's cell is 20 / 50, coarsened (+ 0.0001 off the 2 mm wall).
    MeshShape twoCubes = MeshShapes::cube(20);
    MeshShapes::append(twoCubes, MeshShapes::cube(20, {20 + 0.2 * CoarseHollowCells::Scale, 0, 0}));
    struct Case
    {
        const char *name;
        MeshShape shape;
        bool inside;
        double volume;
    };
    const Case cases[] = {
        {"two cubes half a cell apart, outside", twoCubes, false, -1},
        {"cube with a cavity, inside", MeshShapes::nestedCubes(20, 10, true), true, 8000 - 1000 - 4096},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject object;
        MeshShapes::buildImported(object, c.shape);
        const HollowResult result = hollow(object, 2, 100, c.inside);
        ASSERT_EQ(result.newShells.size(), 1u);
        EXPECT_TRUE(isClosed(*result.newShells[0]));
        if (c.volume > 0) {
            EXPECT_NEAR(result.volume, c.volume, 0.01 * 4096);
        }
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
}

// An open shell is closed for the cast: the cube without its bottom square gets the same
// inner wall as the whole cube, and its own border stays as it was.
TEST(HollowTest, OpenShellIsClosedForTheCast)
{
    const CoarseHollowCells coarse;
    StlObject whole, open;
    MeshShapes::buildImported(whole, MeshShapes::cube(1));
    MeshShapes::buildImported(open, MeshShapes::cubeWithHole(2));
    const double wholeVolume = hollow(whole, 0.2, 100, true).volume;
    const std::uint32_t borders = std::uint32_t(open.collectBorderEdges());
    const HollowResult result = hollow(open, 0.2, 100, true);
    ASSERT_EQ(result.newShells.size(), 1u);
    EXPECT_TRUE(isClosed(*result.newShells[0]));
    // The same inner wall as the whole cube's (the cells agree: both are 1 / 50, coarsened,
    // + 0.0001).
    const double wallVolume = whole.shells().front()->volume();
    EXPECT_NEAR(result.newShells[0]->volume(), wallVolume, 1e-6 * std::fabs(wallVolume));
    EXPECT_NEAR(wallVolume, -3 * 0.6 * 0.6 * 0.6, 0.01);
    EXPECT_EQ(std::uint32_t(open.collectBorderEdges()), borders);
    EXPECT_GT(wholeVolume, 0);
    EXPECT_EQ(checkMeshConsistency(open), "");
}

// A memory failure after the cast, refused or thrown, leaves an outside hollow's object
// as it was, its shells not inverted, and no grid behind.
TEST(HollowTest, FailureAfterTheCastLeavesTheObjectAsItWas)
{
    const CoarseHollowCells coarse;
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "allocation failure" : "surface refused");
        StlObject object;
        MeshShapes::buildImported(object, MeshShapes::cube(20));
        const Snapshot before(object);
        int calls = 0;
        // The first request is the grid's, the second the new surface's.
        ScopedMemoryCheck check([&](std::uint64_t) {
            if (++calls < 2)
                return true;
            if (throws)
                throw std::bad_alloc();
            return false;
        });
        std::vector<StlShell *> newShells;
        const double t = 2;
        const std::uint8_t outside = 0;
        if (throws)
            EXPECT_THROW(object.createHollow(&t, 50, &outside, newShells), std::bad_alloc);
        else
            EXPECT_EQ(object.createHollow(&t, 50, &outside, newShells), 0);
        EXPECT_EQ(calls, 2);
        EXPECT_TRUE(newShells.empty());
        before.expectSameAs(object);
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
}
