#include "ParallelLoop.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// A loop just above the threshold, as a block of facets of an import gives: what starting
// it costs once the workers sleep, against the same loop forced onto one thread. With
// `pause`, the thread waits between loops, as a reader waits on the file, so that the
// workers fall asleep before each loop.
void BM_LoopJustAboveTheThreshold(benchmark::State &state)
{
    const bool serial = state.range(0) != 0;
    const bool pause = state.range(1) != 0;
    Parallel::forceSerial(serial);
    const std::size_t n = 2 * Parallel::SerialBelow;
    std::vector<float> values(n, 1.5f);
    for (auto _ : state) {
        if (pause) {
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            state.ResumeTiming();
        }
        Parallel::forEach(n, [&](std::size_t i) { values[i] = values[i] * 0.5f + 0.75f; });
        benchmark::DoNotOptimize(values.data());
    }
    Parallel::forceSerial(false);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * std::int64_t(n));
}
BENCHMARK(BM_LoopJustAboveTheThreshold)
    ->ArgNames({"serial", "pause"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
