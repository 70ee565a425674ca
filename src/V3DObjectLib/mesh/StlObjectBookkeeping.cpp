/*
 * Keeps a mesh object's triangle array, edges and counts in step with one another.
 * setTriangleArray swaps in a new pointer array and numbers each triangle by its slot, while
 * linkTriangleEdges ties triangles to the edges between their corners, making an edge where none
 * is found. After a load, refreshAfterLoad settles the array, then edges, shell sums and sharp
 * edges.
 */
#include "StlObject.h"

#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cstdlib>
#include <limits>
#include <new>

void StlObject::setTriangleArray(const std::vector<StlTriangle *> &triangles)
{
    // Ten spare slots, null from calloc, follow the triangles: 5 triangles give a capacity of 15.
    // The sum is 64-bit so that the limit is checked before it is narrowed.
    const std::uint64_t capacity = triangles.size() + 10;
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    auto **array = static_cast<StlTriangle **>(std::calloc(capacity, sizeof(StlTriangle *)));
    if (!array)
        throw std::bad_alloc();
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        array[i] = triangles[i];
        if (triangles[i])
            triangles[i]->setIndex(static_cast<int>(i));
    }
    // The triangles belong to the object; only the old array goes.
    std::free(m_triangles);
    m_triangles = array;
    m_triangleCapacity = static_cast<std::uint32_t>(capacity);
    m_triangleCount = static_cast<std::uint32_t>(triangles.size());
    m_liveTriangles = m_triangleCount;
}

void StlObject::linkTriangleEdges(const std::vector<StlTriangle *> &triangles, std::vector<StlEdge *> &edges)
{
    for (StlTriangle *t : triangles) {
        if (!t)
            continue;
        for (int side = 0; side < 3; ++side) {
            StlVertex *a = t->vertex(side);
            // The remainder closes the loop: the sides run 0-1, 1-2 and 2-0.
            StlVertex *b = t->vertex((side + 1) % 3);
            if (a == b) {
                t->setDeleted(true);
                break;
            }
            StlEdge *e = a->edgeTo(b);
            if (!e) {
                e = new StlEdge(a, b);
                edges.push_back(e);
            }
            e->addTriangle(t);
            t->setEdge(side, e);
        }
    }
}

int StlObject::setVertexCount(int n)
{
    // Zero or a negative n means the length of the vertex list.
    m_vertexCount = n <= 0 ? static_cast<std::uint32_t>(m_vertices.size()) : static_cast<std::uint32_t>(n);
    return static_cast<int>(m_vertexCount);
}

void StlObject::refreshAfterLoad()
{
    // The array first: the edges find their triangles' places in it. Another fresh array
    // of a pointer per triangle costs more in new pages than the check.
    if (!triangleArrayFollowsShells())
        rebuildTriangleArrayFromShells();
    attachEdgesToTriangles();
    sumShellStatistics();
    collectSharpEdges(20.0);
}
