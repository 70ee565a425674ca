#include "StlObject.h"

#include "MeshOctree.h"
#include "OverlapQuery.h"

#include <cmath>

// Passes of the object over its mesh octree that look at more than the mesh: the window
// of the mark-by-window command, and the triangles of another object.

namespace {


} // namespace

int StlObject::markTrianglesInWindow(const Point3d window[4], std::vector<StlTriangle *> &out,
                                     const Point3d &viewDirection, double threshold)
{
    if (!m_octree || !isFinite(viewDirection) || viewDirection.squaredLength() < 1e-15)
        return 0;
    for (int i = 0; i < 4; ++i)
        if (!isFinite(window[i]))
            return 0;
    resetSearchState();
    const std::vector<const StlObject *> objects{this};
    const MeshOctree::WindowPass pass{objects,  *m_octree,     m_octreeOrigin, m_octreeSize,
                                      window,   viewDirection, threshold,      out};
    m_octree->markInWindow(pass, m_octreeOrigin, m_octreeSize);
    // The pass leaves settled cells, vertex and triangle states behind.
    resetSearchState();
    clearTriangleStateBits();
    return 0;
}

bool StlObject::findOverlapsWith(OverlapQuery &query)
{
    if (m_octree && std::isfinite(query.tolerance) && query.tolerance >= 0) {
        m_octree->findOverlapsWith(m_octreeOrigin, m_octreeSize, query.triangles, query.placement, query.tolerance,
                                   query.found);
        clearTriangleStateBits();
    }
    query.triangles.clear();
    query.triangles.shrink_to_fit();
    return false;
}
