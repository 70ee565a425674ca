#include "MemoryStatus.h"
#include "PointerList.h"
#include "RecordPool.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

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

// A closed torus of rings × segments quads, two triangles each, with every vertex,
// edge and adjacency list built as the mesh core keeps them. Every vertex joins six
// triangles and every edge two, as in a typical closed mesh. The object's own arrays
// serve as the lookup tables, so the build allocates nothing beside the mesh.
std::unique_ptr<MeasuredObject> buildTorus(int rings, int segments)
{
    auto object = std::make_unique<MeasuredObject>();
    const double pi = 3.141592653;
    {
        std::vector<StlVertex *> vertices;
        vertices.reserve(std::size_t(rings) * segments);
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j) {
                const double u = 2 * pi * i / rings, v = 2 * pi * j / segments;
                const double radius = 50 + 20 * std::cos(v);
                vertices.push_back(new StlVertex(radius * std::cos(u), radius * std::sin(u), 20 * std::sin(v)));
            }
        object->setVertices(vertices);
    }

    // Quad (i, j) of the wrapped grid.
    auto quad = [&](int i, int j) {
        return std::uint32_t((i + rings) % rings) * std::uint32_t(segments) + std::uint32_t((j + segments) % segments);
    };
    auto vertex = [&](int i, int j) { return object->vertexAt(quad(i, j)); };
    // Per quad, three edges in the edge array: along the rings, along the segments, the diagonal.
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            object->addEdge(new StlEdge(vertex(i, j), vertex(i + 1, j)));
            object->addEdge(new StlEdge(vertex(i, j), vertex(i, j + 1)));
            object->addEdge(new StlEdge(vertex(i + 1, j), vertex(i, j + 1)));
        }
    auto edge = [&](std::uint32_t q, int kind) { return object->edgeArray()[3 * q + std::uint32_t(kind)]; };

    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const std::uint32_t q = quad(i, j);
            auto *lower = new StlTriangle(nullptr, vertex(i, j), vertex(i + 1, j), vertex(i, j + 1));
            auto *upper = new StlTriangle(nullptr, vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1));
            StlEdge *lowerEdges[3] = {edge(q, 0), edge(q, 2), edge(q, 1)};
            StlEdge *upperEdges[3] = {edge(quad(i + 1, j), 1), edge(quad(i, j + 1), 0), edge(q, 2)};
            for (int slot = 0; slot < 3; ++slot) {
                lower->setEdge(slot, lowerEdges[slot]);
                upper->setEdge(slot, upperEdges[slot]);
                lowerEdges[slot]->addTriangle(lower);
                upperEdges[slot]->addTriangle(upper);
            }
            object->appendTriangle(lower);
            object->appendTriangle(upper);
        }
    return object;
}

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

        std::unique_ptr<MeasuredObject> object = buildTorus(rings, segments);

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
