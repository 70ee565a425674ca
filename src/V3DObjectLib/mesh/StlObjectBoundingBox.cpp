#include "StlObject.h"

#include "StlShell.h"

#include <algorithm>

// Objects hold no slice stack yet, so the box comes from the shells alone.
int StlObject::updateBoundingBox(bool setOctreeBox)
{
    if (m_shells.empty())
        return 0;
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
        m_octreeSize = (m_boundingBoxMax - m_boundingBoxMin).length();
        m_octreeOrigin = m_centre.plusScalar(-m_octreeSize / 2);
    }
    return 0;
}
