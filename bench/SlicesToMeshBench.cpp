#include "BenchSupport.h"
#include "MemoryCheckHook.h"
#include "MemoryStatus.h"
#include "MemoryStream.h"
#include "MeshSlices.h"
#include "SliceStack.h"
#include "StlObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

// Slices back to a mesh: the million-triangle benchmark sphere (radius 50) in layers of
// 0.05 mm, 2,000 layers, turned into triangles at details 50 and 75.

namespace {

constexpr double LayerHeight = 0.05;

// Sliced once and kept: reading and slicing the sphere take seconds.
const SliceStack &sphereStack()
{
    static SliceStack *stack = [] {
        StlObject sphere;
        MemoryStream stream(sphereStlFor(1000000));
        sphere.readBinaryStl(stream);
        MeshSlices slices = sliceMesh(sphere, LayerHeight);
        return stackOfSlices(slices, LayerHeight).release();
    }();
    return *stack;
}

// The conversion alone is timed; each round's object is made and freed outside the time.
// The counters: the cell, the triangles made, and the peak resident bytes per triangle a
// round adds over the resident set it starts from (the stack, its input, is in that base)
// once its edges and shells are built too: the first round's, as a single conversion after
// the import and the slicing meets it, and the highest of all rounds, since a conversion
// that follows an earlier one in the same process may find the heap less kind.
void BM_SlicesToMesh(benchmark::State &state)
{
    setMemoryCheckHook(Platform::isMemoryEnough); // as start-up installs it
    SliceStack &stack = const_cast<SliceStack &>(sphereStack());
    const double cell = stack.meshCellSize(int(state.range(0)));
    double triangles = 0;
    std::vector<double> peakBytes;
    for (auto _ : state) {
        state.PauseTiming();
        auto object = std::make_unique<StlObject>();
        resetPeakResident();
        const double base = double(statusKilobytes("VmRSS:"));
        state.ResumeTiming();
        if (stack.toTriangleMesh(*object, cell) != 1) {
            state.SkipWithError("the conversion did not finish");
            break;
        }
        state.PauseTiming();
        object->buildEdges(false);
        object->buildShells(false);
        triangles = object->triangleCount();
        peakBytes.push_back((double(statusKilobytes("VmHWM:")) - base) * 1024);
        object.reset();
        state.ResumeTiming();
    }
    state.counters["cell_mm"] = cell;
    state.counters["triangles"] = triangles;
    const auto perTriangle = [&](double bytes) { return triangles > 0 ? bytes / triangles : 0; };
    state.counters["first_peak_bytes_per_triangle"] = perTriangle(peakBytes.empty() ? 0 : peakBytes.front());
    state.counters["peak_bytes_per_triangle"] =
        perTriangle(peakBytes.empty() ? 0 : *std::max_element(peakBytes.begin(), peakBytes.end()));
}
BENCHMARK(BM_SlicesToMesh)->Arg(50)->Arg(75)->ArgName("detail")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
