#include "IntersectionRecord.h"

#include <cstdlib>

void IntersectionRecord::destroyLists()
{
    std::free(m_triangles);
    std::free(m_segments);
    std::free(m_loops);
    std::free(m_extra);
    m_triangles = nullptr;
    m_segments = nullptr;
    m_loops = nullptr;
    m_extra = nullptr;
    m_loopCapacity = m_loopCount = m_capacity = m_triangleCount = m_segmentCount = 0;
}
