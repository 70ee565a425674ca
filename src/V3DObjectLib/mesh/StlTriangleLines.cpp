#include "StlTriangle.h"

#include "ElementGeometry.h"
#include "GeometryTests2d.h"
#include "GeometryTests3d.h"
#include "StlVertex.h"

#include <algorithm>

using namespace ElementGeometry;

// A direction parallel to the triangle's plane has no single crossing: the crossings
// below answer false for it (and for a triangle without a normal) instead of dividing
// by zero.

namespace {

// Axis k when d runs along it (its other two components below 1e-6), else -1.
int parallelAxis(const Point3d &d)
{
    for (int k = 0; k < 3; ++k)
        if (std::fabs(axisValue(d, (k + 1) % 3)) < 1e-6 && std::fabs(axisValue(d, (k + 2) % 3)) < 1e-6)
            return k;
    return -1;
}

bool vertexNearLine(const Point3d c[3], const Point3d &p, const Point3d &d, double r2)
{
    for (int i = 0; i < 3; ++i)
        if (squaredDistanceToLine(c[i], p, d) < r2)
            return true;
    return false;
}

// The line through p along d, parallel to the plane of c with unit normal n, moved into
// that plane, has corners on both sides of it (or one on it, within 1e-6).
bool movedLineCrosses(const Point3d c[3], const Point3d &n, const Point3d &p, const Point3d &d)
{
    const Point3d foot = p - n * ((p - c[0]).dot(n) / n.dot(n));
    Point3d u = d;
    u.makeUnit();
    double low = 0;
    double high = 0;
    for (int i = 0; i < 3; ++i) {
        const double side = u.cross(c[i] - foot).dot(n);
        low = i == 0 ? side : std::min(low, side);
        high = i == 0 ? side : std::max(high, side);
    }
    return low <= 1e-6 && high >= -1e-6;
}

// A triangle without a normal is a segment or a point: the line is within r of it when
// it is within r of one of its edges.
bool lineNearEdges(const Point3d c[3], const Point3d &p, const Point3d &d, double r2)
{
    for (int i = 0; i < 3; ++i)
        if (segmentLineSquaredDistance(c[i], c[(i + 1) % 3], p, d) < r2)
            return true;
    return false;
}

// The point where p + t*d meets the triangle's plane; bounded keeps 0 <= t <= 1.
bool planeCrossing(const StlTriangle &t, const Point3d &p, const Point3d &d, bool bounded, Point3d &out)
{
    const Point3d n = normalOf(t);
    const double dn = d.dot(n);
    if (dn == 0)
        return false;
    const double along = -(p - t.vertex(0)->position()).dot(n) / dn;
    if (bounded && !(along >= 0 && along <= 1))
        return false;
    out = p + d * along;
    return true;
}

} // namespace

bool StlTriangle::intersectSegment(const Point3d &p, const Point3d &d, Point3d &out) const
{
    return planeCrossing(*this, p, d, true, out) && outsideEdge(out) == 0;
}

bool StlTriangle::intersectLine(const Point3d &p, const Point3d &d, Point3d &out) const
{
    return planeCrossing(*this, p, d, false, out) && outsideEdge(out) == 0;
}

bool StlTriangle::segmentHitsLowered(double h, const Point3d &a, const Point3d &b, Point3d &out) const
{
    Point3d raised;
    if (!planeCrossing(*this, a + Point3d(0, 0, h), b - a, true, raised))
        return false;
    out = raised - Point3d(0, 0, h);
    return containsXY(out);
}

bool StlTriangle::rayHits(const Point3d &p, const Point3d &d) const
{
    Point3d c[3];
    loadCorners(*this, c);
    const Point3d n = normalOf(*this);
    const double height = (p - c[0]).dot(n);
    if (!(std::fabs(height) >= 1e-6))
        return false;
    if (!(height * n.dot(d) <= -1e-12))
        return false;
    const double s0 = d.dot((c[0] - p).cross(c[1] - c[0]));
    const double s1 = d.dot((c[1] - p).cross(c[2] - c[1]));
    const double s2 = d.dot((c[2] - p).cross(c[0] - c[2]));
    return s2 * s0 >= 1e-12 && s1 * s2 >= 1e-12;
}

bool StlTriangle::lineWithin(const Point3d &p, const Point3d &d, double r) const
{
    const int axis = parallelAxis(d);
    if (axis >= 0)
        return axisLineWithin(p, axis, r);
    Point3d c[3];
    loadCorners(*this, c);
    const Point3d n = normalOf(*this);
    const double r2 = r * r;
    if (n.squaredLength() == 0)
        return lineNearEdges(c, p, d, r2);
    if (std::fabs(d.dot(n)) < 1e-6) {
        if (!(p.pointPlaneSquaredDistance(c[0], n) <= r2))
            return false;
        return vertexNearLine(c, p, d, r2) || movedLineCrosses(c, n, p, d);
    }
    Point3d hit;
    if (planeCrossing(*this, p, d, false, hit) && outsideEdge(hit) == 0)
        return true;
    if (vertexNearLine(c, p, d, r2))
        return true;
    // The triangle seen along the line: its corners on the plane through p across d.
    Point3d q[3];
    for (int i = 0; i < 3; ++i)
        c[i].projectOntoPlane(p, d, q[i]);
    return p.squaredDistanceToSegment(q[2], q[0]) < r2 || p.squaredDistanceToSegment(q[0], q[1]) < r2
           || p.squaredDistanceToSegment(q[1], q[2]) < r2;
}

bool StlTriangle::axisLineWithin(const Point3d &p, int k, double r) const
{
    const Point3d n = normalOf(*this);
    const double r2 = r * r;
    const Point2D point = p.dropAxis(k);
    if (std::fabs(axisValue(n, k)) < 1e-6) {
        // Seen edge-on: the triangle is the segment between its extreme corners along
        // the axis it extends on.
        const int along = std::fabs(axisValue(n, (k + 2) % 3)) < 1e-6 ? (k + 2) % 3 : (k + 1) % 3;
        int low = 0;
        int high = 0;
        for (int i = 1; i < 3; ++i) {
            const double v = axisValue(m_vertices[i]->position(), along);
            if (v < axisValue(m_vertices[low]->position(), along))
                low = i;
            if (v > axisValue(m_vertices[high]->position(), along))
                high = i;
        }
        return pointSegmentSquaredDistance2D(point, m_vertices[low]->position().dropAxis(k),
                                             m_vertices[high]->position().dropAxis(k))
               < r2;
    }
    Point2D min;
    Point2D max;
    rangesAcross(k, min, max);
    if (!(point.x >= min.x - r && point.x <= max.x + r && point.y >= min.y - r && point.y <= max.y + r))
        return false;
    if (containsAlongAxis(k, p))
        return true;
    for (int i = 0; i < 3; ++i)
        if (pointSegmentSquaredDistance2D(point, m_vertices[i]->position().dropAxis(k),
                                          m_vertices[(i + 1) % 3]->position().dropAxis(k))
            < r2)
            return true;
    return false;
}

bool StlTriangle::meetsSegmentInPlane(const Point3d &start, const Point3d &direction, Point3d &hit) const
{
    if (outsideEdge(start) == 0) {
        hit = start;
        return true;
    }
    // Otherwise the segment enters the triangle through an edge: the crossing nearest
    // to its start, in the projection that keeps the triangle widest.
    const Point3d end = start + direction;
    const int k = normalOf(*this).dominantAxis();
    bool found = false;
    for (int i = 0; i < 3; ++i) {
        Point3d crossing;
        if (crossSegmentsProjected(start, end, m_vertices[i]->position(), m_vertices[(i + 1) % 3]->position(), k,
                                   crossing)
            && (!found || start.squaredDistance(crossing) < start.squaredDistance(hit))) {
            hit = crossing;
            found = true;
        }
    }
    return found;
}
