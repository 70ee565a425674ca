#include "GridAxes.h"
#include "MemoryCheckHook.h"
#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "MeshTestSupport.h"
#include "OffsetGrid.h"
#include "OffsetTestSupport.h"
#include "ParallelLoop.h"
#include "ScopedMemoryCheck.h"
#include "fixtures/MeshOperationsFixtures.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using OffsetTestSupport::prepareUnitGrid;
using OffsetTestSupport::Spans;
using OffsetTestSupport::spansOf;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Casts the shell into a grid over the box with the cell and offset given, then merges.
void castShell(OffsetGrid &grid, StlShell *shell, const Point3d &min, const Point3d &max, double cell, double offset)
{
    grid.setCellSize(cell);
    grid.setOffset(offset);
    grid.setMin(min);
    grid.setMax(max);
    ASSERT_TRUE(grid.prepare());
    grid.setShell(shell);
    ASSERT_TRUE(grid.castCurrentShell());
    grid.mergeIntervals();
}

// Every interval of every ray, family by family.
std::vector<Spans> allSpans(const OffsetGrid &grid)
{
    std::vector<Spans> spans;
    for (int a : GridAxes::FamilyOrder)
        for (std::uint32_t r = 0; r < grid.lineCount(GridAxes::next(a)); ++r)
            for (std::uint32_t c = 0; c < grid.lineCount(GridAxes::after(a)); ++c)
                spans.push_back(spansOf(grid.ray(a, r, c)));
    return spans;
}

// Every ray strictly inside the cube [0, side]^3 holds exactly its extent, every other none.
void expectCubeSpans(const OffsetGrid &grid, double side)
{
    for (int a = 0; a < 3; ++a)
        for (std::uint32_t r = 0; r < grid.lineCount(GridAxes::next(a)); ++r)
            for (std::uint32_t c = 0; c < grid.lineCount(GridAxes::after(a)); ++c) {
                const OffsetRay &ray = grid.ray(a, r, c);
                const bool through = ray.u() > 0 && ray.u() < side && ray.v() > 0 && ray.v() < side;
                const Spans expected = through ? Spans{{0, side}} : Spans{};
                EXPECT_EQ(spansOf(ray), expected) << a << " " << r << " " << c;
            }
}

} // namespace

// prepare refuses settings it cannot grid, with nothing allocated and the box unchanged.
TEST(OffsetGridCastTest, PrepareRefusesBadSettings)
{
    struct Case
    {
        std::string name;
        double cell, offset;
        Point3d min, max;
    };
    const std::vector<Case> cases = {
        {"zero cell", 0, 0.5, {0, 0, 0}, {1, 1, 1}},
        {"negative cell", -1, 0.5, {0, 0, 0}, {1, 1, 1}},
        {"NaN cell", NaN, 0.5, {0, 0, 0}, {1, 1, 1}},
        {"infinite cell", Inf, 0.5, {0, 0, 0}, {1, 1, 1}},
        {"zero offset", 0.5, 0, {0, 0, 0}, {1, 1, 1}},
        {"NaN offset", 0.5, NaN, {0, 0, 0}, {1, 1, 1}},
        {"min above max", 0.5, 0.5, {0, 2, 0}, {1, 1, 1}},
        {"infinite box", 0.5, 0.5, {-Inf, 0, 0}, {1, 1, 1}},
        {"NaN box", 0.5, 0.5, {0, 0, 0}, {1, NaN, 1}},
        {"a tiny cell: about 10^16 rays", 1e-6, 1e-6, {0, 0, 0}, {100, 100, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OffsetGrid grid;
        grid.setCellSize(c.cell);
        grid.setOffset(c.offset);
        grid.setMin(c.min);
        grid.setMax(c.max);
        EXPECT_FALSE(grid.prepare());
        EXPECT_FALSE(grid.isPrepared());
        EXPECT_EQ(grid.totalRayCount(), 0u);
        EXPECT_TRUE(grid.min().x == c.min.x || std::isnan(c.min.x));
        // Every later step does nothing on a refused grid.
        grid.mergeIntervals();
        grid.buildSurface();
        EXPECT_TRUE(grid.nodes().empty());
    }
}

// The memory check is asked for 64 bytes per ray; a refusal leaves the grid unprepared.
TEST(OffsetGridCastTest, PrepareAsksTheMemoryCheck)
{
    std::uint64_t asked = 0;
    bool grant = false;
    ScopedMemoryCheck check([&](std::uint64_t bytes) {
        asked = bytes;
        return grant;
    });
    OffsetGrid grid;
    prepareUnitGrid(grid); // 7 lines per axis
    EXPECT_FALSE(grid.isPrepared());
    EXPECT_EQ(asked, 3u * 7 * 7 * 64);
    grant = true;
    prepareUnitGrid(grid);
    EXPECT_TRUE(grid.isPrepared());
}

// prepare grows the box by 2.5 offsets, counts trunc(extent / cell) + 1 lines per axis and
// lays every ray through its grid node.
TEST(OffsetGridCastTest, PrepareSizesTheGrid)
{
    OffsetGrid grid;
    grid.setCellSize(0.5);
    grid.setOffset(0.2);
    grid.setMin({0, 0, 0});
    grid.setMax({1, 2, 3.2});
    ASSERT_TRUE(grid.prepare());
    EXPECT_EQ(grid.min(), Point3d(-0.5, -0.5, -0.5));
    EXPECT_EQ(grid.lineCount(0), 5u);  // (1 + 1) / 0.5 = 4, + 1
    EXPECT_EQ(grid.lineCount(1), 7u);  // 3 / 0.5 = 6, + 1
    EXPECT_EQ(grid.lineCount(2), 9u);  // 4.2 / 0.5 = 8.4, + 1
    EXPECT_NEAR(grid.max().z, -0.5 + 9 * 0.5, 1e-12);
    const OffsetRay &zRay = grid.ray(2, 3, 4); // through (x_3, y_4)
    EXPECT_EQ(zRay.axis(), 2);
    EXPECT_DOUBLE_EQ(zRay.u(), 1.0);
    EXPECT_DOUBLE_EQ(zRay.v(), 1.5);
    const OffsetRay &yRay = grid.ray(1, 2, 1); // through (z_2, x_1)
    EXPECT_EQ(yRay.axis(), 1);
    EXPECT_DOUBLE_EQ(yRay.u(), 0.5);
    EXPECT_DOUBLE_EQ(yRay.v(), 0.0);
}

// Every ray of a small grid and of one whose families take blocks of megabytes (set up on
// the cores) lies through its own node along its axis, empty.
TEST(OffsetGridCastTest, PrepareLaysEveryRayOfSmallAndLargeGrids)
{
    for (const double cell : {0.5, 0.02}) {
        OffsetGrid grid;
        grid.setCellSize(cell);
        grid.setOffset(cell / 2);
        grid.setMin({0, 0, 0});
        grid.setMax({8, 6, 2});
        ASSERT_TRUE(grid.prepare());
        std::size_t wrong = 0;
        for (int a = 0; a < 3; ++a)
            for (std::uint32_t r = 0; r < grid.lineCount(GridAxes::next(a)); ++r)
                for (std::uint32_t c = 0; c < grid.lineCount(GridAxes::after(a)); ++c) {
                    const OffsetRay &ray = grid.ray(a, r, c);
                    wrong += ray.axis() != a || ray.u() != grid.line(GridAxes::next(a), r)
                                     || ray.v() != grid.line(GridAxes::after(a), c) || ray.count() != 0;
                }
        EXPECT_EQ(wrong, 0u) << cell;
        EXPECT_EQ(grid.rayCount(2) > 100000, cell < 0.1) << cell;
    }
}

// A closed cube cast into the grid: every ray through it holds exactly the cube's extent.
TEST(OffsetGridCastTest, CubeFillsTheRaysThroughIt)
{
    TestObject object;
    StlShell *shell = buildMesh(object, MeshShapes::cube(2.0));
    OffsetGrid grid;
    castShell(grid, shell, {0, 0, 0}, {2, 2, 2}, 0.25, 0.125);
    expectCubeSpans(grid, 2);
}

// A comb of 300 teeth in one shell gives 300 intervals on the ray through the teeth, more
// than an 8-bit count holds.
TEST(OffsetGridCastTest, CombOfThreeHundredTeeth)
{
    MeshShape comb;
    for (int i = 0; i < 300; ++i)
        MeshShapes::append(comb, MeshShapes::box({2.0 * i, 0, 0}, {2.0 * i + 1, 1, 1}));
    TestObject object;
    StlShell *shell = buildMesh(object, comb);
    OffsetGrid grid;
    castShell(grid, shell, {0, 0, 0}, {599, 1, 1}, 0.5, 0.25);
    // The x-ray through y = z = 0.375 (lines from -0.625 in steps of 0.5).
    const OffsetRay &ray = grid.ray(0, 2, 2);
    ASSERT_DOUBLE_EQ(ray.u(), 0.375);
    ASSERT_EQ(ray.count(), 300u);
    EXPECT_EQ(spansOf(ray)[299], std::make_pair(598.0, 599.0));
}

// A gap between pending intervals is filled only where a grid node inside it lies in
// material of a crossing ray; a gap with no grid line inside stays.
TEST(OffsetGridCastTest, GapRepairProbesTheCrossingRays)
{
    OffsetGrid grid;
    prepareUnitGrid(grid); // lines at 0 … 6
    // The z-ray through (x_2, y_3) has the gap (1.5, 3.4); the node (2, 3, 2) in it is
    // crossed by the x-ray (3, 2) and the y-ray (2, 2).
    const std::uint32_t zRay = grid.rayNumber(2, 2, 3);
    const std::uint32_t xRay = grid.rayNumber(0, 3, 2);
    const std::uint32_t yRay = grid.rayNumber(1, 2, 2);
    struct Case
    {
        std::string name;
        std::vector<PendingInterval> gapRay;
        std::uint32_t crossing;
        std::vector<PendingInterval> crossingIntervals;
        bool filled;
    };
    const std::vector<Case> cases = {
        {"x-ray holds the node", {{0.5, 1.5}, {3.4, 5}}, xRay, {{1, 3}}, true},
        {"y-ray holds the node", {{0.5, 1.5}, {3.4, 5}}, yRay, {{2.5, 3.5}}, true},
        {"crossing ray misses the node", {{0.5, 1.5}, {3.4, 5}}, xRay, {{2.5, 4}}, false},
        {"node only on the crossing ray's end", {{0.5, 1.5}, {3.4, 5}}, xRay, {{1, 2}}, false},
        {"gap without a grid line", {{0.5, 2.2}, {2.8, 5}}, xRay, {{0, 6}}, false},
        {"gap of 0.001", {{0.5, 2}, {2.001, 5}}, xRay, {{0, 6}}, false},
        {"the line above the middle", {{0.5, 1.1}, {2.5, 5}}, xRay, {{1, 3}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PendingIntervals pending;
        // Rays in number order: z-rays first, then x-rays, then y-rays.
        pending.addRay(zRay, c.gapRay);
        pending.addRay(c.crossing, c.crossingIntervals);
        grid.repairGaps(pending);
        EXPECT_EQ(pending.intervalsOf(pending.rays()[0])[0].gapFilledAfter, c.filled);
    }
}

// Committed gaps become intervals of their own, so that the merge joins them.
TEST(OffsetGridCastTest, CommitAppendsFilledGaps)
{
    OffsetGrid grid;
    prepareUnitGrid(grid);
    PendingIntervals pending;
    pending.addRay(grid.rayNumber(2, 2, 3), {{0.5, 1.5, true}, {3.4, 5, false}});
    grid.commit(pending);
    const OffsetRay &ray = grid.ray(2, 2, 3);
    EXPECT_EQ(spansOf(ray), (Spans{{0.5, 1.5}, {1.5, 3.4}, {3.4, 5}}));
    EXPECT_EQ(ray.capacity(), 3u);
    grid.mergeIntervals();
    EXPECT_EQ(spansOf(ray), (Spans{{0.5, 5}}));
}

// Two shells cast one after the other are united by the merge; a cavity inside is filled.
TEST(OffsetGridCastTest, ShellsUniteAndCavitiesFill)
{
    TestObject object;
    StlShell *outer = addShell(object);
    MeshShapes::addShape(object, MeshShapes::box({0, 0, 0}, {3, 3, 3}), outer);
    StlShell *overlapping = addShell(object);
    MeshShapes::addShape(object, MeshShapes::box({2, 0, 0}, {5, 3, 3}), overlapping);
    StlShell *cavity = addShell(object);
    MeshShapes::addShape(object, MeshShapes::reversed(MeshShapes::box({1, 1, 1}, {2, 2, 2})), cavity);
    connectEdges(object);
    OffsetGrid grid;
    grid.setCellSize(0.25);
    grid.setOffset(0.1);
    grid.setMin({0, 0, 0});
    grid.setMax({5, 3, 3});
    ASSERT_TRUE(grid.prepare());
    for (StlShell *shell : {outer, overlapping, cavity}) {
        grid.setShell(shell);
        EXPECT_TRUE(grid.castCurrentShell());
    }
    grid.mergeIntervals();
    // The x-ray through y = z = 1.5 (lines from -0.25 in steps of 0.25).
    const OffsetRay &ray = grid.ray(0, 7, 7);
    ASSERT_DOUBLE_EQ(ray.u(), 1.5);
    EXPECT_EQ(spansOf(ray), (Spans{{0, 5}}));
}

// A shell with a hole cannot be cast: it is skipped and the rays stay empty.
TEST(OffsetGridCastTest, OpenShellIsSkipped)
{
    TestObject object;
    StlShell *shell = buildMesh(object, MeshShapes::cubeWithHole(2));
    OffsetGrid grid;
    grid.setCellSize(0.25);
    grid.setOffset(0.1);
    grid.setMin({0, 0, 0});
    grid.setMax({1, 1, 1});
    ASSERT_TRUE(grid.prepare());
    grid.setShell(shell);
    EXPECT_FALSE(grid.castCurrentShell());
    EXPECT_EQ(grid.intervalCount(), 0u);
}

// Traced holes are closed for the cast: the unit cube missing one or two bottom triangles
// fills every ray through it as the whole cube does, its loops are used up, and the
// temporary triangles leave the mesh as it was.
TEST(OffsetGridCastTest, TracedHolesAreClosedForTheCast)
{
    for (int missing : {1, 2}) {
        SCOPED_TRACE(missing);
        TestObject object;
        StlShell *shell = buildMesh(object, MeshShapes::cubeWithHole(missing));
        object.traceShellHoles();
        ASSERT_EQ(shell->holeLoops().size(), 1u);
        const std::uint32_t triangles = object.triangleCount();
        OffsetGrid grid;
        castShell(grid, shell, {0, 0, 0}, {1, 1, 1}, 0.25, 0.125);
        EXPECT_TRUE(shell->holeLoops().empty());
        expectCubeSpans(grid, 1);
        EXPECT_EQ(object.triangleCount(), triangles);
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
}

// Geometry outside the box the grid was given (a stale object box) is cut off: only the
// rays of the grid are filled, and the walks and faces never index past the grid.
TEST(OffsetGridCastTest, GeometryOutsideTheBoxIsCutOff)
{
    TestObject object;
    StlShell *shell = buildMesh(object, MeshShapes::cube(4.0, {-1, -1, -1}));
    OffsetGrid grid;
    castShell(grid, shell, {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}, 0.25, 0.1);
    for (const Spans &spans : allSpans(grid))
        for (const auto &span : spans)
            EXPECT_EQ(span, std::make_pair(-1.0, 3.0));
    int progress = 0;
    grid.run(progress);
    std::vector<TriangleIndices> faces;
    grid.indices(faces);
    for (const TriangleIndices &f : faces)
        for (std::int32_t i : {f.a, f.b, f.c})
            EXPECT_LT(i, grid.nextIndex());
}

// Casting on the cores gives the serial result, interval for interval.
TEST(OffsetGridCastTest, CastOnCoresMatchesSerialCast)
{
    TestObject object;
    StlShell *shell = buildMesh(object, MeshShapes::overlappingSpheres(10, 12, 40, 80));
    const auto castWith = [&](bool serial) {
        Parallel::forceSerial(serial);
        OffsetGrid grid;
        castShell(grid, shell, {-10, -10, -10}, {22, 10, 10}, 0.3, 0.15);
        Parallel::forceSerial(false);
        return allSpans(grid);
    };
    const std::vector<Spans> serial = castWith(true);
    const std::vector<Spans> onCores = castWith(false);
    EXPECT_EQ(onCores, serial);
    std::size_t filled = 0;
    for (const Spans &spans : serial)
        filled += spans.empty() ? 0 : 1;
    EXPECT_GT(filled, 1000u);
}
