#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A closed torus of rings × segments quads, two triangles each, every edge shared by
// two consistently wound triangles: one shell of 2 · rings · segments triangles, as a
// large imported part gives.
std::unique_ptr<StlObject> makeTorus(int rings, int segments)
{
    auto object = std::make_unique<StlObject>();
    auto at = [&](int i, int j) {
        return std::uint32_t((i + rings) % rings) * std::uint32_t(segments) + std::uint32_t((j + segments) % segments);
    };
    std::vector<StlVertex *> vertices;
    vertices.reserve(std::size_t(rings) * segments);
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double u = 2 * 3.141592653 * i / rings, v = 2 * 3.141592653 * j / segments;
            const double r = 50 + 20 * std::cos(v);
            vertices.push_back(new StlVertex(r * std::cos(u), r * std::sin(u), 20 * std::sin(v)));
        }
    object->setVertices(vertices);

    // Edges of quad q at 3q (along i), 3q + 1 (along j) and 3q + 2 (the diagonal).
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            object->addEdge(new StlEdge(vertices[at(i, j)], vertices[at(i + 1, j)]));
            object->addEdge(new StlEdge(vertices[at(i, j)], vertices[at(i, j + 1)]));
            object->addEdge(new StlEdge(vertices[at(i + 1, j)], vertices[at(i, j + 1)]));
        }
    StlEdge **edges = object->edgeArray();
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const std::uint32_t q = at(i, j);
            StlTriangle *lower = new StlTriangle(nullptr, vertices[q], vertices[at(i + 1, j)], vertices[at(i, j + 1)]);
            StlTriangle *upper =
                new StlTriangle(nullptr, vertices[at(i + 1, j)], vertices[at(i + 1, j + 1)], vertices[at(i, j + 1)]);
            StlEdge *lowerEdges[3] = {edges[3 * q], edges[3 * q + 2], edges[3 * q + 1]};
            StlEdge *upperEdges[3] = {edges[3 * at(i + 1, j) + 1], edges[3 * at(i, j + 1)], edges[3 * q + 2]};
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

// buildShells on one closed shell of a million triangles, as every import runs it.
void BM_BuildShellsMillionTriangles(benchmark::State &state)
{
    std::unique_ptr<StlObject> object = makeTorus(1000, 500);
    for (auto _ : state)
        object->buildShells(false);
    state.counters["triangles_per_second"] =
        benchmark::Counter(double(object->triangleCount()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BuildShellsMillionTriangles)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
