/*
 * Refreshes the object's bounding box from its parts. Each shell updates its own box first, and
 * the union of these gives the centre and, on request, the octree cube. Without shells, that step
 * is passed over and the earlier values stay.
 */
#include "StlObject.h"

#include "SliceStack.h"
#include "StlShell.h"

#include <algorithm>

// The box of the shells, then, for a slice object, that of its layers.
int StlObject::updateBoundingBox(bool setOctreeBox)
{
    if (!m_shells.empty())
        takeShellBounds(setOctreeBox);
    if (m_sliceStack)
        takeSliceStackBounds();
    return 0;
}

void StlObject::takeShellBounds(bool setOctreeBox)
{
    // The first shell's box replaces the old one, so a shrunken object gets a smaller box.
    bool first = true;
    for (StlShell *shell : m_shells) {
        shell->updateBoundingBox();
        if (first) {
            m_boundingBoxMin = shell->boxMin();
            m_boundingBoxMax = shell->boxMax();
            first = false;
            continue;
        }
        const Point3d &low = shell->boxMin();
        const Point3d &high = shell->boxMax();
        m_boundingBoxMin = {std::min(m_boundingBoxMin.x, low.x), std::min(m_boundingBoxMin.y, low.y),
                            std::min(m_boundingBoxMin.z, low.z)};
        m_boundingBoxMax = {std::max(m_boundingBoxMax.x, high.x), std::max(m_boundingBoxMax.y, high.y),
                            std::max(m_boundingBoxMax.z, high.z)};
    }
    m_centre = (m_boundingBoxMin + m_boundingBoxMax) * 0.5;
    if (setOctreeBox) {
        // The cube's side is the box diagonal: a 3 by 4 by 12 box gives 13, with the origin 6.5
        // below the centre on each axis.
        m_octreeSize = (m_boundingBoxMax - m_boundingBoxMin).length();
        m_octreeOrigin = m_centre.plusScalar(-m_octreeSize / 2);
    }
}
