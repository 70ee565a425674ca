#include "BenchSupport.h"
#include "MeshShapes.h"
#include "Perforator.h"
#include "PreparedSphere.h"
#include "SphereHole.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The prepared sphere with the bad-edge list the hole stage reads.
std::unique_ptr<StlObject> sphereReadyForHoles()
{
    std::unique_ptr<StlObject> object = preparedMillionTriangleSphere();
    object->collectBorderEdges();
    return object;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A hole of radius 5 along z through the centre, as the stage runs it: rebuild, drilling,
// the object table's follow-up (shells, bad-edge list, creases). The timed figure is the
// whole of it (the stage's perforate_ms); drill_ms is drillHole alone. The memory rises are
// the resident peak above the prepared sphere, after the drilling and after the follow-up.
void BM_DrillSphere(benchmark::State &state)
{
    double drillMs = 0, added = 0, riseMib = 0, drillRiseMib = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<StlObject> sphere = sphereReadyForHoles();
        const std::uint32_t before = sphere->triangleCount();
        resetPeakResident();
        const std::int64_t residentBefore = statusKilobytes("VmRSS:");
        state.ResumeTiming();
        Perforator perforator;
        aimSphereHole(perforator, *sphere);
        perforator.rebuild();
        std::vector<StlTriangle *> removed;
        std::vector<StlShell *> merged, absorbed;
        const auto drillStart = std::chrono::steady_clock::now();
        sphere->drillHole(perforator, removed, merged, absorbed);
        drillMs = millisecondsSince(drillStart);
        drillRiseMib = double(statusKilobytes("VmHWM:") - residentBefore) / 1024;
        perforator.clearPatches();
        for (StlShell *shell : absorbed)
            sphere->releaseShellLists(shell, false);
        sphere->buildShells(false);
        sphere->collectSharpEdges(20);
        state.PauseTiming();
        riseMib = double(statusKilobytes("VmHWM:") - residentBefore) / 1024;
        added = 0;
        for (std::uint32_t i = before; i < sphere->triangleCount(); ++i)
            added += sphere->triangleAt(i)->isDeleted() ? 0 : 1;
        sphere.reset();
        state.ResumeTiming();
    }
    state.counters["drill_ms"] = drillMs;
    state.counters["added"] = added;
    state.counters["memory_rise_mib"] = riseMib;
    state.counters["drill_memory_rise_mib"] = drillRiseMib;
}
BENCHMARK(BM_DrillSphere)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
