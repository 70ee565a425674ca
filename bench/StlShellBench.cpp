#include "StlObject.h"
#include "TorusMesh.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// buildShells on one closed shell of a million triangles, as every import runs it.
void BM_BuildShellsMillionTriangles(benchmark::State &state)
{
    std::unique_ptr<StlObject> object = buildTorus<StlObject>(1000, 500);
    for (auto _ : state)
        object->buildShells(false);
    state.counters["triangles_per_second"] =
        benchmark::Counter(double(object->triangleCount()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BuildShellsMillionTriangles)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
