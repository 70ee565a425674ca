#include "BandDeletion.h"
#include "BenchSupport.h"
#include "FloodOrder.h"
#include "StlObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

// Edits of a built mesh on the million-facet sphere: deleting the band |z| <= 1 mm
// (about 14,000 triangles, leaving two caps), its undo, and the sphere built again one
// triangle at a time. Each round starts from a freshly imported sphere; the counters
// are medians over the rounds. Memory: the peak resident bytes the step added, per
// triangle of the sphere (filter one benchmark per run to read it).

namespace {

void BM_DeleteBandAndUndo(benchmark::State &state)
{
    const QByteArray data = sphereStlFor(1000000);
    std::vector<double> deleteMs, undoMs, deletePeak, undoPeak;
    BandDeletionCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<StlObject> object = importSphere(data);
        if (!object) {
            state.SkipWithError("the sphere was not read");
            break;
        }
        const double triangles = object->liveTriangleCount();
        state.ResumeTiming();
        BandDeletion record;
        measure([&] { counts = deleteBand(*object, 1.0, record); }, deleteMs, deletePeak, triangles);
        measure([&] { undoBandDeletion(*object, record); }, undoMs, undoPeak, triangles);
        state.PauseTiming();
        if (object->shells().size() != 1 || object->liveTriangleCount() != std::uint32_t(triangles))
            state.SkipWithError("the undo did not give the sphere back");
        object.reset();
        state.ResumeTiming();
    }
    state.counters["delete_band_ms"] = median(deleteMs);
    state.counters["undo_ms"] = median(undoMs);
    state.counters["deleted"] = counts.deleted;
    state.counters["shells"] = counts.shells;
    state.counters["triangles"] = counts.triangles;
    state.counters["delete_peak_bytes_per_triangle"] = median(deletePeak);
    state.counters["undo_peak_bytes_per_triangle"] = median(undoPeak);
}
BENCHMARK(BM_DeleteBandAndUndo)->Unit(benchmark::kMillisecond)->Iterations(5);

// The sphere built again through buildTopology, one triangle at a time in flood order
// (every new triangle beside the ones before it, as a fill grows).
void BM_RebuildSphereByTopology(benchmark::State &state)
{
    const QByteArray data = sphereStlFor(1000000);
    std::unique_ptr<StlObject> source = importSphere(data);
    if (!source) {
        state.SkipWithError("the sphere was not read");
        return;
    }
    const double triangles = source->liveTriangleCount();
    std::vector<double> ms, peak;
    for (auto _ : state) {
        auto target = std::make_unique<StlObject>();
        measure([&] { rebuildInFloodOrder(*source, *target); }, ms, peak, triangles);
        state.PauseTiming();
        if (target->shells().size() != 1 || target->liveTriangleCount() != std::uint32_t(triangles))
            state.SkipWithError("the rebuilt sphere is not one shell of every triangle");
        target.reset();
        state.ResumeTiming();
    }
    state.counters["rebuild_ms"] = median(ms);
    state.counters["rebuild_peak_bytes_per_triangle"] = median(peak);
}
BENCHMARK(BM_RebuildSphereByTopology)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
