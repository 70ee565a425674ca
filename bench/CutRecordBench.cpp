// Triangle splitting and the cut-record pipeline: splitAt at 100,000 edge midpoints of a
// flat grid, and the self-intersection repair steps (crossing pairs through the octree,
// segments resolved, crossed triangles replaced) on two spheres of 500,000 triangles
// each cutting into each other. Each round builds its mesh untimed.

#include "BenchSupport.h"
#include "MeshOctree.h"
#include "MeshShapes.h"
#include "NearPairRecord.h"
#include "ShapeMesh.h"
#include "SphereMesh.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

class RepairMesh : public ShapeMesh
{
public:
    using ShapeMesh::ShapeMesh;
    // The repair's steps after the pair walk; returns the pieces made.
    std::uint32_t repair()
    {
        const std::uint32_t before = triangleCount();
        int count = 0;
        std::deque<NearPairRecord> pairs;
        m_octree->findIntersectingPairs(m_octreeOrigin, m_octreeSize, count, *this, false, pairs);
        std::vector<VertexPairRecord> lonePoints;
        resolveIntersections(lonePoints);
        removeResolvedTriangles();
        return triangleCount() - before;
    }
};

constexpr std::uint32_t SplitEdges = 100000;

void BM_SplitAtEdgeMidpoints(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // 2 · 230² = 105,800 triangles, some 158,000 edges.
        auto mesh = std::make_unique<ShapeMesh>(MeshShapes::grid(230));
        std::vector<StlEdge *> edges;
        std::vector<StlVertex *> midpoints;
        for (std::uint32_t i = 0; i < mesh->edgeCount() && edges.size() < SplitEdges; ++i) {
            StlEdge *e = mesh->edgeArray()[i];
            auto *w = new StlVertex((e->vertex(0)->position() + e->vertex(1)->position()) * 0.5);
            mesh->addVertex(w);
            edges.push_back(e);
            midpoints.push_back(w);
        }
        state.ResumeTiming();
        for (std::size_t k = 0; k < edges.size(); ++k) {
            StlEdge *e = edges[k];
            for (std::uint32_t j = 0; j < e->triangleCount(); ++j)
                e->triangleAt(static_cast<int>(j))->splitAt(e, midpoints[k]);
            e->setKind(EdgeKind::Retired);
        }
        benchmark::DoNotOptimize(mesh->triangleCount());
        state.PauseTiming();
        state.counters["triangles_after"] = double(mesh->triangleCount());
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["splits"] = double(SplitEdges);
}
BENCHMARK(BM_SplitAtEdgeMidpoints)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RepairOverlappingSpheres(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<RepairMesh>(MeshShapes::overlappingSpheres(Radius, Radius, 501, 500));
        state.ResumeTiming();
        const std::uint32_t pieces = mesh->repair();
        state.PauseTiming();
        state.counters["pieces"] = double(pieces);
        mesh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RepairOverlappingSpheres)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
