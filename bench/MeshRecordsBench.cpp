#include "MemoryStatus.h"
#include "PointerList.h"
#include "RecordGrid.h"
#include "RecordPool.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "TorusMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Reads the edge array's capacity, which the object does not publish.
class MeasuredObject : public StlObject
{
public:
    std::uint32_t edgeArrayCapacity() const { return m_edgeCapacity; }
};

std::size_t recordPoolBytes()
{
    return StlTriangle::recordPool().reservedBytes() + StlEdge::recordPool().reservedBytes()
           + StlVertex::recordPool().reservedBytes();
}

std::size_t residentBytes() { return Platform::memoryStatus().processResidentBytes; }

// Every edge joins two triangles that run along it in opposite directions.
bool isClosedAndConsistent(const StlObject &object)
{
    for (std::uint32_t i = 0; i < object.edgeCount(); ++i) {
        const StlEdge *e = object.edgeArray()[i];
        if (e->kind() != EdgeKind::Regular || !e->firstTriangle()->isConsistentAcross(e, *e->secondTriangle()))
            return false;
    }
    return true;
}

// Builds a mesh of a million triangles and reports what it takes per triangle:
// bytes_per_triangle counts every allocation of the mesh (record pool chunks, heap
// lists, the triangle and edge arrays and the vertex list); rss_bytes_per_triangle is
// the growth of the resident set in the first round, which also sees the allocators'
// own overhead.
void BM_BuildMillionTriangleMesh(benchmark::State &state)
{
    const int rings = 1000, segments = 500;
    double countedPerTriangle = 0, residentPerTriangle = 0, recordPerTriangle = 0;
    for (auto _ : state) {
        const std::size_t poolBefore = recordPoolBytes();
        const std::size_t listsBefore = PointerListHeap::bytesInUse();
        const std::size_t residentBefore = residentBytes();

        std::unique_ptr<MeasuredObject> object = buildTorus<MeasuredObject>(rings, segments);

        state.PauseTiming();
        if (!isClosedAndConsistent(*object)) {
            state.SkipWithError("the torus is not a closed, consistently wound mesh");
            break;
        }
        const double triangles = object->triangleCount();
        const double records = double(recordPoolBytes() - poolBefore);
        const double lists = double(PointerListHeap::bytesInUse() - listsBefore);
        const double arrays = 8.0 * (double(object->triangleCapacity()) + object->edgeArrayCapacity()
                                     + object->vertices().size());
        recordPerTriangle = records / triangles;
        countedPerTriangle = (records + lists + arrays) / triangles;
        // Later rounds reuse memory the allocators kept, so the first round tells most.
        residentPerTriangle = std::max(residentPerTriangle, double(residentBytes() - residentBefore) / triangles);
        object.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_triangle"] = countedPerTriangle;
    state.counters["record_bytes_per_triangle"] = recordPerTriangle;
    state.counters["rss_bytes_per_triangle"] = residentPerTriangle;
}
BENCHMARK(BM_BuildMillionTriangleMesh)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {

// The mesh's own records in the shape of the support record benchmark
// (SupportRecordsBench.cpp): the yardstick for making and freeing support triangles and
// vertices.
void BM_PooledMeshRecordsMadeAndFreed(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<StlVertex *> vertices(RecordGrid::VertexCount);
        for (std::size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = new StlVertex(RecordGrid::vertexPosition(i));
        std::vector<StlTriangle *> triangles(RecordGrid::TriangleCount);
        std::size_t c[3];
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            RecordGrid::triangleCorners(t, c);
            triangles[t] = new StlTriangle(nullptr, vertices[c[0]], vertices[c[1]], vertices[c[2]]);
        }
        for (StlTriangle *t : triangles)
            delete t;
        for (StlVertex *v : vertices)
            delete v;
    }
}
BENCHMARK(BM_PooledMeshRecordsMadeAndFreed)->Unit(benchmark::kMillisecond);

} // namespace
