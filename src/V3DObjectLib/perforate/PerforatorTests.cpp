/*
 * Places points, segments, triangles and octree cells relative to the cutter. classifyPoint
 * answers 1 for inside, 0 for on the surface and -1 for outside: placeAlongAxis finds the local
 * radius, the radial distance settles clear cases, and classifyInBand asks the mesh about the
 * rest. The triangle tests build on that corner by corner. Segment and cell tests use the round
 * solid alone, through CutterSpan, so near the wall they can differ from classifyPoint. Nothing
 * here changes the perforator.
 */
#include "Perforator.h"

#include "GeometryTests3d.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>

// Point, segment, triangle and cell tests against the cutter. The round cutter decides
// containment; the polygonal mesh decides points in the thin band between the two, so
// that a point on a cutter triangle counts as on the surface.

namespace {

constexpr double AxialTolerance = 0.00001;
constexpr double ApexRadius = 1e-6;
// Compared with a squared distance, so it stands for about 0.00003 in length.
constexpr double OnSurface = 1e-9;
// Times the side this gives the radius of the sphere around a cube: side 2 gives about 1.732.
constexpr double HalfCubeDiagonal = 1.7320508 / 2;

// The solid of revolution the containment tests read: base point and unit axis, length
// along it, radius at each end and the radius lost per millimetre; apex is the far end
// when the far radius is 0.
struct CutterSpan
{
    Point3d base;
    Point3d axis;
    double length = 0;
    double baseRadius = 0;
    double topRadius = 0;
    double slope = 0;
    Point3d apex;
};

// The local radius of the span at p's axial place; false when p lies beyond an end.
bool radiusAt(const CutterSpan &s, const Point3d &p, double &r)
{
    if (s.topRadius < ApexRadius) {
        const double b = (p - s.apex).dot(s.axis);
        if (b > 0 || b < -s.length)
            return false;
        // b runs from -length at the base to 0 at the tip; with length 10 and base radius 5, b =
        // -4 gives 2.
        r = -b * s.baseRadius / s.length;
        return true;
    }
    const double c = (p - s.base).dot(s.axis);
    if (c < 0 || c > s.length)
        return false;
    r = s.baseRadius < ApexRadius ? c * s.topRadius / s.length : s.baseRadius - c * s.slope;
    return true;
}

bool spanContains(const CutterSpan &s, const Point3d &p)
{
    double r = 0;
    if (!radiusAt(s, p, r))
        return false;
    // The tolerance widens the radius but not the length: a point just past an end was already
    // refused by radiusAt.
    return pointLineSquaredDistance(s.base, p, s.axis) <= (r + AxialTolerance) * (r + AxialTolerance);
}

// A lower bound of the distance to the triangle, cheap enough to pass over most of the
// cutter's triangles in the nearest-triangle search.
double squaredDistanceToBounds(const Point3d &p, const StlTriangle &t)
{
    Point3d min, max;
    t.bounds(min, max);
    // The gap is 0 while v lies between low and high; v = 7 against 2 to 5 gives 2.
    const auto gap = [](double v, double low, double high) { return v < low ? low - v : v > high ? v - high : 0.0; };
    const double dx = gap(p.x, min.x, max.x), dy = gap(p.y, min.y, max.y), dz = gap(p.z, min.z, max.z);
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

// Gives classifyPoint the local radius and whether p lies on an end plane. False means that no
// radius applies: p is beyond an end or level with a tip, where only the tip itself sets atApex
// and so counts as on the surface.
bool Perforator::placeAlongAxis(const Point3d &p, AxialPlace &place) const
{
    const double rb = m_effectiveBaseRadius, rt = m_effectiveTopRadius, length = m_effectiveLength;
    if (rt < ApexRadius) {
        const double b = (p - m_apex).dot(m_unitAxis);
        if (std::fabs(b) < AxialTolerance) {
            place.atApex = p == m_apex;
            return false;
        }
        // The cap test comes before the range test, so that a point a rounding error beyond the
        // end is still placed.
        place.onCap = std::fabs(b + length) < AxialTolerance;
        if (!place.onCap && (b > 0 || b < -length))
            return false;
        place.radius = -b * rb / length;
        return true;
    }
    const double c = (p - m_basePoint).dot(m_unitAxis);
    if (rb < ApexRadius) {
        if (std::fabs(c) < AxialTolerance) {
            place.atApex = p == m_basePoint;
            return false;
        }
        place.onCap = std::fabs(c - length) < AxialTolerance;
        if (!place.onCap && (c < 0 || c > length))
            return false;
        place.radius = c * rt / length;
        return true;
    }
    place.onCap = std::fabs(c) < AxialTolerance || std::fabs(c - length) < AxialTolerance;
    if (!place.onCap && (c < 0 || c > length))
        return false;
    place.radius = rb - c * m_slope;
    return true;
}

// With a local radius of 5 and a band of 0.1, a point 4.8 from the axis is inside, one at 5.1 is
// outside, and one at 4.95 goes to the mesh.
int Perforator::classifyPoint(const Point3d &p) const
{
    AxialPlace place;
    if (!placeAlongAxis(p, place))
        return place.atApex ? 0 : -1;
    const double s = pointLineSquaredDistance(m_basePoint, p, m_unitAxis);
    const double outer = place.radius + AxialTolerance;
    if (s > outer * outer)
        return -1;
    const double inner = place.radius - m_bandWidth;
    if (s < inner * inner)
        return place.onCap ? 0 : 1;
    return classifyInBand(p, place.onCap);
}

int Perforator::classifyInBand(const Point3d &p, bool onCap) const
{
    // The search starts just above the squared band width, so triangles farther away are never
    // taken; finding none means the point is clear of the surface on the inner side.
    double best = m_bandWidth * m_bandWidth + 0.001;
    const StlTriangle *nearest = nullptr;
    for (const StlTriangle *t : m_cutterTriangles) {
        if (squaredDistanceToBounds(p, *t) >= best)
            continue;
        const double d = t->squaredDistanceToPoint(p);
        if (d < best) {
            best = d;
            nearest = t;
        }
    }
    if (!nearest)
        return onCap ? 0 : 1;
    if (best <= OnSurface)
        return 0;
    // A cutter triangle that joined the object as wall was flipped: its outside is
    // against its stored normal.
    Point3d normal;
    nearest->getNormal(normal);
    const double side = normal.dot(p - nearest->vertex(0)->position()) * (nearest->isInverted() ? -1 : 1);
    if (side > 0)
        return -1;
    return onCap ? 0 : 1;
}

// Tests the round solid only: a point between a flat mesh facet and the round wall is contained
// here, though classifyPoint may call it outside.
bool Perforator::containsPoint(const Point3d &p) const
{
    CutterSpan span{m_basePoint,          m_unitAxis,          m_effectiveLength, m_effectiveBaseRadius,
                    m_effectiveTopRadius, m_slope,             m_apex};
    return spanContains(span, p);
}

bool Perforator::crossesDisc(const Point3d &a, const Point3d &b, const Point3d &centre, double radius) const
{
    const double along = (b - a).dot(m_unitAxis);
    if (std::fabs(along) < 1e-6)
        return false;
    // The parameter where the segment meets the disc's plane: axial places -2 and 6 with the disc
    // at 0 give 2 / 8 = 0.25. An end lying on the plane does not count.
    const double t = (centre - a).dot(m_unitAxis) / along;
    if (!(t > 0 && t < 1))
        return false;
    return (a + (b - a) * t).squaredDistance(centre) < radius * radius;
}

bool Perforator::crossesBaseCap(const Point3d &a, const Point3d &b) const
{
    return crossesDisc(a, b, m_basePoint, m_effectiveBaseRadius);
}

bool Perforator::crossesTopCap(const Point3d &a, const Point3d &b) const
{
    return crossesDisc(a, b, m_basePoint + m_direction, m_effectiveTopRadius);
}

// Expects both ends outside the solid, as segmentCrossesCutter has settled the other cases. Roots
// are parameters along a-b, and any count other than 1 is read as two roots.
bool Perforator::lateralRootCrosses(const Point3d &a, const Point3d &b, const double *roots, int count) const
{
    if (count == 1)
        return roots[0] > 0 && roots[0] < 1 && containsPoint(a + (b - a) * roots[0]);
    for (int i = 0; i < 2; ++i) {
        if (!(roots[i] > 0 && roots[i] < 1))
            continue;
        const double c = (a + (b - a) * roots[i] - m_basePoint).dot(m_unitAxis);
        if (c > 0 && c < m_effectiveLength)
            return true;
    }
    const bool bothBefore = roots[0] < 0 && roots[1] < 0;
    const bool bothAfter = roots[0] > 1 && roots[1] > 1;
    if (bothBefore || bothAfter)
        return false;
    // Wall hits are ruled out by now, so a segment through the solid must enter by one cap and
    // leave by the other, and testing one is enough. A base that is a tip has no disc to hit,
    // hence the top. For radius 5 and z from 0 to 10, (0,0,-1) to (1,0,11) has wall roots -5 and 5
    // and passes the base near its centre.
    return m_effectiveBaseRadius > ApexRadius ? crossesBaseCap(a, b) : crossesTopCap(a, b);
}

bool Perforator::segmentCrossesCutter(const Point3d &a, const Point3d &b) const
{
    const bool aInside = containsPoint(a), bInside = containsPoint(b);
    // The round solid is convex, so a segment between two contained points never leaves it.
    if (aInside && bInside)
        return false;
    if (aInside != bInside)
        return true;
    const double ca = (a - m_basePoint).dot(m_unitAxis), cb = (b - m_basePoint).dot(m_unitAxis);
    if ((ca < 0 && cb < 0) || (ca > m_effectiveLength && cb > m_effectiveLength))
        return false;
    double roots[2] = {0, 0};
    int count = 0;
    if (std::fabs(m_effectiveBaseRadius - m_effectiveTopRadius) < 1e-6) {
        count = lineCylinderIntersection(a, b, m_basePoint, m_unitAxis, m_effectiveBaseRadius, roots);
    } else {
        // The cone's opening direction runs from the apex toward the wider end, against the axis
        // when the base is wider.
        const Point3d opening = m_effectiveBaseRadius < m_effectiveTopRadius ? m_unitAxis : m_unitAxis * -1.0;
        count = rayConeIntersection(a, b, m_apex, opening, m_cosine, roots);
    }
    return count > 0 && lateralRootCrosses(a, b, roots, count);
}

// 1 when all corners are inside or on the surface, 0 when only some are, -1 when none is. -1 does
// not prove a miss: a large triangle can be pierced between its corners.
int Perforator::classifyTriangle(const StlTriangle &t) const
{
    int touching = 0;
    for (int k = 0; k < 3; ++k)
        touching += classifyPoint(t.vertex(k)->position()) >= 0 ? 1 : 0;
    return touching == 3 ? 1 : touching == 0 ? -1 : 0;
}

bool Perforator::triangleInside(const StlTriangle &t) const
{
    for (int k = 0; k < 3; ++k)
        if (!cornerInside(*t.vertex(k)))
            return false;
    return true;
}

// Same answer as the uncached test, but corners shared by successive triangles are classified
// once. The cache is keyed by vertex address, so neither the vertices nor the cutter may move
// while it is in use.
bool Perforator::triangleInside(const StlTriangle &t, CornerVerdicts &known) const
{
    for (int k = 0; k < 3; ++k) {
        const StlVertex *v = t.vertex(k);
        const bool *kept = known.find(v);
        const bool inside = kept ? *kept : cornerInside(*v);
        // Stored before the early return, so that an outside corner is remembered too.
        if (!kept)
            known.keep(v, inside);
        if (!inside)
            return false;
    }
    return true;
}

const bool *Perforator::CornerVerdicts::find(const StlVertex *v) const
{
    for (int i = 0; i < Slots; ++i)
        if (m_vertices[i] == v)
            return &m_inside[i];
    return nullptr;
}

void Perforator::CornerVerdicts::keep(const StlVertex *v, bool inside)
{
    m_vertices[m_next] = v;
    m_inside[m_next] = inside;
    // The slots form a ring: once all are filled, the oldest verdict is overwritten.
    m_next = (m_next + 1) % Slots;
}

bool Perforator::cornerInside(const StlVertex &v) const { return classifyPoint(v.position()) >= 0; }

// Swaps the cube for the sphere around it and tests the sphere's centre against a cutter grown by
// its radius. True may therefore be a near miss, which costs only further checks.
bool Perforator::cellMayTouch(const Point3d &origin, double size) const
{
    const Point3d centre = origin + Point3d(size / 2, size / 2, size / 2);
    const double rho = size * HalfCubeDiagonal;
    // Moving a slanted wall outward by rho widens it by g across the axis; h is the radius change
    // over the extra rho of length at each end.
    const double g = rho / m_cosine, h = rho * m_slope;
    CutterSpan grown{m_basePoint - m_unitAxis * rho, m_unitAxis, m_effectiveLength + 2 * rho, 0, 0, m_slope, m_apex};
    if (m_effectiveBaseRadius > m_effectiveTopRadius) {
        grown.topRadius = std::max(m_effectiveTopRadius + g - h, 0.0);
        // Radii 5 and 3 over length 10 have slope 0.2; with rho = 1, g is about 1.02 and h 0.2,
        // giving 6.22 and 3.82 over length 12, the same slope.
        grown.baseRadius = m_effectiveBaseRadius + g + h;
    } else {
        grown.topRadius = m_effectiveTopRadius + g + h;
        grown.baseRadius = std::max(m_effectiveBaseRadius + g - h, 0.0);
    }
    if (m_effectiveTopRadius < ApexRadius)
        grown.apex = m_apex + m_unitAxis * (rho / m_sine);
    return spanContains(grown, centre);
}
