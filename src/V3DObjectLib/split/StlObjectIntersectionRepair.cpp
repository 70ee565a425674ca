#include "StlObject.h"

#include "IntersectionRecord.h"
#include "MeshOctree.h"
#include "StlEdge.h"
#include "StlTriangle.h"

// The object's steps of the intersection repair: T-junctions split, every crossed
// triangle's segments resolved, then the crossed triangles replaced by their pieces.

int StlObject::resolveEdgeVertices()
{
    int count = 0;
    // Splits append edges, which may carry vertices handed on to them: they are met too.
    for (std::uint32_t i = 0; i < m_edgeCount; ++i) {
        StlEdge *e = m_edges[i];
        if (!e || e->isRetired() || e->kind() == EdgeKind::Border || e->vertexCount() <= 2)
            continue;
        e->resolveExtraVertices();
        ++count;
    }
    return count;
}

int StlObject::resolveIntersections(std::vector<VertexPairRecord> &lonePoints)
{
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        StlTriangle *t = m_triangles[i];
        if (t->isDeleted() || !t->hasIntersectionRecord())
            continue;
        if (t->hasIntersections())
            t->resolveIntersections(lonePoints);
        else
            t->assembleIntersectionLoops();
    }
    return 0;
}

int StlObject::removeResolvedTriangles()
{
    // The pieces are appended behind the end read here and carry no record.
    const std::uint32_t end = m_triangleCount;
    for (std::uint32_t i = 0; i < end; ++i) {
        StlTriangle *t = m_triangles[i];
        if (t->isDeleted() || !t->hasIntersectionRecord())
            continue;
        t->removeResolved();
        m_intersectionsChecked = false;
    }
    return 0;
}

int StlObject::collectIntersectingTriangles(StlTriangle *triangle, std::vector<VertexPairRecord> &lonePoints,
                                            std::vector<StlTriangle *> &list)
{
    if (!m_octree || !triangle)
        return 0;
    clearTriangleStateBits();
    m_octree->collectCrossedOnce(m_octreeOrigin, m_octreeSize, *triangle, lonePoints, list);
    clearTriangleStateBits();
    return static_cast<int>(list.size());
}
