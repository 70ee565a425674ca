#include "SupportDetectInputs.h"

#include "SlaSupport.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "SupportSurface.h"
#include "SurfaceOutline.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <memory>
#include <vector>

// Support surface detection against the shell build on the same mesh (its target is to
// take no longer), on the bench sphere (one large surface) and on the noisy plate facing
// down (tens of thousands of small ones). Each round starts from a fresh set with the
// numbers and edge states cleared, untimed, as the --detect-surfaces stage does.
//
// Two floors show what any detection on one core must spend: the plain walk (every
// steep region grown breadth first, reading no more than each triangle's edges and the
// triangles across them) and the records (one surface with its outline per region,
// given its lists as detection found them, without the chain check).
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

// The general heap and the pools of the surfaces' and outlines' records.
std::size_t heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + SupportSurface::recordPool().reservedBytes() +
           SupportGen::SurfaceOutline::recordPool().reservedBytes();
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

// Pass state of a triangle the floor walk took.
constexpr int Walked = 3;

bool facesDownPast(const StlTriangle &t, double threshold)
{
    return t.normal() && t.normal()->z < threshold;
}

// The steep regions of the shell grown breadth first; returns the regions found.
std::size_t walkSteepRegions(const StlShell &shell, double threshold, std::vector<StlTriangle *> &queue)
{
    std::size_t regions = 0;
    queue.clear();
    for (const StlShell::TriangleList *list : {&shell.triangles(), &shell.invertedTriangles()})
        for (StlTriangle *seed : *list) {
            if (seed->isDeleted() || seed->passState() == Walked || !facesDownPast(*seed, threshold))
                continue;
            ++regions;
            const std::size_t start = queue.size();
            seed->setPassState(Walked);
            queue.push_back(seed);
            for (std::size_t next = start; next < queue.size(); ++next)
                for (int slot = 0; slot < 3; ++slot) {
                    const StlEdge *e = queue[next]->edge(slot);
                    if (!e || e->kind() != EdgeKind::Regular)
                        continue;
                    StlTriangle *f = e->neighbourInShell(queue[next]);
                    if (f && !f->isDeleted() && f->passState() != Walked && facesDownPast(*f, threshold)) {
                        f->setPassState(Walked);
                        queue.push_back(f);
                    }
                }
        }
    for (StlTriangle *t : queue)
        t->setPassState(0);
    return regions;
}

void BM_RegionWalkFloorNoisyPlate(benchmark::State &state)
{
    StlObject &mesh = noisyPlate();
    const double threshold = -std::cos(30 * 3.141592653 / 180);
    std::vector<StlTriangle *> queue;
    queue.reserve(std::size_t(mesh.triangleCount()));
    std::size_t regions = 0;
    for (auto _ : state)
        for (const StlShell *shell : mesh.shells())
            regions = walkSteepRegions(*shell, threshold, queue);
    state.counters["regions"] = double(regions);
}
BENCHMARK(BM_RegionWalkFloorNoisyPlate)->Unit(benchmark::kMillisecond)->Iterations(5);

// The regions' lists as detection gives them to the surfaces.
struct DetectedLists {
    std::vector<SupportSurface::TriangleList> triangles;
    std::vector<SupportSurface::EdgeList> edges;
};

DetectedLists detectedLists(StlObject &mesh)
{
    startAfresh(mesh);
    mesh.detectSupportSurfaces();
    DetectedLists lists;
    const SlaSupport &set = *mesh.supportSet();
    for (int i = 0; i < set.surfaceCount(); ++i) {
        const SupportSurface &surface = *set.surfaceAt(i);
        lists.triangles.push_back(surface.triangles());
        lists.edges.emplace_back();
        surface.copyOutlineEdges(lists.edges.back());
    }
    startAfresh(mesh);
    return lists;
}

void BM_SurfaceRecordsFloorNoisyPlate(benchmark::State &state)
{
    const DetectedLists lists = detectedLists(noisyPlate());
    std::vector<std::unique_ptr<SupportSurface>> surfaces;
    surfaces.reserve(lists.triangles.size());
    for (auto _ : state) {
        for (std::size_t k = 0; k < lists.triangles.size(); ++k) {
            surfaces.push_back(std::make_unique<SupportSurface>());
            surfaces.back()->addTriangles(lists.triangles[k]);
            surfaces.back()->addBoundaryEdges(lists.edges[k]);
        }
        state.PauseTiming();
        // The mesh keeps the numbers and edge states detection gave it.
        for (std::unique_ptr<SupportSurface> &surface : surfaces)
            surface->forgetMeshElements();
        surfaces.clear();
        state.ResumeTiming();
    }
    state.counters["surfaces"] = double(lists.triangles.size());
}
BENCHMARK(BM_SurfaceRecordsFloorNoisyPlate)->Unit(benchmark::kMillisecond)->Iterations(5);

// The shell build on the same meshes, the bound detection is held to.
// The mesh is built before the rounds: its first use builds it, which no round may time.
void BM_BuildShellsBenchSphere(benchmark::State &state)
{
    StlObject &mesh = sphere();
    for (auto _ : state)
        mesh.buildShells(false);
}
BENCHMARK(BM_BuildShellsBenchSphere)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BuildShellsNoisyPlate(benchmark::State &state)
{
    StlObject &mesh = noisyPlate();
    for (auto _ : state)
        mesh.buildShells(false);
}
BENCHMARK(BM_BuildShellsNoisyPlate)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
