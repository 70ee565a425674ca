// The mesh diagnostics: the overlap and self-intersection sweep on two spheres cutting
// into each other, the cavity test on many small shells, and a mark through a window on
// the million-triangle sphere.

#include "BenchSupport.h"
#include "MeshShapes.h"
#include "ShapeMesh.h"
#include "SphereMesh.h"
#include "StlObject.h"
#include "StlTriangle.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// Two spheres of 500,000 triangles each (501 bands of 500 slices), one radius apart.
ShapeMesh &overlappingSpheres()
{
    static ShapeMesh *mesh = new ShapeMesh(MeshShapes::overlappingSpheres(Radius, Radius, 501, 500));
    return *mesh;
}

// 5,000 spheres of 36 triangles on a lattice 3 apart: shells that are no noise.
ShapeMesh &smallShells()
{
    static ShapeMesh *mesh = [] {
        MeshShape shape;
        for (int i = 0; i < 5000; ++i)
            MeshShapes::append(shape, MeshShapes::sphere({3.0 * (i % 20), 3.0 * (i / 20 % 25), 3.0 * (i / 500)}, 1, 4, 6));
        return new ShapeMesh(shape);
    }();
    return *mesh;
}

// checkIntersections on the two spheres; extra_bytes_per_triangle is the resident memory
// the sweep adds beyond the mesh and its octree.
void BM_SweepOverlappingSpheres(benchmark::State &state)
{
    ShapeMesh &mesh = overlappingSpheres();
    double extraBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResident();
        const std::int64_t before = statusKilobytes("VmRSS");
        state.ResumeTiming();
        mesh.checkIntersections(false);
        state.PauseTiming();
        extraBytes = 1024.0 * double(statusKilobytes("VmHWM") - before);
        state.ResumeTiming();
    }
    state.counters["intersections"] = mesh.intersectionCount();
    state.counters["overlaps"] = mesh.overlapCount();
    state.counters["extra_bytes_per_triangle"] = extraBytes / mesh.triangleCount();
}
BENCHMARK(BM_SweepOverlappingSpheres)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CheckShellsOfSmallSpheres(benchmark::State &state)
{
    ShapeMesh &mesh = smallShells();
    for (auto _ : state)
        mesh.checkShells();
    state.counters["shells"] = double(mesh.shells().size());
}
BENCHMARK(BM_CheckShellsOfSmallSpheres)->Unit(benchmark::kMillisecond)->Iterations(3);

// The sphere seen whole from above; argument 1 adds the triangle pass of every cell.
void BM_MarkWindowOnSphere(benchmark::State &state)
{
    SphereMesh &mesh = millionTriangleSphere();
    const double z = 2 * Radius;
    const std::array<Point3d, 4> window{{{-60, -60, z}, {-60, 60, z}, {60, 60, z}, {60, -60, z}}};
    const double threshold = state.range(0) ? 0 : 1e12;
    std::vector<StlTriangle *> toggled;
    for (auto _ : state) {
        toggled.clear();
        mesh.markTrianglesInWindow(window.data(), toggled, {0, 0, 1}, threshold);
    }
    state.counters["toggled"] = double(toggled.size());
}
BENCHMARK(BM_MarkWindowOnSphere)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
