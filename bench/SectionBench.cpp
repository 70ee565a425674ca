// The plane section of the planar cut: the octree walk, crossing resolution, tracing and
// the removal of nested contours, on a million-triangle sphere, a grid of 10,000 small
// cubes and 400 overlapping spheres whose sections cross. Each mesh is imported from the
// same STL bytes the peer's script reads (velmora-section-cases, bench/vtk_section.py); its
// octree is built before the timer. segments_collected counts the walk's segments, and
// peak_bytes_per_segment is the resident memory the section adds at its peak.

#include "BenchSupport.h"
#include "PlanarCutter.h"
#include "SectionCases.h"
#include "meshbench/SectionMeasures.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<StlObject> importedCase(const SectionCase &c)
{
    std::unique_ptr<StlObject> mesh = importSphere(c.stl);
    if (mesh)
        mesh->rebuildOctree();
    return mesh;
}

std::size_t segmentsCollected(StlObject &mesh, double z)
{
    PlanarCutter walk;
    walk.setPlane({0, 0, z}, {0, 0, 1});
    mesh.resetOctreeForCut(walk);
    return walk.segments().size();
}

void BM_PlaneSection(benchmark::State &state)
{
    const SectionCase c = sectionCase(int(state.range(0)));
    state.SetLabel(c.name);
    std::unique_ptr<StlObject> mesh = importedCase(c);
    if (!mesh) {
        state.SkipWithError("the case did not import");
        return;
    }
    const double segments = double(segmentsCollected(*mesh, c.z));
    std::vector<double> ms, bytesPerSegment;
    std::size_t loops = 0, kept = 0;
    SectionMeasures measures;
    for (auto _ : state) {
        measure(
            [&] {
                PlanarCutter cutter;
                cutter.setPlane({0, 0, c.z}, {0, 0, 1});
                cutter.source = mesh.get();
                loops = cutter.collectSectionContours();
                kept = cutter.contours().size();
                measures = measureSection(cutter);
            },
            ms, bytesPerSegment, segments);
    }
    state.counters["section_ms"] = median(ms);
    state.counters["segments_collected"] = segments;
    state.counters["peak_bytes_per_segment"] = median(bytesPerSegment);
    state.counters["loops"] = double(loops);
    state.counters["contours"] = double(kept);
    state.counters["open"] = double(measures.open);
    state.counters["length"] = measures.length;
    state.counters["area"] = measures.area;
}

} // namespace

BENCHMARK(BM_PlaneSection)->DenseRange(0, SectionCaseCount - 1)->Unit(benchmark::kMillisecond)->Iterations(7);
