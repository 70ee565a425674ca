// The union of the marked shells (StlObject::mergeShells) on the two crossing spheres of
// the union stage (TwoSpheres.h, 500,000 triangles each), with the resident memory the
// union adds on top of the built mesh. Each round builds its mesh untimed.

#include "BenchSupport.h"
#include "ShapeMesh.h"
#include "StlShell.h"
#include "TwoSpheres.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_MergeCrossingSpheres(benchmark::State &state)
{
    const MeshShape spheres = TwoSpheres::both();
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<ShapeMesh>(spheres);
        mesh->markAllShells();
        resetPeakResident();
        const std::int64_t before = statusKilobytes("VmRSS");
        state.ResumeTiming();
        benchmark::DoNotOptimize(mesh->mergeShells());
        state.PauseTiming();
        state.counters["added_peak_mib"] = double(statusKilobytes("VmHWM") - before) / 1024;
        state.counters["shells"] = double(mesh->shells().size());
        state.counters["border_edges"] = double(mesh->collectBorderEdges());
        mesh->computeAreaAndVolume();
        state.counters["volume"] = mesh->volume();
        mesh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeCrossingSpheres)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
