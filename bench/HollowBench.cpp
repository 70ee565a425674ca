#include "BenchSupport.h"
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
// bands of 1000 slices) built as an import builds it: edges, shells, box, measures.
std::unique_ptr<StlObject> builtSphere()
{
    auto object = std::make_unique<StlObject>();
    MeshShapes::addShape(*object, MeshShapes::sphere({}, 50, 501, 1000));
    object->buildEdges(false);
    object->buildShells(false);
    object->updateBoundingBox(false);
    object->computeAreaAndVolume();
    return object;
}

// createHollow with a 2 mm wall on a fresh sphere each round (built untimed); the new
// surface's triangles and the resident memory its building added at the peak, per new
// triangle.
void BM_HollowSphere(benchmark::State &state)
{
    const int quality = int(state.range(0));
    const bool inside = state.range(1) != 0;
    double newTriangles = 0, peakBytesPerTriangle = 0, newShells = 0;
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
        peakBytesPerTriangle = newTriangles > 0 ? peak / newTriangles : 0;
        sphere.reset();
        state.ResumeTiming();
    }
    state.counters["new_triangles"] = newTriangles;
    state.counters["new_shells"] = newShells;
    state.counters["peak_bytes_per_new_triangle"] = peakBytesPerTriangle;
}
BENCHMARK(BM_HollowSphere)
    ->Args({50, 1})
    ->Args({100, 1})
    ->Args({50, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
