#include "StlTriangle.h"

#include "ElementGeometry.h"
#include "GeometryTests2d.h"
#include "StlVertex.h"

#include <algorithm>

using namespace ElementGeometry;

// The tests reject on the cheapest criterion first and are written as acceptances, so
// that NaN coordinates give "no contact" rather than slipping through a failed
// rejection.

namespace {

// Some value lies clearly below and some clearly above the plane.
bool straddles(const double d[3])
{
    const bool below = d[0] < -1e-6 || d[1] < -1e-6 || d[2] < -1e-6;
    const bool above = d[0] > 1e-6 || d[1] > 1e-6 || d[2] > 1e-6;
    return below && above;
}

// The interval that the other triangle's plane cuts from a triangle along the line of
// intersection, as coordinates p of its vertices with plane distances d. False when no
// vertex lies alone on its side.
bool crossingInterval(const double p[3], const double d[3], double out[2])
{
    int lone;
    if (d[0] * d[1] >= 0)
        lone = 2;
    else if (d[0] * d[2] >= 0)
        lone = 1;
    else if (d[1] * d[2] >= 0)
        lone = 0;
    else
        return false;
    double ends[2];
    for (int i = 1; i <= 2; ++i) {
        const int a = (lone + i) % 3;
        ends[i - 1] = p[a] + (p[lone] - p[a]) * d[a] / (d[a] - d[lone]);
    }
    out[0] = std::min(ends[0], ends[1]);
    out[1] = std::max(ends[0], ends[1]);
    return true;
}

// Where the line P + s*D (P the corner at slot) meets the edge opposite P, in the
// projection that drops axis k: s, when the meeting point lies strictly inside the
// edge.
bool meetsOppositeEdge(const Point3d c[3], int slot, int k, const Point3d &d, double &s)
{
    const Point2D p = c[slot].dropAxis(k);
    const Point2D a = c[(slot + 1) % 3].dropAxis(k);
    const Point2D e = c[(slot + 2) % 3].dropAxis(k) - a;
    const Point2D direction = d.dropAxis(k);
    const Point2D w = a - p;
    const double det = cross2D(e, direction);
    if (!(std::fabs(det) >= 1e-6))
        return false;
    const double u = cross2D(direction, w) / det;
    s = cross2D(e, w) / det;
    return u >= 1e-6 && u <= 0.999999;
}

// The same line against the same edge, settled without a division: it misses the edge
// when both ends lie clearly on one side of it (beyond rounding by a wide margin), and
// then meetsOppositeEdge would find no meeting point inside the edge either. The side
// is the projected cross product; d need not be normalised.
bool clearlyMissesOppositeEdge(const Point3d c[3], int slot, int k, const Point3d &d)
{
    constexpr double Margin = 1e-9;
    const Point2D p = c[slot].dropAxis(k);
    const Point2D direction = d.dropAxis(k);
    const Point2D a = c[(slot + 1) % 3].dropAxis(k) - p;
    const Point2D b = c[(slot + 2) % 3].dropAxis(k) - p;
    const double sa = cross2D(direction, a);
    const double sb = cross2D(direction, b);
    const double scale = Margin * Margin * (direction.x * direction.x + direction.y * direction.y);
    const bool clearOfA = sa * sa > scale * (a.x * a.x + a.y * a.y);
    const bool clearOfB = sb * sb > scale * (b.x * b.x + b.y * b.y);
    return clearOfA && clearOfB && (sa > 0) == (sb > 0);
}

} // namespace

bool StlTriangle::boxesOverlap(const StlTriangle &t) const
{
    Point3d minA;
    Point3d maxA;
    Point3d minB;
    Point3d maxB;
    bounds(minA, maxA);
    t.bounds(minB, maxB);
    return minA.x <= maxB.x + 1e-6 && minB.x <= maxA.x + 1e-6 && minA.y <= maxB.y + 1e-6
           && minB.y <= maxA.y + 1e-6 && minA.z <= maxB.z + 1e-6 && minB.z <= maxA.z + 1e-6;
}

int StlTriangle::sharedVertexCode(const StlTriangle &t) const
{
    int shared = 0;
    int slot = -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m_vertices[i] == t.m_vertices[j]) {
                ++shared;
                slot = i;
            }
    if (shared == 0)
        return 0;
    if (shared == 1)
        return slot + 1;
    return shared == 2 ? -1 : -2;
}

int StlTriangle::intersects(const StlTriangle &t) const
{
    Point3d v[3];
    Point3d u[3];
    loadCorners(*this, v);
    loadCorners(t, u);
    const Point3d n = normalOf(*this);
    const Point3d nt = normalOf(t);

    double dv[3];
    for (int i = 0; i < 3; ++i)
        dv[i] = nt.dot(v[i]) - nt.dot(u[0]);
    if (!straddles(dv))
        return 0;
    double du[3];
    for (int i = 0; i < 3; ++i)
        du[i] = n.dot(u[i]) - n.dot(v[0]);
    if (!straddles(du))
        return 0;

    const int k = nt.cross(n).dominantAxis();
    double pv[3];
    double pu[3];
    for (int i = 0; i < 3; ++i) {
        pv[i] = axisValue(v[i], k);
        pu[i] = axisValue(u[i], k);
    }
    double iv[2];
    double iu[2];
    if (!crossingInterval(pv, dv, iv) || !crossingInterval(pu, du, iu))
        return 0;
    return (iv[0] + 1e-6 <= iu[1] && iu[0] + 1e-6 <= iv[1]) ? 1 : 0;
}

int StlTriangle::intersectsAtSharedVertex(const StlTriangle &t, int slot) const
{
    if (slot < 0 || slot > 2)
        return 0;
    int theirs = -1;
    for (int j = 0; j < 3; ++j)
        if (t.m_vertices[j] == m_vertices[slot])
            theirs = j;
    if (theirs < 0)
        return 0;
    const Point3d n = normalOf(*this);
    const Point3d nt = normalOf(t);
    Point3d d = nt.cross(n);
    Point3d v[3];
    Point3d u[3];
    loadCorners(*this, v);
    loadCorners(t, u);
    // Neighbours on a smooth surface nearly always miss each other's far edge: say so
    // before the normalisation and the divisions.
    if (clearlyMissesOppositeEdge(u, theirs, nt.dominantAxis(), d)
        || clearlyMissesOppositeEdge(v, slot, n.dominantAxis(), d))
        return 0;
    if (d.normalize() == 0)
        return 0;
    double s1;
    double s2;
    if (!meetsOppositeEdge(v, slot, n.dominantAxis(), d, s1) || !meetsOppositeEdge(u, theirs, nt.dominantAxis(), d, s2))
        return 0;
    return s1 * s2 > 0 ? 1 : 0;
}

bool StlTriangle::isCoplanarOverlap(const StlTriangle &t) const
{
    const Point3d n = normalOf(*this);
    if (!(std::fabs(n.dot(normalOf(t))) > 0.99984769))
        return false;
    if (sharedVertexCode(t) == 0
        && !(std::fabs(n.dot(t.m_vertices[0]->position() - m_vertices[0]->position())) < 0.00001))
        return false;
    return overlapsInPlane(t);
}

bool StlTriangle::isNearlyCoplanar(const StlTriangle &t, double cosLimit, double distLimit) const
{
    const Point3d n = normalOf(*this);
    if (!(std::fabs(n.dot(normalOf(t))) > cosLimit))
        return false;
    const Point3d v0 = m_vertices[0]->position();
    for (const StlVertex *u : t.m_vertices)
        if (!(std::fabs(n.dot(u->position() - v0)) < distLimit))
            return false;
    return overlapsInPlane(t);
}

bool StlTriangle::overlapsInPlane(const StlTriangle &t) const
{
    const Point3d n = normalOf(*this);
    const Point3d nt = normalOf(t);
    // Oppositely wound triangles (two shells touching face to face) have normals that
    // cancel in a plain sum, which would leave no axis to project along.
    const Point3d common = n.dot(nt) >= 0 ? n + nt : n - nt;
    const int k = common.dominantAxis();
    return !separatesInPlane(t, k) && !t.separatesInPlane(*this, k);
}

bool StlTriangle::separatesInPlane(const StlTriangle &t, int k) const
{
    Point2D a[3];
    Point2D b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = m_vertices[i]->position().dropAxis(k);
        b[i] = t.m_vertices[i]->position().dropAxis(k);
    }
    for (int i = 0; i < 3; ++i) {
        const Point2D &start = a[i];
        const Point2D edge = a[(i + 1) % 3] - start;
        double value[3];
        for (int j = 0; j < 3; ++j)
            value[j] = cross2D(edge, b[j] - start);
        if (value[0] * value[1] < -1e-6)
            continue;
        const double low = std::min({value[0], value[1], value[2]});
        const double high = std::max({value[0], value[1], value[2]});
        if (low * high < -1e-6)
            continue;
        // Touching counts as separated.
        const double own = cross2D(edge, a[(i + 2) % 3] - start);
        if (own > 0 ? high < 1e-6 : low > -1e-6)
            return true;
    }
    return false;
}
