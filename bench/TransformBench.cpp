#include "BenchSupport.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

// Whole-mesh transforms and the duplicate's copy on the million-facet sphere, each on a
// freshly imported sphere per round (the counters are medians over the rounds). The
// transforms are measured against nothing but themselves here; the driver's stages time
// them on the sphere file beside other tools. The copy is measured against what it
// competes with: the import's own edge and shell build, and a plain memcpy of the
// source's records.

namespace {

std::size_t recordBytes(const StlObject &o)
{
    return o.triangleCount() * sizeof(StlTriangle) + o.vertices().size() * sizeof(StlVertex) +
           o.edgeCount() * sizeof(StlEdge);
}

template <typename Transform>
void runTransform(benchmark::State &state, const char *counter, Transform transform)
{
    const QByteArray data = sphereStlFor(1000000);
    std::vector<double> ms, peak;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<StlObject> object = importSphere(data);
        if (!object) {
            state.SkipWithError("the sphere was not read");
            break;
        }
        state.ResumeTiming();
        measure([&] { transform(*object); }, ms, peak, object->liveTriangleCount());
        state.PauseTiming();
        object.reset();
        state.ResumeTiming();
    }
    state.counters[counter] = median(ms);
    state.counters["peak_bytes_per_triangle"] = median(peak);
}

Point3d centreOf(const StlObject &o)
{
    Point3d min, max;
    o.getBoundingBox(min, max);
    return (min + max) * 0.5;
}

void BM_RotateSphere(benchmark::State &state)
{
    runTransform(state, "rotate_ms", [](StlObject &o) {
        const Point3d centre = centreOf(o);
        o.rotate({30, 45, 60}, &centre);
        o.updateBoundingBox(true);
    });
}
BENCHMARK(BM_RotateSphere)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScaleSphereUniformly(benchmark::State &state)
{
    runTransform(state, "scale_ms", [](StlObject &o) { o.scale({25.4, 25.4, 25.4}); });
}
BENCHMARK(BM_ScaleSphereUniformly)->Unit(benchmark::kMillisecond)->Iterations(5);

// Unequal factors recompute every normal; the counters give the measures to compare with
// another tool's on the same file.
void BM_ScaleSpherePerAxis(benchmark::State &state)
{
    double area = 0, volume = 0;
    runTransform(state, "scale_ms", [&](StlObject &o) {
        o.scale({2, 1, 0.5});
        area = o.area();
        volume = o.volume();
    });
    state.counters["area"] = area;
    state.counters["volume"] = volume;
}
BENCHMARK(BM_ScaleSpherePerAxis)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MirrorSphere(benchmark::State &state)
{
    runTransform(state, "mirror_ms", [](StlObject &o) { o.mirror(2, centreOf(o).z); });
}
BENCHMARK(BM_MirrorSphere)->Unit(benchmark::kMillisecond)->Iterations(5);

// The duplicate: copyTo, then the copy's edges and shells, against the source's own build
// of edges and shells and three memcpys of its records (every record of the source,
// between two buffers touched beforehand). Each round reads a fresh source and times its
// build, as the driver's build_ms, so that the three figures come from one round.
void BM_CopySphere(benchmark::State &state)
{
    const QByteArray data = sphereStlFor(1000000);
    std::vector<double> sourceBuildMs, sourcePeak, copyMs, buildMs, buildPeak, plain, sourceBytes;
    AddedMemory copyAdded;
    for (auto _ : state) {
        state.PauseTiming();
        auto source = std::make_unique<StlObject>();
        MemoryStream stream(data);
        if (source->readBinaryStl(stream) != 1) {
            state.SkipWithError("the sphere was not read");
            break;
        }
        const double triangles = source->liveTriangleCount();
        state.ResumeTiming();
        measure(
            [&] {
                source->buildEdges(false);
                source->buildShells(false);
            },
            sourceBuildMs, sourcePeak, triangles);
        auto copy = std::make_unique<StlObject>();
        measure([&] { source->copyTo(*copy, true); }, copyMs, copyAdded, triangles);
        measure(
            [&] {
                copy->buildEdges(false);
                copy->buildShells(false);
            },
            buildMs, buildPeak, triangles);
        state.PauseTiming();
        if (copy->shells().size() != 1 || copy->liveTriangleCount() != source->liveTriangleCount())
            state.SkipWithError("the copy is not the sphere");
        copy.reset();
        plain.push_back(memcpyMs(recordBytes(*source)));
        sourceBytes.push_back(double(recordBytes(*source)) / triangles);
        source.reset();
        state.ResumeTiming();
    }
    state.counters["build_ms"] = median(sourceBuildMs);
    state.counters["copy_to_ms"] = median(copyMs);
    state.counters["copy_build_ms"] = median(buildMs);
    state.counters["copy_ms"] = median(copyMs) + median(buildMs);
    state.counters["records_memcpy_ms"] = median(plain);
    state.counters["copy_bytes_per_triangle"] = median(copyAdded.peak);
    // What the copy holds once copyTo returns, its lists on the heap included.
    state.counters["copy_kept_bytes_per_triangle"] = median(copyAdded.kept);
    state.counters["source_bytes_per_triangle"] = median(sourceBytes);
}
BENCHMARK(BM_CopySphere)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
