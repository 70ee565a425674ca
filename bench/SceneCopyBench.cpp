#include "BenchSupport.h"
#include "ObjectEx.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

// The scene object's copies and transforms on the million-facet sphere, each round on a
// freshly read sphere (the counters are medians over the rounds).
//
// The copies are held against what the source itself cost in the same round: the memory
// its load, edge and shell build and octree left resident, and the time of its edge and
// shell build plus three memcpys of its records. A copy's calculation tasks (the checks and,
// for the mirrored copy, the octree) are run here, on this thread, as their slots run them;
// their memory counts with the copy's.
//
// A virtual copy's transforms are held against nothing: they must allocate no byte and
// leave every source vertex as it was.

namespace {

std::size_t sceneRecordBytes(const StlObject &o)
{
    return o.triangleCount() * sizeof(StlTriangle) + o.vertices().size() * sizeof(StlVertex) +
           o.edgeCount() * sizeof(StlEdge);
}

// The source as the driver holds it: read, welded, edges, shells and octree. Its resident
// growth per triangle goes to grown, the edge and shell build's time to buildMs.
std::unique_ptr<ObjectEx> loadedSphere(const QByteArray &data, double &grown, double &buildMs)
{
    malloc_trim(0);
    const std::int64_t before = statusKilobytes("VmRSS:");
    auto object = std::make_unique<ObjectEx>();
    MemoryStream stream(data);
    if (object->readBinaryStl(stream) != 1)
        return nullptr;
    const auto start = std::chrono::steady_clock::now();
    object->buildEdges(false);
    object->buildShells(false);
    buildMs = millisecondsSince(start);
    object->rebuildOctree();
    malloc_trim(0);
    grown = double(statusKilobytes("VmRSS:") - before) * 1024 / object->liveTriangleCount();
    return object;
}

// The work of the tasks the copy started: the contour checks (task 3) and, with octree, the
// octree's build (task 6).
void runCopyTasks(ObjectEx &copy, bool octree)
{
    copy.checkBadContours();
    copy.checkNearBadEdges(-1);
    if (octree) {
        copy.buildOctree(false);
        copy.buildTriangleOctree();
    }
}

template <typename MakeCopy>
void runSceneCopy(benchmark::State &state, MakeCopy makeCopy, bool octreeTask)
{
    const QByteArray data = sphereStlFor(1000000);
    std::vector<double> sourceGrown, buildMs, copyMs, plain, keptWithTasks, peakWithTasks;
    for (auto _ : state) {
        state.PauseTiming();
        double grown = 0, build = 0;
        std::unique_ptr<ObjectEx> source = loadedSphere(data, grown, build);
        if (!source) {
            state.SkipWithError("the sphere was not read");
            break;
        }
        sourceGrown.push_back(grown);
        buildMs.push_back(build);
        const double triangles = source->liveTriangleCount();
        std::unique_ptr<ObjectEx> copy;
        AddedMemory copyAdded, tasksAdded;
        state.ResumeTiming();
        measure([&] { copy.reset(makeCopy(*source)); }, copyMs, copyAdded, triangles);
        state.PauseTiming();
        // The tasks measured apart, so that their time stays out of the copy's; their
        // memory is added to what the copy kept.
        std::vector<double> tasksMs;
        measure([&] { runCopyTasks(*copy, octreeTask); }, tasksMs, tasksAdded, triangles);
        keptWithTasks.push_back(copyAdded.kept.back() + tasksAdded.kept.back());
        peakWithTasks.push_back(std::max(copyAdded.peak.back(), copyAdded.kept.back() + tasksAdded.peak.back()));
        if (!copy || copy->liveTriangleCount() != source->liveTriangleCount())
            state.SkipWithError("the copy is not the sphere");
        plain.push_back(memcpyMs(sceneRecordBytes(*source)));
        copy.reset();
        source.reset();
        state.ResumeTiming();
    }
    state.counters["build_ms"] = median(buildMs);
    state.counters["copy_ms"] = median(copyMs);
    state.counters["records_memcpy_ms"] = median(plain);
    state.counters["target_ms"] = median(buildMs) + 3 * median(plain);
    state.counters["source_bytes_per_triangle"] = median(sourceGrown);
    state.counters["copy_peak_bytes_per_triangle"] = median(peakWithTasks);
    state.counters["copy_kept_bytes_per_triangle"] = median(keptWithTasks);
}

void BM_DuplicateSphere(benchmark::State &state)
{
    runSceneCopy(state, [](ObjectEx &source) { return source.duplicate(2, true, false); }, false);
}
BENCHMARK(BM_DuplicateSphere)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MirroredCopyOfSphere(benchmark::State &state)
{
    runSceneCopy(state, [](ObjectEx &source) { return source.mirror(2, source.center().z, 2); }, true);
}
BENCHMARK(BM_MirroredCopyOfSphere)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every source vertex's bytes, to show that none changed.
std::vector<char> vertexBytes(const StlObject &o)
{
    std::vector<char> bytes;
    bytes.reserve(o.vertices().size() * sizeof(StlVertex));
    for (const StlVertex *v : o.vertices())
        bytes.insert(bytes.end(), reinterpret_cast<const char *>(v), reinterpret_cast<const char *>(v) + sizeof(StlVertex));
    return bytes;
}

void BM_VirtualCopyTransforms(benchmark::State &state)
{
    double grown = 0, build = 0;
    std::unique_ptr<ObjectEx> source = loadedSphere(sphereStlFor(1000000), grown, build);
    if (!source) {
        state.SkipWithError("the sphere was not read");
        return;
    }
    const std::vector<char> before = vertexBytes(*source);
    std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(2));
    double allocated = 0;
    std::vector<double> translateMs, rescaleMs, rotateMs;
    for (auto _ : state) {
        const double heapBefore = allocatedHeapBytes();
        auto start = std::chrono::steady_clock::now();
        copy->translate({1, 2, 3});
        translateMs.push_back(millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        copy->rescale({1.1, 0.9, 1.2}, true);
        rescaleMs.push_back(millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        copy->rotate({10, 20, 30});
        rotateMs.push_back(millisecondsSince(start));
        allocated = std::max(allocated, allocatedHeapBytes() - heapBefore);
    }
    if (vertexBytes(*source) != before)
        state.SkipWithError("a source vertex changed");
    state.counters["translate_ms"] = median(translateMs);
    state.counters["rescale_ms"] = median(rescaleMs);
    state.counters["rotate_ms"] = median(rotateMs);
    state.counters["allocated_bytes"] = allocated;
    state.counters["source_vertices_unchanged"] = vertexBytes(*source) == before ? 1 : 0;
}
BENCHMARK(BM_VirtualCopyTransforms)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
