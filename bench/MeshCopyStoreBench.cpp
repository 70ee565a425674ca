#include "BenchSupport.h"
#include "MeshCopyStore.h"
#include "StlObject.h"
#include "StlVertex.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Undo snapshots on the million-facet sphere: the neighbourhoods of 100,000 vertices spread
// over the whole sphere are recorded (saveTrianglesTo), then the pass is undone and redone
// (nothing changed in between, so every exchange does its full work). Each restore pass is
// compared with a memcpy of the saved records' bytes; the store's memory is the peak the
// recording added, per saved triangle.

namespace {

constexpr std::uint32_t SavedVertices = 100000;

std::size_t savedBytes(const MeshCopyStore &store)
{
    return store.triangleSnapshots.size() * sizeof(TriangleSnapshot) +
           store.edgeSnapshots.size() * sizeof(EdgeSnapshot) + store.vertexSnapshots.size() * sizeof(VertexSnapshot);
}

void record(StlObject &object, MeshCopyStore &store)
{
    const std::uint32_t step = std::max<std::uint32_t>(1, object.vertexCount() / SavedVertices);
    MeshCopyStore::PassScope scope;
    for (std::uint32_t i = 0, n = 0; i < object.vertexCount() && n < SavedVertices; i += step, ++n)
        object.vertexAt(i)->saveTrianglesTo(store);
    store.clearSavedMarks();
}

void BM_SnapshotUndoRedo(benchmark::State &state)
{
    const QByteArray data = sphereStlFor(1000000);
    std::unique_ptr<StlObject> object = importSphere(data);
    if (!object) {
        state.SkipWithError("the sphere was not read");
        return;
    }
    std::vector<double> recordMs, recordPeak, undoMs, redoMs, plainMs, unused;
    double savedTriangles = 0, bytes = 0;
    for (auto _ : state) {
        auto store = std::make_unique<MeshCopyStore>(object.get());
        resetPeakResident();
        const std::int64_t before = statusKilobytes("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        record(*object, *store);
        recordMs.push_back(millisecondsSince(start));
        savedTriangles = double(store->triangleSnapshots.size());
        recordPeak.push_back(double(statusKilobytes("VmHWM:") - before) * 1024 / savedTriangles);
        measure([&] { store->undoRecordedPass(); }, undoMs, unused, 1);
        measure([&] { store->redoRecordedPass(); }, redoMs, unused, 1);
        state.PauseTiming();
        bytes = double(savedBytes(*store));
        plainMs.push_back(memcpyMs(savedBytes(*store)));
        store.reset();
        state.ResumeTiming();
    }
    state.counters["saved_triangles"] = savedTriangles;
    state.counters["record_ms"] = median(recordMs);
    state.counters["undo_ms"] = median(undoMs);
    state.counters["redo_ms"] = median(redoMs);
    state.counters["saved_memcpy_ms"] = median(plainMs);
    state.counters["saved_record_bytes_per_triangle"] = bytes / savedTriangles;
    state.counters["record_peak_bytes_per_triangle"] = median(recordPeak);
}
BENCHMARK(BM_SnapshotUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
