#pragma once

#include "MeshShapes.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cstdint>
#include <memory>
#include <vector>

// The closed torus of MeshShapes::torus, rings × segments quads, two triangles each,
// with every vertex, edge and adjacency list built as the mesh core keeps them: every
// vertex joins six triangles and every edge two consistently wound ones, as in a
// typical closed part. Built here rather than from the shape and connectEdges: the object's
// own arrays serve as the lookup tables, so the build allocates nothing beside the mesh.
// Object is StlObject or a class derived from it for measuring.
template <typename Object>
std::unique_ptr<Object> buildTorus(int rings, int segments)
{
    auto object = std::make_unique<Object>();
    {
        std::vector<StlVertex *> vertices;
        vertices.reserve(std::size_t(rings) * segments);
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j)
                vertices.push_back(new StlVertex(MeshShapes::torusPoint(rings, segments, i, j)));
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
