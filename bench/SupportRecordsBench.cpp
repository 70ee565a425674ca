#include "FacetBlocks.h"
#include "PointHelpers.h"
#include "RecordGrid.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportFacet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using SupportGen::SlaTriangle;

// The support records a platform holds by the million: making, flagging and freeing
// triangles over shared vertices, and exporting them as facet blocks, against a loop that
// only takes and fills blocks of the same size.

namespace {

std::vector<SlaVertex *> makeVertices()
{
    std::vector<SlaVertex *> vertices(RecordGrid::VertexCount);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = new SlaVertex(RecordGrid::vertexPosition(i));
    return vertices;
}

std::vector<SlaTriangle *> makeTriangles(const std::vector<SlaVertex *> &vertices)
{
    std::vector<SlaTriangle *> triangles(RecordGrid::TriangleCount);
    std::size_t c[3];
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        RecordGrid::triangleCorners(t, c);
        triangles[t] = new SlaTriangle(vertices[c[0]], vertices[c[1]], vertices[c[2]]);
    }
    return triangles;
}

// What a mesher and a marking pass set: outline edges on the cell's outer sides, the
// view's outline lines, a mark on every third triangle.
void flagTriangles(const std::vector<SlaTriangle *> &triangles)
{
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        SlaTriangle *triangle = triangles[t];
        triangle->setFlag0(true);
        triangle->setFlag2(t % 2 == 1);
        triangle->setFlag5(true);
        if (t % 3 == 0)
            triangle->toggleMarked();
    }
}

template <typename Records>
void deleteAll(Records &records)
{
    for (auto *record : records)
        delete record;
    records.clear();
}

// bytes_per_triangle and bytes_per_vertex are the pools' chunks over the records they hold
// (a vertex's position lives in its record).
void BM_SupportRecordsMadeFlaggedFreed(benchmark::State &state)
{
    double triangleBytes = 0, vertexBytes = 0;
    for (auto _ : state) {
        std::vector<SlaVertex *> vertices = makeVertices();
        std::vector<SlaTriangle *> triangles = makeTriangles(vertices);
        flagTriangles(triangles);
        triangleBytes = double(SlaTriangle::recordPool().reservedBytes()) / double(triangles.size());
        vertexBytes = double(SlaVertex::recordPool().reservedBytes()) / double(vertices.size());
        deleteAll(triangles);
        deleteAll(vertices);
    }
    state.counters["bytes_per_triangle"] = triangleBytes;
    state.counters["bytes_per_vertex"] = vertexBytes;
    state.counters["record_bytes_triangle"] = double(sizeof(SlaTriangle));
    state.counters["record_bytes_vertex"] = double(sizeof(SlaVertex));
}
BENCHMARK(BM_SupportRecordsMadeFlaggedFreed)->Unit(benchmark::kMillisecond);

// One allocation per facet is the export's contract. Its floor is a loop that only takes
// and fills blocks of the same size. Both run by turns in one benchmark, so that each
// meets the heap in the same state (fresh pages cost more than the loops themselves);
// the receiver frees the blocks outside the timed parts. Reports the medians and their
// ratio.
double plainBlocksMilliseconds()
{
    std::vector<SupportFacet *> facets;
    const auto start = std::chrono::steady_clock::now();
    appendFilledFacetBlocks(facets, RecordGrid::TriangleCount);
    benchmark::DoNotOptimize(facets.data());
    const std::chrono::duration<double, std::milli> taken = std::chrono::steady_clock::now() - start;
    SupportGen::releaseFacets(facets);
    return taken.count();
}

double exportMilliseconds(const std::vector<SlaTriangle *> &triangles)
{
    std::vector<SupportFacet *> facets;
    const auto start = std::chrono::steady_clock::now();
    SupportGen::appendFacets(facets, triangles);
    benchmark::DoNotOptimize(facets.data());
    const std::chrono::duration<double, std::milli> taken = std::chrono::steady_clock::now() - start;
    SupportGen::releaseFacets(facets);
    return taken.count();
}

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_SupportFacetsExportedAgainstPlainBlocks(benchmark::State &state)
{
    std::vector<SlaVertex *> vertices = makeVertices();
    std::vector<SlaTriangle *> triangles = makeTriangles(vertices);
    std::vector<double> plain, exported;
    for (auto _ : state) {
        plain.push_back(plainBlocksMilliseconds());
        exported.push_back(exportMilliseconds(triangles));
    }
    const double plainMedian = median(plain), exportMedian = median(exported);
    state.counters["plain_ms"] = plainMedian;
    state.counters["export_ms"] = exportMedian;
    state.counters["export_over_plain"] = exportMedian / plainMedian;
    deleteAll(triangles);
    deleteAll(vertices);
}
BENCHMARK(BM_SupportFacetsExportedAgainstPlainBlocks)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
