#include "BenchSupport.h"
#include "SupportDetectInputs.h"
#include "SupportModels.h"

#include "ObjectEx.h"
#include "SlaSupport.h"
#include "SupportFacet.h"

#include <benchmark/benchmark.h>

#include <memory>

// The support generation end to end as the --supports stage times it: detection,
// preparation, type choice and every kind's build, the base plate, then the export of the
// supports and the plate; on the bench sphere (one large surface) and on the overhang field
// (two hundred small spheres and eight ribs under a slab). Each round starts from a fresh
// support set, untimed.
//
// Memory: peak_per_support_triangle is what the round added to the resident set at its
// peak, per exported support triangle.

namespace {

std::unique_ptr<ObjectEx> meshWithOctree(const MeshShape &shape)
{
    auto mesh = std::make_unique<ObjectEx>();
    MeshShapes::buildImported(*mesh, shape);
    mesh->rebuildOctree();
    return mesh;
}

ObjectEx &benchSphere()
{
    static std::unique_ptr<ObjectEx> mesh = meshWithOctree(SupportDetectInputs::benchSphere());
    return *mesh;
}

ObjectEx &overhangField()
{
    static std::unique_ptr<ObjectEx> mesh = meshWithOctree(SupportModels::overhangFieldShape());
    return *mesh;
}

// One generation with a rectangular plate and the export; the count of support facets.
std::size_t generateAndExport(ObjectEx &mesh)
{
    SlaSupport &set = *mesh.supportSet();
    set.addBase = true;
    set.alignSurfaces = false;
    mesh.generateSlaSupport(false);
    std::vector<SupportFacet *> supports, base;
    set.collectVolumeSupport(supports);
    set.exportBaseSupport(base);
    const std::size_t count = supports.size();
    SupportGen::releaseFacets(supports);
    SupportGen::releaseFacets(base);
    return count;
}

void generateOn(benchmark::State &state, ObjectEx &mesh)
{
    std::vector<double> ms, peak;
    std::size_t supportTriangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mesh.resetSupportParameters();
        state.ResumeTiming();
        measure([&] { supportTriangles = generateAndExport(mesh); }, ms, peak, 1.0);
    }
    state.counters["surfaces"] = mesh.supportSet()->surfaceCount();
    state.counters["support_triangles"] = double(supportTriangles);
    state.counters["median_ms"] = median(ms);
    state.counters["peak_per_support_triangle"] = supportTriangles ? median(peak) / double(supportTriangles) : 0;
}

void BM_GenerateSupportsBenchSphere(benchmark::State &state)
{
    generateOn(state, benchSphere());
}
BENCHMARK(BM_GenerateSupportsBenchSphere)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GenerateSupportsOverhangField(benchmark::State &state)
{
    generateOn(state, overhangField());
}
BENCHMARK(BM_GenerateSupportsOverhangField)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
