/*
 * Turns arc lengths into points by moving a current segment along the polyline; m_start and m_end
 * hold the arc lengths at its ends, and enterSegment derives the end and direction from the start.
 */
#include "PolylineWalker.h"

namespace SupportGen {

PolylineWalker::PolylineWalker(const std::vector<Point3d> &points) : m_points(points)
{
    enterSegment();
}

double PolylineWalker::lengthOf(const std::vector<Point3d> &points)
{
    double length = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += points[i].distance(points[i - 1]);
    return length;
}

void PolylineWalker::enterSegment()
{
    if (m_segment + 1 >= m_points.size()) {
        m_end = m_start;
        m_direction = Point3d();
        return;
    }
    m_direction = m_points[m_segment + 1] - m_points[m_segment];
    m_end = m_start + m_direction.length();
    m_direction.normalize();
}

Point3d PolylineWalker::pointAt(double s)
{
    while (m_segment > 0 && s < m_start) {
        --m_segment;
        m_start -= m_points[m_segment + 1].distance(m_points[m_segment]);
        enterSegment();
    }
    // With points at 0, 10 and 20 along a line, 10 stays on the first segment, while 25 stops on
    // the last and is extrapolated.
    while (m_segment + 2 < m_points.size() && (s > m_end || m_end == m_start)) {
        m_start = m_end;
        ++m_segment;
        enterSegment();
    }
    return m_points[m_segment] + m_direction * (s - m_start);
}

} // namespace SupportGen
