#include "BenchSupport.h"
#include "MemoryCheckHook.h"
#include "MeshShapes.h"
#include "StlObject.h"
#include "StlShell.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The bench's sphere of a million triangles (radius 50 mm, MeshShapes::sphere with 501
// bands of 1000 slices) built as an import builds it: edges, shells, box and octree cube,
// measures.
std::unique_ptr<StlObject> builtSphere()
{
    auto object = std::make_unique<StlObject>();
    MeshShapes::buildImported(*object, MeshShapes::sphere({}, 50, 501, 1000));
    return object;
}

// createHollow with a 2 mm wall on a fresh sphere each round (built untimed); the new
// surface's triangles and the resident memory its building added, per new triangle: at
// the peak, and what stays once the grid is gone (the surface's own share). Their
// difference is what the grid and the hollow's working lists took at the peak.
void BM_HollowSphere(benchmark::State &state)
{
    const int quality = int(state.range(0));
    const bool inside = state.range(1) != 0;
    double newTriangles = 0, peakBytesPerTriangle = 0, keptBytesPerTriangle = 0, newShells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<StlObject> sphere = builtSphere();
        const std::uint32_t before = sphere->liveTriangleCount();
        resetPeakResident();
        const std::int64_t residentBefore = statusKilobytes("VmRSS:");
        state.ResumeTiming();
        const double thickness = 2;
        const std::uint8_t in = inside ? 1 : 0;
        std::vector<StlShell *> shells;
        sphere->createHollow(&thickness, quality, &in, shells);
        state.PauseTiming();
        newTriangles = double(sphere->liveTriangleCount() - before);
        newShells = double(shells.size());
        const double peak = double(statusKilobytes("VmHWM:") - residentBefore) * 1024;
        // Freed heap stays resident until trimmed.
        malloc_trim(0);
        const double kept = double(statusKilobytes("VmRSS:") - residentBefore) * 1024;
        peakBytesPerTriangle = newTriangles > 0 ? peak / newTriangles : 0;
        keptBytesPerTriangle = newTriangles > 0 ? kept / newTriangles : 0;
        sphere.reset();
        state.ResumeTiming();
    }
    state.counters["new_triangles"] = newTriangles;
    state.counters["new_shells"] = newShells;
    state.counters["peak_bytes_per_new_triangle"] = peakBytesPerTriangle;
    state.counters["kept_bytes_per_new_triangle"] = keptBytesPerTriangle;
    state.counters["grid_and_work_bytes_per_new_triangle"] = peakBytesPerTriangle - keptBytesPerTriangle;
}
BENCHMARK(BM_HollowSphere)
    ->Args({50, 1})
    ->Args({100, 1})
    ->Args({50, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// shrinkWrap of a fresh sphere at a speed each round (built untimed), every memory request
// granted and noted: the wrap's triangles, the grid's triangles (its mesh request is 330
// bytes a triangle) and the resident memory the wrap added at the peak, in all and beyond
// 330 bytes per grid triangle (what the grid itself and the rest took).
void BM_ShrinkWrapSphere(benchmark::State &state)
{
    const int speed = int(state.range(0));
    std::vector<std::uint64_t> requests;
    setMemoryCheckHook([&requests](std::uint64_t bytes) {
        requests.push_back(bytes);
        return true;
    });
    double made = 0, wrapTriangles = 0, gridTriangles = 0, peakMiB = 0, beyondMeshMiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<StlObject> sphere = builtSphere();
        auto wrap = std::make_unique<StlObject>();
        requests.clear();
        resetPeakResident();
        const std::int64_t residentBefore = statusKilobytes("VmRSS:");
        state.ResumeTiming();
        made = sphere->shrinkWrap(*wrap, speed);
        state.PauseTiming();
        const double peak = double(statusKilobytes("VmHWM:") - residentBefore) * 1024;
        wrapTriangles = double(wrap->liveTriangleCount());
        gridTriangles = requests.empty() ? 0 : double(requests.back() / MeshBytesPerTriangle);
        peakMiB = peak / (1 << 20);
        beyondMeshMiB = (peak - gridTriangles * double(MeshBytesPerTriangle)) / (1 << 20);
        wrap.reset();
        sphere.reset();
        state.ResumeTiming();
    }
    setMemoryCheckHook({});
    state.counters["made"] = made;
    state.counters["wrap_triangles"] = wrapTriangles;
    state.counters["grid_triangles"] = gridTriangles;
    state.counters["peak_added_mib"] = peakMiB;
    state.counters["peak_beyond_330_per_grid_triangle_mib"] = beyondMeshMiB;
}
BENCHMARK(BM_ShrinkWrapSphere)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
