/*
 * Finds where a line parallel to a coordinate axis meets the triangle's plane, and whether that
 * point belongs to the triangle. The three queries solve the plane equation through vertex 0,
 * dividing by the normal's component along the axis, so a triangle nearly parallel to the axis is
 * refused first. They differ in how they treat the boundary and in how they report a miss.
 */
#include "StlTriangle.h"

#include "ElementGeometry.h"
#include "GeometryTests2d.h"
#include "StlEdge.h"
#include "StlVertex.h"

using namespace ElementGeometry;

double StlTriangle::heightAt(double x, double y) const
{
    const Point3d n = normalOf(*this);
    if (!(std::fabs(n.z) >= 0.001))
        return -1;
    // Makes the inner side positive for either winding: a triangle facing down runs clockwise in
    // XY, which negates its cross products.
    const double orientation = n.z < 0 ? -1 : 1;
    for (int i = 0; i < 3; ++i) {
        const StlVertex *a = m_vertices[i];
        const StlVertex *b = m_vertices[(i + 1) % 3];
        const Point2D e(b->x - a->x, b->y - a->y);
        const Point2D w(x - a->x, y - a->y);
        const double c = cross2D(e, w);
        if (std::fabs(c) < 1e-10) {
            // On the edge's line: the edge's own height where the point lies on it.
            const double ee = e.x * e.x + e.y * e.y;
            // An edge that is vertical in space has no length in XY; skipping it avoids a division
            // by zero.
            if (ee > 0) {
                const double t = (e.x * w.x + e.y * w.y) / ee;
                if (std::fabs(t) < 0.00001)
                    return a->z;
                if (std::fabs(1 - t) < 0.00001)
                    return b->z;
                // For an edge from (0,0,2) to (4,0,6) and the point (1,0), t = 4/16 = 0.25 and the
                // height is 2 + 0.25 * 4 = 3.
                if (t >= 0 && t <= 1)
                    return a->z + t * (b->z - a->z);
            }
        } else if (!(c * orientation >= -1e-6)) {
            return -1;
        }
    }
    const StlVertex *v0 = m_vertices[0];
    return ((v0->y - y) * n.y + (v0->x - x) * n.x) / n.z + v0->z;
}

bool StlTriangle::heightAbove(const Point3d &p, double &out) const
{
    const Point3d n = normalOf(*this);
    if (!(std::fabs(n.z) >= 1e-6) || !containsXY(p))
        return false;
    const StlVertex *v0 = m_vertices[0];
    out = ((v0->y - p.y) * n.y + (v0->x - p.x) * n.x) / n.z + v0->z;
    // A plane up to 1e-6 below p still counts as above; out is already written even when the
    // answer is false.
    return out > p.z - 1e-6;
}

bool StlTriangle::heightAlongAxis(int k, const Point2D &p, double &out) const
{
    const Point3d n = normalOf(*this);
    const double nk = axisValue(n, k);
    if (!(std::fabs(nk) >= 1e-6))
        return false;
    // The cyclic order must match dropAxis: p.x is the coordinate on axisA and p.y the one on
    // axisB.
    const int axisA = (k + 1) % 3;
    const int axisB = (k + 2) % 3;
    int onEdge = -1;
    for (int i = 0; i < 3; ++i) {
        const Point3d a = m_vertices[i]->position();
        const Point3d b = m_vertices[(i + 1) % 3]->position();
        const Point2D a2 = a.dropAxis(k);
        const Point2D b2 = b.dropAxis(k);
        const double s = nk * cross2D(b2 - a2, p - a2);
        if (!(s >= -1e-10))
            return false;
        if (s < 1e-10) {
            if (pointSegmentSquaredDistance2D(p, a2, b2) < 1e-10) {
                // At a corner two edges qualify, and the lower slot is kept.
                if (onEdge < 0)
                    onEdge = i;
            } else if (s < 0) {
                return false;
            }
        }
    }
    const Point3d v0 = m_vertices[0]->position();
    out = ((axisValue(v0, axisA) - p.x) * axisValue(n, axisA) + (axisValue(v0, axisB) - p.y) * axisValue(n, axisB)) / nk
          + axisValue(v0, k);
    if (onEdge < 0) {
        // Dividing by so small a component magnifies rounding, so a steep triangle's result must
        // also fall strictly within its own extent along k.
        if (std::fabs(nk) >= 0.0001)
            return true;
        double range[2];
        rangeAlong(k, range);
        return out > range[0] && out < range[1];
    }
    // On an edge: a ray through a fold is counted by one of the two triangles only.
    const StlEdge *e = m_edges[onEdge];
    const StlTriangle *neighbour = e ? e->neighbourInShell(this) : nullptr;
    return !neighbour || nk * axisValue(normalOf(*neighbour), k) > -1e-6;
}
