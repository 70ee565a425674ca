/*
 * Keeps the triangles on a side packed from the first slot, so that a filled second slot alone
 * tells that the side is shared, and measures the side from the current positions of its end
 * points.
 */
#include "TriEdge2D.h"

#include "GeometryTests2d.h"
#include "SkePoint.h"

namespace SupportGen {

void TriEdge2D::attach(Triangle2D *t)
{
    m_triangles[m_triangles[0] ? 1 : 0] = t;
}

void TriEdge2D::removeTriangle(const Triangle2D *t)
{
    if (m_triangles[0] == t) {
        m_triangles[0] = m_triangles[1];
        m_triangles[1] = nullptr;
    } else if (m_triangles[1] == t) {
        m_triangles[1] = nullptr;
    }
}

// A triangle that is not on this side gets null as well.
Triangle2D *TriEdge2D::otherTriangle(const Triangle2D *t) const
{
    if (m_triangles[0] == t)
        return m_triangles[1];
    return m_triangles[1] == t ? m_triangles[0] : nullptr;
}

Point2D TriEdge2D::midpoint() const
{
    const Point2D &a = m_ends[0]->position();
    const Point2D &b = m_ends[1]->position();
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

double TriEdge2D::squaredLength() const
{
    return squaredDistance2D(m_ends[0]->position(), m_ends[1]->position());
}

} // namespace SupportGen
