#include "BenchSupport.h"
#include "MeshShapes.h"
#include "PlanarCutter.h"
#include "StlObject.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>

// The planar cut of the bench's sphere of a million triangles (radius 50 mm at the origin,
// MeshShapes::sphere with 501 bands of 1000 slices) at z = 10, as the --cut stage runs it:
// the octree is built before the clock, and runPlanarCut is timed. Three set-ups: plain, a
// tongue of 5 inset by 2, and that tongue with a clearance of 0.3 and an offset of 0.2.
//
// Counters: both parts' volumes and border edges, the plain parts' relative distance from
// the exact caps pi h² (3r - h) / 3, and the memory ratio: the resident peak of the cut
// over the resident size of the prepared sphere, both above what the process held before
// the sphere was made.

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double Radius = 50;
constexpr double CutHeight = 10;

struct CutSetUp
{
    double height, thickness, clearance, offset;
};

const CutSetUp SetUps[] = {{0, 0, 0, 0}, {5, 2, 0, 0}, {5, 2, 0.3, 0.2}};

std::unique_ptr<StlObject> preparedSphere()
{
    auto object = std::make_unique<StlObject>();
    MeshShapes::buildImported(*object, MeshShapes::sphere({}, Radius, 501, 1000));
    object->rebuildOctree();
    return object;
}

double capVolume(double h) { return Pi * h * h * (3 * Radius - h) / 3; }

void BM_PlanarCutSphere(benchmark::State &state)
{
    const CutSetUp &setUp = SetUps[state.range(0)];
    double sourceVolume = 0, newVolume = 0, sourceBorder = 0, newBorder = 0, memoryRatio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResident();
        const std::int64_t empty = statusKilobytes("VmRSS:");
        std::unique_ptr<StlObject> sphere = preparedSphere();
        const std::int64_t loaded = statusKilobytes("VmRSS:");
        resetPeakResident();
        PlanarCutter cutter;
        cutter.setPlane({0, 0, CutHeight}, {0, 0, 1});
        cutter.height = setUp.height;
        cutter.thickness = setUp.thickness;
        cutter.clearance = setUp.clearance;
        cutter.offset = setUp.offset;
        auto part = std::make_unique<StlObject>();
        std::deque<StlTriangle *> removed, added;
        state.ResumeTiming();
        sphere->runPlanarCut(cutter, part.get(), removed, added);
        state.PauseTiming();
        memoryRatio = double(statusKilobytes("VmHWM:") - empty) / double(loaded - empty);
        sphere->computeAreaAndVolume();
        part->computeAreaAndVolume();
        sourceVolume = sphere->volume();
        newVolume = part->volume();
        sourceBorder = sphere->collectBorderEdges();
        newBorder = part->collectBorderEdges();
        part.reset();
        sphere.reset();
        state.ResumeTiming();
    }
    state.counters["source_volume"] = sourceVolume;
    state.counters["new_volume"] = newVolume;
    state.counters["source_border_edges"] = sourceBorder;
    state.counters["new_border_edges"] = newBorder;
    state.counters["memory_ratio"] = memoryRatio;
    if (state.range(0) == 0) {
        state.counters["new_cap_error"] = std::fabs(newVolume / capVolume(Radius - CutHeight) - 1);
        state.counters["source_cap_error"] = std::fabs(sourceVolume / capVolume(Radius + CutHeight) - 1);
    }
}
BENCHMARK(BM_PlanarCutSphere)->ArgName("setup")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
