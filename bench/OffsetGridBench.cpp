#include "BenchSupport.h"
#include "OffsetGrid.h"
#include "OffsetGridRun.h"
#include "SphereMesh.h"
#include "StlShell.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

// The bench's sphere of a million triangles (radius 50 mm) with its edges and shells, as
// the hollow and shrink-wrap operations find an object; built once, untimed.
SphereMesh &shelledSphere()
{
    static SphereMesh *mesh = [] {
        auto *m = new SphereMesh(501, 1000);
        m->buildEdges(false);
        m->buildShells(false);
        return m;
    }();
    return *mesh;
}

struct Phases
{
    double castMs = 0, mergeMs = 0, surfaceMs = 0, handOverMs = 0;
    double rays = 0, intervals = 0, vertices = 0, faces = 0;
    double peakMegabytes = 0;
};

// One run over the sphere: cast every shell, merge, the driver, then vertices and
// indices. Phase times of the last round; the peak resident memory the run added.
template <typename Driver>
void runGrid(benchmark::State &state, double cell, double offset, bool inside, Driver driver)
{
    SphereMesh &sphere = shelledSphere();
    Phases last;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResident();
        const std::int64_t residentBefore = statusKilobytes("VmRSS:");
        state.ResumeTiming();
        Phases phases;
        {
            OffsetGridRun run;
            OffsetGrid &grid = run.grid();
            grid.setCellSize(cell);
            grid.setOffset(offset);
            grid.setInside(inside);
            grid.setMin(*sphere.boundingBoxMin());
            grid.setMax(*sphere.boundingBoxMax());
            auto start = std::chrono::steady_clock::now();
            if (!grid.prepare()) {
                state.SkipWithError("the grid was refused");
                break;
            }
            for (StlShell *shell : sphere.shells()) {
                grid.setShell(shell);
                grid.setNextIndex(0);
                grid.castCurrentShell();
            }
            phases.castMs = millisecondsSince(start);
            start = std::chrono::steady_clock::now();
            grid.mergeIntervals();
            phases.mergeMs = millisecondsSince(start);
            phases.rays = double(grid.totalRayCount());
            phases.intervals = double(grid.intervalCount());
            start = std::chrono::steady_clock::now();
            driver(grid);
            phases.surfaceMs = millisecondsSince(start);
            start = std::chrono::steady_clock::now();
            std::vector<IntervalEnd *> vertices;
            std::vector<TriangleIndices> faces;
            grid.vertices(vertices);
            grid.indices(faces);
            phases.handOverMs = millisecondsSince(start);
            phases.vertices = double(vertices.size());
            phases.faces = double(faces.size());
            benchmark::DoNotOptimize(faces.data());
            state.PauseTiming();
            phases.peakMegabytes = double(statusKilobytes("VmHWM:") - residentBefore) / 1024;
            state.ResumeTiming();
        }
        last = phases;
    }
    state.counters["cast_ms"] = last.castMs;
    state.counters["merge_ms"] = last.mergeMs;
    state.counters["surface_ms"] = last.surfaceMs;
    state.counters["hand_over_ms"] = last.handOverMs;
    state.counters["rays"] = last.rays;
    state.counters["intervals"] = last.intervals;
    state.counters["vertices"] = last.vertices;
    state.counters["faces"] = last.faces;
    state.counters["peak_MB"] = last.peakMegabytes;
    // The records themselves: a ray, and an interval with both its ends (links and normals
    // included) and its pointer in the ray's array.
    state.counters["bytes_per_ray"] = double(sizeof(OffsetRay));
    state.counters["bytes_per_interval"] = double(sizeof(RayInterval) + sizeof(RayInterval *));
}

// Shrink wrap's grid: cell 0.2 mm, offset half a cell.
void BM_OffsetGridWrapSphere(benchmark::State &state)
{
    runGrid(state, 0.2, 0.1, true, [](OffsetGrid &grid) {
        int progress = 0;
        grid.run(progress);
    });
}
BENCHMARK(BM_OffsetGridWrapSphere)->Unit(benchmark::kMillisecond)->Iterations(3);

// Hollowing's grid: an inward wall of 2 mm at cell 0.25 mm.
void BM_OffsetGridHollowSphere(benchmark::State &state)
{
    runGrid(state, 0.25, 2.0, true, [](OffsetGrid &grid) { grid.buildSurface(); });
}
BENCHMARK(BM_OffsetGridHollowSphere)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
