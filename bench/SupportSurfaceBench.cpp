// A support surface on the million-triangle bench sphere (lifted onto the platform, see
// SphereCap.h), its bottom cap as one surface:
// the selection-angle updates, the height queries the supports ask, and the display
// arrays of its overlay.
//
// Targets: growing from 10 to 60 degrees and shrinking back each within buildShells'
// time over as many triangles (compare triangles_per_second with
// BM_BuildShellsMillionTriangles); the height queries within 1.1 x the octree queries
// alone on the same points (BM_CapHeightQueriesOctreeAlone); the display arrays within
// 5 x filling their 120 bytes per triangle alone (BM_FillCapDisplayArraysAlone).

#include "PointHelpers.h"
#include "SphereCap.h"
#include "SphereMesh.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "SupportSurface.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int QueryCount = 100000;

// The cap of the given angle on the sphere as surface index 0: stamped, with its outline
// edges.
std::unique_ptr<SupportSurface> capSurface(SphereMesh &sphere, double angleDegrees)
{
    auto surface = std::make_unique<SupportSurface>();
    surface->setOwner(sphere.supportSet());
    surface->setIndex(0);
    surface->setSelectionAngle(angleDegrees, true);
    const std::vector<StlTriangle *> cap = bottomCap(sphere, angleDegrees, true);
    surface->addTriangles(cap);
    std::vector<StlEdge *> outline;
    std::set<StlEdge *> seen;
    for (const StlTriangle *t : cap)
        for (int slot = 0; slot < 3; ++slot) {
            StlEdge *e = t->edge(slot);
            if (e && seen.insert(e).second && !e->isNotSurfaceOutline(CapSurfaceId))
                outline.push_back(e);
        }
    if (!outline.empty())
        surface->setBoundaryEdges(outline);
    surface->prepareOutline();
    return surface;
}

// growToAngle from the 10-degree cap to 60 degrees; the surface is shrunk back between
// rounds, outside the timing.
void BM_GrowCapToAngle(benchmark::State &state)
{
    std::unique_ptr<SupportSurface> surface = capSurface(liftedSphere(), NarrowCapAngle);
    const int before = surface->triangleCount();
    int after = 0;
    for (auto _ : state) {
        surface->setSelectionAngle(WideCapAngle, false);
        surface->growToAngle();
        after = surface->triangleCount();
        state.PauseTiming();
        surface->setSelectionAngle(NarrowCapAngle, false);
        surface->shrinkToAngle();
        surface->computeBoundsAndArea();
        state.ResumeTiming();
    }
    state.counters["triangles_before"] = before;
    state.counters["triangles_after"] = after;
    state.counters["triangles_per_second"] =
        benchmark::Counter(double(after - before), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GrowCapToAngle)->Unit(benchmark::kMillisecond)->Iterations(10);

// shrinkToAngle from 60 degrees back to the 10-degree cap; regrown between rounds.
void BM_ShrinkCapToAngle(benchmark::State &state)
{
    std::unique_ptr<SupportSurface> surface = capSurface(liftedSphere(), NarrowCapAngle);
    surface->setSelectionAngle(WideCapAngle, false);
    surface->growToAngle();
    const int before = surface->triangleCount();
    int after = 0;
    for (auto _ : state) {
        surface->setSelectionAngle(NarrowCapAngle, false);
        surface->shrinkToAngle();
        after = surface->triangleCount();
        state.PauseTiming();
        surface->setSelectionAngle(WideCapAngle, false);
        surface->growToAngle();
        state.ResumeTiming();
    }
    state.counters["triangles_before"] = before;
    state.counters["triangles_after"] = after;
    state.counters["triangles_per_second"] =
        benchmark::Counter(double(before - after), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ShrinkCapToAngle)->Unit(benchmark::kMillisecond)->Iterations(10);

// surfaceHeightAt and objectHeightBelow at 100,000 points under the 60-degree cap.
void BM_CapHeightQueries(benchmark::State &state)
{
    std::unique_ptr<SupportSurface> surface = capSurface(liftedSphere(), WideCapAngle);
    const std::vector<Point3d> points = pointsUnderCap(WideCapAngle, QueryCount);
    double sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (const Point3d &p : points) {
            const double h = surface->surfaceHeightAt(p);
            sum += h + surface->objectHeightBelow(p, h, -1);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["height_sum"] = sum;
    state.SetItemsProcessed(std::int64_t(QueryCount) * state.iterations());
}
BENCHMARK(BM_CapHeightQueries)->Unit(benchmark::kMillisecond);

// The overlay arrays of the 60-degree cap.
void BM_BuildCapDisplayArrays(benchmark::State &state)
{
    std::unique_ptr<SupportSurface> surface = capSurface(liftedSphere(), WideCapAngle);
    for (auto _ : state) {
        surface->buildDisplayArrays();
        benchmark::DoNotOptimize(surface->colours());
    }
    state.counters["triangles"] = surface->triangleCount();
}
BENCHMARK(BM_BuildCapDisplayArrays)->Unit(benchmark::kMillisecond);

// The floor of the display arrays: the same four blocks allocated and their 120 bytes per
// triangle written from the vertices and normals, one colour for all, and freed.
void BM_FillCapDisplayArraysAlone(benchmark::State &state)
{
    const std::vector<StlTriangle *> cap = bottomCap(liftedSphere(), WideCapAngle, true);
    const std::size_t n = cap.size();
    for (auto _ : state) {
        auto *positions = static_cast<float *>(memAlloc(9 * n * sizeof(float)));
        auto *normals = static_cast<float *>(memAlloc(9 * n * sizeof(float)));
        auto *colours = static_cast<float *>(memAlloc(9 * n * sizeof(float)));
        auto *indices = static_cast<int *>(memAlloc(3 * n * sizeof(int)));
        for (std::size_t i = 0; i < n; ++i) {
            const StlTriangle &t = *cap[i];
            const Point3d &normal = *t.normal();
            for (int c = 0; c < 3; ++c) {
                const std::size_t corner = 3 * i + std::size_t(c);
                const StlVertex &v = *t.vertex(c);
                indices[corner] = int(corner);
                float *p = positions + 3 * corner;
                p[0] = float(v.x);
                p[1] = float(v.y);
                p[2] = float(v.z);
                float *m = normals + 3 * corner;
                m[0] = float(normal.x);
                m[1] = float(normal.y);
                m[2] = float(normal.z);
                float *k = colours + 3 * corner;
                k[0] = 0;
                k[1] = 1;
                k[2] = float(v.z);
            }
        }
        benchmark::DoNotOptimize(colours);
        memFree(positions);
        memFree(normals);
        memFree(colours);
        memFree(indices);
    }
    state.counters["triangles"] = double(n);
}
BENCHMARK(BM_FillCapDisplayArraysAlone)->Unit(benchmark::kMillisecond);

} // namespace
