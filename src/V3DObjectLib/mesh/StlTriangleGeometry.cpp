/*
 * Derives a triangle's unit normal and its area from the cross product of two edges.
 */
#include "StlTriangle.h"

#include "StlVertex.h"

namespace {

// (v1 - v0) x (v2 - v0); zero while a vertex is missing.
Point3d edgeCross(const StlVertex *v0, const StlVertex *v1, const StlVertex *v2)
{
    if (!v0 || !v1 || !v2)
        return {};
    const Point3d p0 = v0->position();
    return (v1->position() - p0).cross(v2->position() - p0);
}

} // namespace

// Returns the cross product's length, twice the area, so zero marks a triangle with a missing
// vertex or no extent.
double StlTriangle::computeNormal()
{
    Point3d c = edgeCross(m_vertices[0], m_vertices[1], m_vertices[2]);
    const double length = c.normalizeByLength();
    setNormal(c);
    return length;
}

double StlTriangle::area() const
{
    Point3d c = edgeCross(m_vertices[0], m_vertices[1], m_vertices[2]);
    return 0.5 * c.normalizeByLength();
}
