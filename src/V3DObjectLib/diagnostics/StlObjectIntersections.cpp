#include "StlObject.h"

#include "MeshOctree.h"
#include "Progress.h"
#include "StlShell.h"
#include "StlTriangle.h"

// Overlapping (nearly coplanar, touching) and self-intersecting triangles. Only
// triangles that share a leaf of the mesh octree are paired (MeshOctree::findIntersections),
// so the cost follows the leaves' sizes, not the square of the triangle count.

namespace {

// Two triangles are nearly coplanar when the absolute dot product of their unit
// normals exceeds this (cos 3°).
constexpr double CoplanarCosine = 0.9986295;
constexpr double PairDistance = 0.2001;
// Parts under SmallPartExtent on every axis pair at PairDistance / 24.5.
constexpr double SmallPairDistance = 0.00816734693877551;
constexpr double SmallPartExtent = 10;

} // namespace

double StlObject::proximityDistance() const
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(extent(axis) < SmallPartExtent))
            return PairDistance;
    return SmallPairDistance;
}

void StlObject::clearIntersectionMarks()
{
    for (StlShell *shell : m_shells) {
        shell->clearIntersectingShells();
        shell->clearOverlapTriangles();
    }
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        StlTriangle *t = m_triangles[i];
        t->setOverlapping(false);
        t->setShellOverlap(false);
        t->setIntersecting(false);
        t->deleteIntersectionRecord();
    }
}

int StlObject::checkIntersections(bool withProgress)
{
    if (!m_octree)
        return 0;
    clearIntersectionMarks();
    m_overlapCount = 0;
    m_intersectionCount = 0;
    m_shellsOverlap = false;

    int leaves = 0;
    int visited = 0;
    if (withProgress)
        m_octree->countLeaves(leaves);
    m_octree->findIntersections(m_octreeOrigin, m_octreeSize, CoplanarCosine, proximityDistance(), m_overlapCount,
                                m_intersectionCount, withProgress ? &visited : nullptr, leaves);
    callProgressSink(-1, 0);
    m_intersectionsChecked = true;
    return 0;
}

int StlObject::checkOverlaps()
{
    if (!m_octree)
        return 0;
    for (StlShell *shell : m_shells)
        shell->clearOverlapTriangles();
    m_overlapCount = 0;
    m_octree->findOverlaps(m_octreeOrigin, m_octreeSize, CoplanarCosine, proximityDistance(), m_overlapCount);
    return 0;
}
