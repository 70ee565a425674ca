// The raster grid on a support-outline sized region: the square [0, 150]² mm with a 10 × 10
// field of round holes, 10,000 outline edges in all (500 per side of the square, 80 per
// hole of radius 4 mm at the centres 7.5 + 15·i). bench/raster_grid_peer.py builds the same
// polygon for the peer's buffer timings.
//
// Each step runs on a copy of the paired grid made outside the timing: crossings and
// pairing; shrinking by 0.1 and 0.5 mm along every edge; growing by 1 mm (invert,
// subtract, restore); the two traces. Arguments are the cell in micrometres. The crossings
// step also reports heap bytes (malloc's own count, overhead included) per line, per
// crossing at its peak and per interval.

#include "Contour3D.h"
#include "RasterGrid2D.h"
#include "SkePointLink.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double Side = 150;
constexpr int EdgesPerSide = 500;
constexpr int HolesPerRow = 10;
constexpr int EdgesPerHole = 80;
constexpr double HoleRadius = 4;
constexpr double Pi = 3.141592653589793;

using Region = std::vector<std::unique_ptr<Contour3D>>;

const Region &region()
{
    static const Region contours = [] {
        Region out;
        auto outer = std::make_unique<Contour3D>();
        const double corners[5][2] = {{0, 0}, {0, Side}, {Side, Side}, {Side, 0}, {0, 0}};
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < EdgesPerSide; ++k) {
                const double t = double(k) / EdgesPerSide;
                outer->appendPoint({corners[s][0] + t * (corners[s + 1][0] - corners[s][0]),
                                    corners[s][1] + t * (corners[s + 1][1] - corners[s][1]), 0});
            }
        outer->appendPoint({0, 0, 0});
        out.push_back(std::move(outer));
        for (int i = 0; i < HolesPerRow; ++i)
            for (int j = 0; j < HolesPerRow; ++j) {
                auto hole = std::make_unique<Contour3D>();
                const double cx = 7.5 + 15 * i, cy = 7.5 + 15 * j;
                for (int k = 0; k <= EdgesPerHole; ++k) {
                    const double a = 2 * Pi * (k % EdgesPerHole) / EdgesPerHole;
                    hole->appendPoint({cx + HoleRadius * std::cos(a), cy + HoleRadius * std::sin(a), 0});
                }
                out.push_back(std::move(hole));
            }
        return out;
    }();
    return contours;
}

double cellOf(const benchmark::State &state)
{
    return double(state.range(0)) / 1000;
}

double heapBytes()
{
    return double(mallinfo2().uordblks);
}

RasterGrid2D allocatedGrid(double cell, double margin)
{
    RasterGrid2D grid;
    grid.setBounds({-margin, -margin}, {Side + 2 * margin, Side + 2 * margin});
    grid.setCellSize(cell);
    grid.allocate();
    return grid;
}

void addRegionCrossings(RasterGrid2D &grid)
{
    for (const auto &contour : region())
        grid.addContourCrossings(*contour);
}

void subtractAlongRegion(RasterGrid2D &grid, double radius)
{
    for (const auto &contour : region())
        grid.subtractContourCapsules(radius, *contour);
}

// The paired region on a grid with room for growing by margin; built once per cell.
const RasterGrid2D &pairedGrid(double cell, double margin)
{
    static std::vector<std::pair<std::pair<double, double>, std::unique_ptr<RasterGrid2D>>> grids;
    for (const auto &g : grids)
        if (g.first == std::make_pair(cell, margin))
            return *g.second;
    auto grid = std::make_unique<RasterGrid2D>(allocatedGrid(cell, margin));
    addRegionCrossings(*grid);
    grid->pairCrossings();
    grids.emplace_back(std::make_pair(cell, margin), std::move(grid));
    return *grids.back().second;
}

void BM_RasterCrossingsAndPairing(benchmark::State &state)
{
    const double cell = cellOf(state);
    double perLine = 0, perCrossing = 0, perInterval = 0;
    for (auto _ : state) {
        // The heap readings walk malloc's bins: outside the timing.
        state.PauseTiming();
        const double empty = heapBytes();
        state.ResumeTiming();
        RasterGrid2D grid = allocatedGrid(cell, 0);
        state.PauseTiming();
        const double allocated = heapBytes();
        state.ResumeTiming();
        addRegionCrossings(grid);
        state.PauseTiming();
        const double crossings = double(grid.crossingCount());
        const double crossed = heapBytes();
        state.ResumeTiming();
        grid.pairCrossings();
        state.PauseTiming();
        const double paired = heapBytes();
        perLine = (allocated - empty) / double(grid.columnCount() + grid.rowCount());
        perCrossing = (crossed - allocated) / crossings;
        perInterval = (paired - allocated) / double(grid.intervalCount());
        benchmark::DoNotOptimize(grid);
        { RasterGrid2D gone(std::move(grid)); }
        state.ResumeTiming();
    }
    state.counters["bytes/line"] = perLine;
    state.counters["bytes/crossing"] = perCrossing;
    state.counters["bytes/interval"] = perInterval;
    state.counters["intervals"] = double(pairedGrid(cell, 0).intervalCount());
}

// Runs step on a fresh copy of the paired grid, the copy made untimed.
template <typename Step>
void onCopies(benchmark::State &state, double margin, Step step)
{
    const RasterGrid2D &paired = pairedGrid(cellOf(state), margin);
    for (auto _ : state) {
        state.PauseTiming();
        RasterGrid2D grid(paired);
        state.ResumeTiming();
        step(grid);
        state.PauseTiming();
        benchmark::DoNotOptimize(grid);
        { RasterGrid2D gone(std::move(grid)); }
        state.ResumeTiming();
    }
}

void BM_RasterShrink(benchmark::State &state)
{
    const double radius = double(state.range(1)) / 1000;
    onCopies(state, 0, [&](RasterGrid2D &grid) { subtractAlongRegion(grid, radius); });
}

void BM_RasterGrow(benchmark::State &state)
{
    const double radius = double(state.range(1)) / 1000;
    onCopies(state, radius + 0.5, [&](RasterGrid2D &grid) {
        grid.invert();
        subtractAlongRegion(grid, radius);
        grid.restore();
    });
}

void BM_RasterTraceLoops(benchmark::State &state)
{
    std::size_t loopCount = 0;
    onCopies(state, 0, [&](RasterGrid2D &grid) {
        std::vector<SupportGen::SkePointLink *> loops;
        SupportGen::SkePointStore points;
        grid.traceLoops(loops, points);
        loopCount = loops.size();
        for (SupportGen::SkePointLink *loop : loops)
            BaseType::deleteRing<SupportGen::SkePoint>(loop);
    });
    state.counters["loops"] = double(loopCount);
}

void BM_RasterTracePolylines(benchmark::State &state)
{
    std::size_t count = 0;
    onCopies(state, 0, [&](RasterGrid2D &grid) {
        std::vector<std::vector<Point2D>> polylines;
        grid.tracePolylines(polylines);
        count = polylines.size();
    });
    state.counters["loops"] = double(count);
}

} // namespace

BENCHMARK(BM_RasterCrossingsAndPairing)->Arg(250)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterShrink)->Args({250, 100})->Args({250, 500})->Args({50, 100})->Args({50, 500})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterGrow)->Args({250, 1000})->Args({50, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterTraceLoops)->Arg(250)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterTracePolylines)->Arg(250)->Arg(50)->Unit(benchmark::kMillisecond);

