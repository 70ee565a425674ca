/*
 * Brings shells, edges and vertex pairs into the object and resets its search state. Corners given
 * as positions go through one vertex lookup, so copied triangles and new pairs share vertices with
 * the mesh where it finds a match. Copied triangles are also entered in the octree.
 */
#include "StlObject.h"

#include "MeshOctree.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

void StlObject::adoptShells(bool reclaim)
{
    for (StlShell *shell : m_shells) {
        shell->setObject(this);
        if (reclaim)
            shell->reclaimTriangles(false);
    }
}

bool StlObject::copyShellInto(StlShell *shell, bool inverted)
{
    // Without the octree every corner would become a vertex of its own.
    if (!shell || shell->triangleCount() == 0 || !m_octree)
        return false;
    std::vector<StlTriangle *> source;
    shell->gatherTriangles(false, source);
    for (StlTriangle *t : source) {
        if (t->isDeleted())
            continue;
        // The source is flipped only while its corners are read, so the copy gets the reversed
        // winding and the second flip restores the source.
        if (inverted)
            t->flipOrientation();
        StlVertex *corners[3];
        for (int i = 0; i < 3; ++i)
            corners[i] = findOrAddVertex(t->vertex(i)->position());
        if (StlTriangle *copy = createTriangleInShell(corners[0], corners[1], corners[2], nullptr))
            addTriangleToOctree(copy);
        if (inverted)
            t->flipOrientation();
    }
    return true;
}

void StlObject::resetSearchState()
{
    if (!m_octree)
        return;
    m_octree->setSearchState(m_octreeOrigin, m_octreeSize, 0, true);
    clearVertexScratch();
}

void StlObject::clearVertexScratch()
{
    for (StlVertex *v : m_vertices)
        if (v)
            v->setFlags(0);
}

void StlObject::appendEdges(const std::deque<StlEdge *> &edges)
{
    if (edges.empty())
        return;
    const auto n = static_cast<std::uint32_t>(edges.size());
    // Growth starts even when the edges would just fit: with capacity 100, 95 used and 5 to add,
    // 105 are reserved.
    if (m_edgeCapacity == 0)
        reserveEdges(n);
    else if (n >= m_edgeCapacity - m_edgeCount)
        reserveEdges(m_edgeCapacity + n);
    for (StlEdge *e : edges)
        m_edges[m_edgeCount++] = e;
}

std::unique_ptr<VertexPairRecord> StlObject::makeVertexPair(const Point3d &start, const Point3d &end)
{
    StlVertex *first = findOrAddVertex(start);
    StlVertex *second = findOrAddVertex(end);
    // Distinct points can resolve to one vertex, which makes no pair.
    if (first == second)
        return nullptr;
    auto record = std::make_unique<VertexPairRecord>();
    record->first = first;
    record->second = second;
    return record;
}

