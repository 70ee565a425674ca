#include "SupportDetectInputs.h"

#include "SlaSupport.h"
#include "StlObject.h"
#include "SupportSurface.h"
#include "SurfaceOutline.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

// Support surface detection against the shell build on the same mesh (its target is to
// take no longer), on the bench sphere (one large surface) and on the noisy plate facing
// down (tens of thousands of small ones). Each round starts from a fresh set with the
// numbers and edge states cleared, untimed, as the --detect-surfaces stage does.
//
// Memory: heap_per_surface is what the set holds afterwards per surface beyond 8 bytes
// per listed triangle and 16 per outline edge, after detection, after the preparation
// (which sets the outline's box; its edge tree waits for a query) and, untimed, after a
// first segment query on every outline has made the trees.

namespace {

std::unique_ptr<StlObject> builtMesh(const MeshShape &shape)
{
    auto mesh = std::make_unique<StlObject>();
    MeshShapes::buildImported(*mesh, shape);
    return mesh;
}

StlObject &sphere()
{
    static std::unique_ptr<StlObject> mesh = builtMesh(SupportDetectInputs::benchSphere());
    return *mesh;
}

StlObject &noisyPlate()
{
    static std::unique_ptr<StlObject> mesh = builtMesh(SupportDetectInputs::noisyPlate());
    return *mesh;
}

std::size_t heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void startAfresh(StlObject &mesh)
{
    mesh.resetSupportParameters();
    mesh.clearSurfaceNumbers();
    mesh.resetEdgeStates();
}

// The heap the set holds per surface beyond the allowance for its lists.
double heapPerSurface(const StlObject &mesh, std::size_t before)
{
    const SlaSupport &set = *mesh.supportSet();
    double listed = 0;
    for (int i = 0; i < set.surfaceCount(); ++i) {
        const SupportSurface &surface = *set.surfaceAt(i);
        listed += 8.0 * surface.triangleCount();
        if (surface.outline())
            listed += 16.0 * double(surface.outline()->edges().size());
    }
    const double held = double(heapBytes()) - double(before);
    return set.surfaceCount() ? (held - listed) / set.surfaceCount() : 0;
}

// A segment across each outline's box, so that every edge tree is made.
void queryEveryOutline(const StlObject &mesh)
{
    const SlaSupport &set = *mesh.supportSet();
    for (int i = 0; i < set.surfaceCount(); ++i)
        if (const SupportGen::SurfaceOutline *outline = set.surfaceAt(i)->outline()) {
            const Point2D low = outline->boxOrigin();
            const Point2D high(low.x + outline->boxExtent().x, low.y + outline->boxExtent().y);
            Point3d hit;
            benchmark::DoNotOptimize(outline->segmentHit({low.x, low.y, 0}, {high.x, high.y, 0}, hit));
        }
}

void detectOn(benchmark::State &state, StlObject &mesh)
{
    double detectedHeap = 0, preparedHeap = 0, queriedHeap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        startAfresh(mesh);
        const std::size_t before = heapBytes();
        state.ResumeTiming();
        mesh.detectSupportSurfaces();
        state.PauseTiming();
        detectedHeap = heapPerSurface(mesh, before);
        state.ResumeTiming();
        mesh.supportSet()->prepareSurfaces();
        state.PauseTiming();
        preparedHeap = heapPerSurface(mesh, before);
        queryEveryOutline(mesh);
        queriedHeap = heapPerSurface(mesh, before);
        state.ResumeTiming();
    }
    state.counters["surfaces"] = mesh.supportSet()->surfaceCount();
    state.counters["heap_per_surface_detected"] = detectedHeap;
    state.counters["heap_per_surface_prepared"] = preparedHeap;
    state.counters["heap_per_surface_queried"] = queriedHeap;
    state.counters["triangles_per_second"] =
        benchmark::Counter(double(mesh.triangleCount()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DetectSurfacesBenchSphere(benchmark::State &state)
{
    detectOn(state, sphere());
}
BENCHMARK(BM_DetectSurfacesBenchSphere)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DetectSurfacesNoisyPlate(benchmark::State &state)
{
    detectOn(state, noisyPlate());
}
BENCHMARK(BM_DetectSurfacesNoisyPlate)->Unit(benchmark::kMillisecond)->Iterations(5);

// The shell build on the same meshes, the bound detection is held to.
void BM_BuildShellsBenchSphere(benchmark::State &state)
{
    for (auto _ : state)
        sphere().buildShells(false);
}
BENCHMARK(BM_BuildShellsBenchSphere)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BuildShellsNoisyPlate(benchmark::State &state)
{
    for (auto _ : state)
        noisyPlate().buildShells(false);
}
BENCHMARK(BM_BuildShellsNoisyPlate)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
