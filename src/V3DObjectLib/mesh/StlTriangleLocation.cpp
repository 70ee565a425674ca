#include "StlTriangle.h"

#include "ElementGeometry.h"
#include "GeometryTests2d.h"
#include "GeometryTests3d.h"
#include "Line3d.h"
#include "StlVertex.h"

using namespace ElementGeometry;

// The side tests are written as acceptances (x >= bound rather than !(x < bound)) so
// that a NaN coordinate lands on the outside instead of slipping through as inside.

namespace {

// p lies in the closed ball that has a-b as its diameter.
bool inDiameterBall(const Point3d &a, const Point3d &b, const Point3d &p)
{
    return (a - p).dot(b - p) <= 0;
}

// The edge side value of p against edge i, positive on the inner side.
double sideOf(const Point3d p[3], const Point3d &n, int i, const Point3d &q)
{
    const Point3d &a = p[i];
    const Point3d &b = p[(i + 1) % 3];
    return (b - a).cross(q - a).dot(n);
}

// The point that closes a triangle by the closest-point classification over the seven
// regions of the parameter plane, as parameters (s, t) along e0 and e1. det > 0.
void closestParameters(double a, double b, double c, double d, double e, double det, double &s, double &t)
{
    s = b * e - c * d;
    t = b * d - a * e;
    if (s + t <= det) {
        if (s < 0 && t < 0) {
            // Beyond the corner v0: the nearer of the two edges leaving it.
            if (d < 0) {
                t = 0;
                s = -d >= a ? 1 : -d / a;
            } else {
                s = 0;
                t = e >= 0 ? 0 : (-e >= c ? 1 : -e / c);
            }
        } else if (s < 0) {
            s = 0;
            t = e >= 0 ? 0 : (-e >= c ? 1 : -e / c);
        } else if (t < 0) {
            t = 0;
            s = d >= 0 ? 0 : (-d >= a ? 1 : -d / a);
        } else {
            s /= det;
            t /= det;
        }
        return;
    }
    const double opposite = a - 2 * b + c; // squared length of e1 - e0, > 0 when det > 0
    if (s < 0) {
        const double tmp0 = b + d;
        const double tmp1 = c + e;
        if (tmp1 > tmp0) {
            const double numer = tmp1 - tmp0;
            s = numer >= opposite ? 1 : numer / opposite;
            t = 1 - s;
        } else {
            s = 0;
            t = tmp1 <= 0 ? 1 : (e >= 0 ? 0 : -e / c);
        }
    } else if (t < 0) {
        const double tmp0 = b + e;
        const double tmp1 = a + d;
        if (tmp1 > tmp0) {
            const double numer = tmp1 - tmp0;
            t = numer >= opposite ? 1 : numer / opposite;
            s = 1 - t;
        } else {
            t = 0;
            s = tmp1 <= 0 ? 1 : (d >= 0 ? 0 : -d / a);
        }
    } else {
        const double numer = c + e - b - d;
        if (numer <= 0) {
            s = 0;
        } else {
            s = numer >= opposite ? 1 : numer / opposite;
        }
        t = 1 - s;
    }
}

} // namespace

int StlTriangle::locatePoint(const Point3d &q) const
{
    Point3d p[3];
    loadCorners(*this, p);
    for (int i = 0; i < 3; ++i)
        if (q.isSame(p[i]))
            return i + 1;
    const Point3d n = normalOf(*this);
    for (int i = 0; i < 3; ++i) {
        const Point3d &a = p[i];
        const Point3d &b = p[(i + 1) % 3];
        const double c = (q - a).cross(q - b).dot(n);
        if (!(c >= -1e-12))
            return -1;
        if (c < 0.0001) {
            // Near the edge's line: on the edge, or just outside it beyond an end.
            if (q.squaredDistanceToSegment(a, b) < 1e-12) {
                if ((q - a).dot(q - b) < 0)
                    return i + 4;
            } else if (c < 0) {
                return -1;
            }
        }
    }
    return 0;
}

bool StlTriangle::containsPoint(const Point3d &q) const
{
    Point3d p[3];
    loadCorners(*this, p);
    const Point3d n = normalOf(*this);
    for (int i = 0; i < 3; ++i)
        if (!((q - p[i]).cross(q - p[(i + 1) % 3]).dot(n) >= -1e-12))
            return false;
    return true;
}

int StlTriangle::outsideEdge(const Point3d &q) const
{
    Point3d p[3];
    loadCorners(*this, p);
    const Point3d n = normalOf(*this);
    for (int i = 0; i < 3; ++i)
        if (!(sideOf(p, n, i, q) >= -1e-6))
            return i + 1;
    return 0;
}

bool StlTriangle::containsProjection(const Point3d &q) const
{
    Point3d projected;
    q.projectOntoPlane(m_vertices[0]->position(), normalOf(*this), projected);
    return outsideEdge(projected) == 0;
}

bool StlTriangle::containsXY(const Point3d &q) const
{
    return containsAlongAxis(2, q);
}

bool StlTriangle::containsAlongAxis(int k, const Point3d &q) const
{
    const double nk = axisValue(normalOf(*this), k);
    const Point2D point = q.dropAxis(k);
    for (int i = 0; i < 3; ++i) {
        const Point2D a = m_vertices[i]->position().dropAxis(k);
        const Point2D b = m_vertices[(i + 1) % 3]->position().dropAxis(k);
        if (!(nk * cross2D(b - a, point - a) >= -1e-10))
            return false;
    }
    return true;
}

bool StlTriangle::containsAlongParallel(const Point3d &q) const
{
    Point3d p[3];
    loadCorners(*this, p);
    const Line3d parallel(q, p[0] - p[2]);
    Point3d onEdge0;
    Point3d onEdge1;
    if (!parallel.closestPointToLine(onEdge0, p[0], p[1] - p[0])
        || !parallel.closestPointToLine(onEdge1, p[1], p[2] - p[1]))
        return false;
    return inDiameterBall(p[0], p[1], onEdge0) && inDiameterBall(p[1], p[2], onEdge1)
           && q.isOnSegment(onEdge0, onEdge1);
}

StlVertex *StlTriangle::nearestVertex(const Point3d &q) const
{
    StlVertex *best = m_vertices[0];
    double bestDistance = q.squaredDistance(best->position());
    for (int i = 1; i < 3; ++i) {
        const double d = q.squaredDistance(m_vertices[i]->position());
        if (d < bestDistance) {
            bestDistance = d;
            best = m_vertices[i];
        }
    }
    return best;
}

StlVertex *StlTriangle::farthestVertex(const Point3d &q) const
{
    StlVertex *best = m_vertices[0];
    double bestDistance = q.squaredDistance(best->position());
    for (int i = 1; i < 3; ++i) {
        const double d = q.squaredDistance(m_vertices[i]->position());
        if (d > bestDistance) {
            bestDistance = d;
            best = m_vertices[i];
        }
    }
    return best;
}

int StlTriangle::nearestEdge(const Point3d &q) const
{
    Point3d p[3];
    loadCorners(*this, p);
    const double d0 = pointSegmentSquaredDistanceInside(q, p[0], p[1]);
    const double d1 = pointSegmentSquaredDistanceInside(q, p[1], p[2]);
    const double d2 = pointSegmentSquaredDistanceInside(q, p[2], p[0]);
    if (d2 < d0 && d2 < d1)
        return 2;
    return d1 < d0 ? 1 : 0;
}

double StlTriangle::squaredDistanceToPoint(const Point3d &q) const
{
    Point3d p[3];
    loadCorners(*this, p);
    const Point3d n = normalOf(*this);
    // A zero normal would put every point "in the plane"; such a triangle takes the
    // degenerate fallback below instead.
    if (n.squaredLength() > 0 && std::fabs((p[0] - q).dot(n)) < 1e-6) {
        const int e = outsideEdge(q);
        if (e == 0)
            return 0;
        const double d = q.squaredDistanceToSegment(p[e - 1], p[e % 3]);
        return d > 0 ? d : 0;
    }
    const Point3d e0 = p[1] - p[0];
    const Point3d e1 = p[2] - p[0];
    const Point3d d = p[0] - q;
    const double a = e0.dot(e0);
    const double b = e0.dot(e1);
    const double c = e1.dot(e1);
    const double det = a * c - b * b;
    if (!(det >= 1e-6))
        return q.squaredDistance(p[0]);
    double s;
    double t;
    closestParameters(a, b, c, e0.dot(d), e1.dot(d), det, s, t);
    return q.squaredDistance(p[0] + e0 * s + e1 * t);
}
