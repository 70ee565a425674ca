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
    std::vector<double> deleteMs, undoMs;
    AddedMemory deleteMemory, undoMemory;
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
        measure([&] { counts = deleteBand(*object, 1.0, record); }, deleteMs, deleteMemory, triangles);
        measure([&] { undoBandDeletion(*object, record); }, undoMs, undoMemory, triangles);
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
    state.counters["delete_peak_bytes_per_triangle"] = median(deleteMemory.peak);
    state.counters["undo_peak_bytes_per_triangle"] = median(undoMemory.peak);
}
BENCHMARK(BM_DeleteBandAndUndo)->Unit(benchmark::kMillisecond)->Iterations(5);

// The sphere built again through buildTopology, one triangle at a time in flood order
// (every new triangle beside the ones before it, as a fill grows).
void BM_RebuildSphereByTopology(benchmark::State &state)
{
    const QByteArray data = sphereStlFor(1000000);
    // What the imported sphere holds, to compare the rebuilt one with.
    std::unique_ptr<StlObject> source;
    std::vector<double> importMs;
    AddedMemory imported;
    measure([&] { source = importSphere(data); }, importMs, imported, 1000000);
    if (!source) {
        state.SkipWithError("the sphere was not read");
        return;
    }
    const double triangles = source->liveTriangleCount();
    // The order is the benchmark's input, found before any round.
    const std::vector<StlTriangle *> order = trianglesInFloodOrder(*source);
    std::vector<double> ms;
    AddedMemory memory;
    for (auto _ : state) {
        auto target = std::make_unique<StlObject>();
        measure([&] { rebuildInOrder(*source, order, *target); }, ms, memory, triangles);
        state.PauseTiming();
        if (target->shells().size() != 1 || target->liveTriangleCount() != std::uint32_t(triangles))
            state.SkipWithError("the rebuilt sphere is not one shell of every triangle");
        target.reset();
        state.ResumeTiming();
    }
    state.counters["rebuild_ms"] = median(ms);
    // The rebuilt mesh itself is the step's result; what the building needs on top of it
    // is the peak less what the finished mesh keeps.
    state.counters["rebuild_peak_bytes_per_triangle"] = median(memory.peak);
    state.counters["rebuild_mesh_bytes_per_triangle"] = median(memory.kept);
    state.counters["imported_mesh_bytes_per_triangle"] = median(imported.kept);
    std::vector<double> working;
    for (std::size_t i = 0; i < memory.peak.size(); ++i)
        working.push_back(memory.peak[i] - memory.kept[i]);
    state.counters["rebuild_working_bytes_per_triangle"] = median(working);
}
BENCHMARK(BM_RebuildSphereByTopology)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
