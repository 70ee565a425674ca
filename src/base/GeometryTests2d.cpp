/*
 * Decides where lines, rays and segments cross in the plane and whether points lie in triangles,
 * polygons and squares. The crossing functions share lineParameters, which solves for one
 * parameter on each of the two lines. Each caller then applies its own window and writes its point
 * after that, so a rejected crossing leaves the output point as it was. Functions that take
 * Point3d in a projection drop one axis first and work on the other two coordinates. The triangle
 * and straddling tests rest on the signs of cross products. Nothing is kept between calls.
 */
#include "GeometryTests2d.h"

#include <algorithm>

namespace {

// Parameters of A + t*d1 = C + s*d2. False when |determinant| is below the
// tolerance (parallel lines) or not a number.
inline bool lineParameters(const Point2D &a, const Point2D &d1, const Point2D &c,
                           const Point2D &d2, double tolerance, double &t, double &s)
{
    // The determinant grows with the length of both directions, which are not scaled to unit
    // length. Two perpendicular directions of length 0.0005 give 2.5e-7, which is parallel at a
    // tolerance of 1e-6 but not at 1e-12. For A (0,0), d1 (2,0), C (1,-1), d2 (0,4) it is -8, and
    // the lines below give t = 0.5 and s = 0.25.
    const double f = d1.y * d2.x - d1.x * d2.y;
    if (!(std::fabs(f) >= tolerance))
        return false;
    const double wx = c.x - a.x;
    const double wy = c.y - a.y;
    t = (d2.x * wy - d2.y * wx) / f;
    s = (d1.x * wy - d1.y * wx) / f;
    return true;
}

inline bool inWindow(double value, double low, double high)
{
    return value > low && value < high;
}

inline Point2D xy(const Point3d &p)
{
    return {p.x, p.y};
}

// The window is in parameter units, so its slack grows with the segment: 1e-6 is a distance of
// 0.001 on a segment 1000 long.
constexpr double kWindowLow = -1e-6;
constexpr double kWindowHigh = 1.000001;

bool crossProjected(const Point3d &a, const Point3d &b, const Point3d &c, const Point3d &d,
                    int axis, double low, double high, Point3d &out)
{
    const Point2D pa = a.dropAxis(axis);
    const Point2D pc = c.dropAxis(axis);
    double t, s;
    if (!lineParameters(pa, b.dropAxis(axis) - pa, pc, d.dropAxis(axis) - pc, 1e-12, t, s))
        return false;
    if (!inWindow(t, low, high) || !inWindow(s, low, high))
        return false;
    // The parameter comes from the projection but is applied in space, so out lies on the line A-B
    // even where C-D passes it at another height along the dropped axis.
    out = a + (b - a) * t;
    return true;
}

// Exact: x lies on the closed segment a-b (a point when a equals b).
bool onClosedSegment(const Point2D &x, const Point2D &a, const Point2D &b)
{
    return cross2D(b - a, x - a) == 0 && std::min(a.x, b.x) <= x.x && x.x <= std::max(a.x, b.x)
           && std::min(a.y, b.y) <= x.y && x.y <= std::max(a.y, b.y);
}

inline bool samePoint2D(const Point2D &a, const Point2D &b)
{
    return a.x == b.x && a.y == b.y;
}

// P lies on segment S-E of pointInTriangle2D, judged along the longer axis of S-E.
bool onTriangleEdge(const Point2D &p, const Point2D &s, const Point2D &e)
{
    const bool alongX = std::fabs(e.x - s.x) > std::fabs(e.y - s.y);
    const double extent = alongX ? e.x - s.x : e.y - s.y;
    const double offset = alongX ? p.x - s.x : p.y - s.y;
    // The caller has already found P close to the line S-E, so only its place along that line is
    // left to check. S (0,0), E (4,1) and P (-1,0) give an offset of -1 against an extent of 4,
    // which puts P before S.
    if (offset * extent < 0)
        return false;
    return std::fabs(offset) <= std::fabs(extent) + 1e-6;
}

} // namespace

bool intersectSegmentsXY(const Point3d &a, const Point3d &b, const Point3d &c, const Point3d &d,
                         Point3d &out)
{
    double t, s;
    if (!lineParameters(xy(a), xy(b - a), xy(c), xy(d - c), 1e-6, t, s))
        return false;
    if (!inWindow(t, kWindowLow, kWindowHigh) || !inWindow(s, kWindowLow, kWindowHigh))
        return false;
    out.x = a.x + t * (b.x - a.x);
    out.y = a.y + t * (b.y - a.y);
    return true;
}

bool intersectSegmentsXYStrict(const Point2D &a, const Point2D &b, const Point2D &c,
                               const Point2D &d, Point2D &out)
{
    double t, s;
    if (!lineParameters(a, b - a, c, d - c, 1e-6, t, s))
        return false;
    // With a positive low bound for t, two chained segments that share a vertex do not both report
    // a crossing there: the one ending at it does, the one starting at it does not.
    if (!inWindow(t, 1e-6, kWindowHigh) || !inWindow(s, kWindowLow, kWindowHigh))
        return false;
    out = a + (b - a) * t;
    return true;
}

bool intersectLineSegment2D(const Point2D &p, const Point2D &direction, const Point2D &a,
                            const Point2D &b, Point2D &out)
{
    double t, s;
    if (!lineParameters(p, direction, a, b - a, 1e-6, t, s))
        return false;
    if (!inWindow(s, kWindowLow, kWindowHigh))
        return false;
    // The point is taken along A-B, whose parameter was checked; t has no bounds here and can be
    // large when p is far from the segment.
    out = a + (b - a) * s;
    return true;
}

bool intersectRaySegment2D(const Point2D &p, const Point2D &direction, const Point2D &a,
                           const Point2D &b, Point2D &out)
{
    double t, s;
    if (!lineParameters(p, direction, a, b - a, 1e-6, t, s))
        return false;
    if (!(t > 1e-6) || !inWindow(s, kWindowLow, kWindowHigh))
        return false;
    out = p + direction * t;
    return true;
}

bool intersectRays2D(const Point2D &p, const Point2D &d1, const Point2D &q, const Point2D &d2,
                     Point2D &out)
{
    double t, s;
    if (!lineParameters(p, d1, q, d2, 1e-6, t, s))
        return false;
    // There is no slack here: rays that meet at the origin of either one, where t or s is 0, do
    // not count.
    if (!(t > 0) || !(s > 0))
        return false;
    out = p + d1 * t;
    return true;
}

bool lineParameter2D(const Point2D &p, const Point2D &d1, const Point2D &q, const Point2D &d2,
                     double &t)
{
    double s; // t is written only when the lines are not parallel
    return lineParameters(p, d1, q, d2, 1e-6, t, s);
}

bool crossSegmentsProjected(const Point3d &a, const Point3d &b, const Point3d &c,
                            const Point3d &d, int axis, Point3d &out)
{
    return crossProjected(a, b, c, d, axis, kWindowLow, kWindowHigh, out);
}

bool crossSegmentsProjectedStrict(const Point3d &a, const Point3d &b, const Point3d &c,
                                  const Point3d &d, int axis, Point3d &out)
{
    return crossProjected(a, b, c, d, axis, 1e-6, 0.999999, out);
}

int intersectSegmentsProjected(const Point3d &p, const Point3d &q, const Point3d &r,
                               const Point3d &s, int axis, Point3d &out)
{
    const Point2D pp = p.dropAxis(axis);
    const Point2D pr = r.dropAxis(axis);
    double t, u;
    if (!lineParameters(pp, q.dropAxis(axis) - pp, pr, s.dropAxis(axis) - pr, 1e-12, t, u))
        return NoCrossing;
    if (!inWindow(t, kWindowLow, kWindowHigh) || !inWindow(u, kWindowLow, kWindowHigh))
        return NoCrossing;
    const bool tAtStart = std::fabs(t) < 1e-6;
    const bool tAtEnd = std::fabs(1 - t) < 1e-6;
    const bool uAtStart = std::fabs(u) < 1e-6;
    const bool uAtEnd = std::fabs(1 - u) < 1e-6;
    // Past this test at most one of the four flags is set, so the order of the branches below does
    // not matter.
    if ((tAtStart || tAtEnd) && (uAtStart || uAtEnd))
        return NoCrossing;
    // The end point is copied, not computed, so no rounding separates it from the existing vertex.
    // P (0,0), Q (4,0), R (2,0), S (2,3) in the projection give t = 0.5 and u = 0, so out becomes
    // R, with R's own value along the dropped axis.
    if (tAtStart) {
        out = p;
        return CrossingAtP;
    }
    if (tAtEnd) {
        out = q;
        return CrossingAtQ;
    }
    if (uAtStart) {
        out = r;
        return CrossingAtR;
    }
    if (uAtEnd) {
        out = s;
        return CrossingAtS;
    }
    out = p + (q - p) * t;
    return CrossingInside;
}

bool segmentsStraddleProjected(const Point3d &p, const Point3d &q, const Point3d &a,
                               const Point3d &b, int axis)
{
    const Point2D pp = p.dropAxis(axis);
    const Point2D pq = q.dropAxis(axis);
    const Point2D pa = a.dropAxis(axis);
    const Point2D pb = b.dropAxis(axis);
    // A point has no sides: collinearity would make it straddle anything on its line.
    if (samePoint2D(pp, pq))
        return onClosedSegment(pp, pa, pb);
    if (samePoint2D(pa, pb))
        return onClosedSegment(pa, pp, pq);
    const Point2D alongPQ = pq - pp;
    const Point2D alongAB = pb - pa;
    // The ends of each segment must lie on different sides of the other's line, or on it. P (0,0),
    // Q (4,0), A (1,-1), B (1,2) give the side values -4 and 8, then 3 and -9, so both products
    // are negative.
    return cross2D(alongPQ, pa - pp) * cross2D(alongPQ, pb - pp) <= 0
           && cross2D(alongAB, pp - pa) * cross2D(alongAB, pq - pa) <= 0;
}

bool segmentsIntersect2D(const Point2D &p1, const Point2D &p2, const Point2D &q1,
                         const Point2D &q2)
{
    // Every Q would lie on the "line" of a point P, so a point is judged by distance.
    if (samePoint2D(p1, p2))
        return pointSegmentSquaredDistance2D(p1, q1, q2) <= 1e-12;
    // The side values' form is the one the collinear window was tuned for.
    const double l = segmentSide2D(q1, p1, p2) * segmentSide2D(q2, p1, p2);
    // Both ends of Q lie clearly on the same side of P's line.
    if (l > SegmentsApartSideProduct)
        return false;
    // A product this close to zero means that an end of Q is on P's line or near it, so the ranges
    // decide instead of the signs. P (0,0)-(4,0) and Q (5,0)-(9,0) give 0, and pHigh 4 is below
    // qLow 5, so they do not meet.
    if (l > -SegmentsApartSideProduct) {
        const bool alongY = std::fabs(p1.x - p2.x) < std::fabs(p2.y - p1.y);
        const double pLow = alongY ? std::min(p1.y, p2.y) : std::min(p1.x, p2.x);
        const double pHigh = alongY ? std::max(p1.y, p2.y) : std::max(p1.x, p2.x);
        const double qLow = alongY ? std::min(q1.y, q2.y) : std::min(q1.x, q2.x);
        const double qHigh = alongY ? std::max(q1.y, q2.y) : std::max(q1.x, q2.x);
        if (pHigh < qLow)
            return false;
        return pLow <= qHigh;
    }
    // The ends of Q are now on opposite sides of P's line, so what remains is whether Q's line
    // also separates the ends of P.
    return segmentSide2D(p1, q1, q2) * segmentSide2D(p2, q1, q2) <= 0;
}

bool pointInTriangle2DCCW(const Point2D &p, const Point2D &a, const Point2D &b, const Point2D &c)
{
    // On a triangle of no area every point of its line would pass.
    if (!(std::fabs(cross2D(b - a, c - a)) > 0))
        return false;
    const Point2D pa = a - p;
    const Point2D pb = b - p;
    const Point2D pc = c - p;
    // Each product is twice the signed area of P with one side. A (0,0), B (4,0), C (0,4) and P
    // (1,1) give 4, 8 and 4, which add up to the triangle's own 16. An inside point of a clockwise
    // triangle gives negative values and fails.
    return cross2D(pa, pb) >= -1e-6 && cross2D(pb, pc) >= -1e-6 && cross2D(pc, pa) >= -1e-6;
}

bool pointInTriangle2D(const Point2D &p, const Point2D &q, const Point2D &a, const Point2D &b,
                       int orientation)
{
    if (!(std::fabs(cross2D(a - q, b - q)) > 0))
        return false;
    const double sigma = orientation;
    const double h = cross2D(a - q, p - q);
    // A point on the line of one side belongs to the triangle when it lies between that side's
    // ends, so this answer is final and the other sides are not looked at. The value is side
    // length times distance, so the band gets narrower as the side gets longer.
    if (std::fabs(h) < 0.00001)
        return onTriangleEdge(p, q, a);
    // Values near zero were handled above, so this is in effect a sign test; sigma turns it round
    // for a clockwise triangle.
    if (!(sigma * h >= -1e-6))
        return false;
    const double w = cross2D(b - a, p - a);
    if (std::fabs(w) < 0.00001)
        return onTriangleEdge(p, a, b);
    if (!(sigma * w >= -1e-6))
        return false;
    const double x = cross2D(q - b, p - b);
    if (std::fabs(x) < 0.00001)
        return onTriangleEdge(p, b, q);
    return sigma * x >= -1e-6;
}

bool pointNearTriangle2D(const Point2D &p, double radius, const Point2D &a, const Point2D &b,
                         const Point2D &c)
{
    if (pointInTriangle2DCCW(p, a, b, c))
        return true;
    // The distance bounds below are strict, so with a radius of 0 only the inside test can
    // succeed.
    const double r2 = radius * radius;
    return pointSegmentSquaredDistance2D(p, a, b) < r2 || pointSegmentSquaredDistance2D(p, b, c) < r2
           || pointSegmentSquaredDistance2D(p, c, a) < r2;
}

bool pointInPolygonProjected(const Point3d &p, const Point3d *const *polygon, std::size_t count,
                             const Point3d &normal)
{
    if (count == 0)
        return false;
    const int axis = normal.dominantAxis();
    const Point2D point = p.dropAxis(axis);
    // Starting from the last corner makes the first pass of the loop handle the closing edge.
    Point2D previous = polygon[count - 1]->dropAxis(axis);
    int crossings = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Point2D a = previous;
        const Point2D b = polygon[i]->dropAxis(axis);
        const Point2D next = polygon[(i + 1) % count]->dropAxis(axis);
        previous = b;
        const bool bothAbove = a.y - point.y > 0.00001 && b.y - point.y > 0.00001;
        const bool bothBelow = point.y - a.y > 0.00001 && point.y - b.y > 0.00001;
        if (bothAbove || bothBelow)
            continue;
        // A level edge would divide by a value near zero below. It settles the answer when the
        // point lies within its x range and otherwise adds no crossing.
        if (std::fabs(a.y - b.y) < 1e-6) {
            if (std::min(a.x, b.x) < point.x && point.x < std::max(a.x, b.x))
                return true;
            continue;
        }
        // The square (0,0), (4,0), (4,4), (0,4) and the point (1,2) give s = 0.5 and x = 4 on the
        // right side, which is one crossing. The left side gives x = 0, which is not to the right
        // of the point. One is odd, so the point is inside.
        const double s = (point.y - a.y) / (b.y - a.y);
        if (!(s >= 0.00001)) // its start belongs to the previous edge
            continue;
        const double x = a.x + s * (b.x - a.x);
        if (s > 0.99999) {
            // The edge ends at the point's height. Where the corners before and after lie on
            // opposite sides of that height the outline passes through, which is one crossing; a
            // tip with both on the same side adds none. The edge that follows skips this corner as
            // its own start.
            const bool turnsBack = (a.y - b.y) * (next.y - b.y) > 0;
            if (!turnsBack && point.x < x)
                ++crossings;
            continue;
        }
        if (std::fabs(x - point.x) < 1e-6)
            return true;
        if (point.x < x)
            ++crossings;
    }
    return crossings % 2 == 1;
}

bool segmentTouchesSquare(const Point2D &a, const Point2D &b, const Point2D &corner, double side)
{
    const bool boxesMeet = std::max(a.x, b.x) >= corner.x && std::max(a.y, b.y) >= corner.y
                           && corner.x + side >= std::min(a.x, b.x)
                           && std::min(a.y, b.y) <= corner.y + side;
    if (!boxesMeet)
        return false;
    const Point2D d = b - a;
    // The two corners farthest from the segment's line, one on either side.
    Point2D k1, k2;
    if (d.x * d.y > 0) {
        k1 = {corner.x, corner.y + side};
        k2 = {corner.x + side, corner.y};
    } else {
        k1 = {corner.x + side, corner.y + side};
        k2 = corner;
    }
    // Both corners on the same side of the line mean that the whole square is. For a unit square
    // at (0,0) and the segment (0.5,2)-(2,0.5) the bounding boxes meet, but the values are -0.75
    // and -3.75, so the segment passes by. A segment of zero length gives 0 here, so the box test
    // alone decides it.
    return cross2D(d, k1 - a) * cross2D(d, k2 - a) <= 0;
}

bool lineTouchesSquare2D(const Point2D &p, const Point2D &direction, const Point2D &corner,
                         double side)
{
    if (direction.x == 0 && direction.y == 0)
        return false;
    if (std::fabs(direction.x) < 0.00001)
        return corner.x <= p.x && p.x <= corner.x + side;
    if (std::fabs(direction.y) < 0.00001)
        return corner.y <= p.y && p.y <= corner.y + side;
    // The distance from the centre to the line is measured along the axis the line runs across,
    // where the square reaches r plus r times the slope. A square at (0,0) with side 2 and a line
    // through (0,3) with direction (2,-1) give e = 1.5 and a reach of 1 + 0.5, so the line just
    // touches the corner (2,2).
    const double r = side / 2;
    const Point2D centre(corner.x + r, corner.y + r);
    double g, e;
    if (std::fabs(direction.x) > std::fabs(direction.y)) {
        g = direction.y * r / direction.x;
        e = std::fabs(centre.y - (p.y + direction.y * (centre.x - p.x) / direction.x));
    } else {
        g = r * direction.x / direction.y;
        e = std::fabs(centre.x - (p.x + direction.x * (centre.y - p.y) / direction.y));
    }
    return e <= r + std::fabs(g);
}

bool segmentCrossY(const Point2D &a, const Point2D &b, double y, double &x)
{
    const bool withinRange = y <= std::max(a.y, b.y) + 1e-6 && y >= std::min(a.y, b.y) - 1e-6;
    if (!withinRange || !(std::fabs(a.y - b.y) >= 1e-6))
        return false;
    // A (0,4), B (2,0) and y = 1 give 0 + 3 * 2 / 4 = 1.5. For a y just past an end, within the
    // 1e-6 slack, the crossing is extrapolated and not clamped to the segment.
    const double crossing = std::fabs(a.x - b.x) < 1e-6
                                ? a.x
                                : a.x + (a.y - y) * (b.x - a.x) / (a.y - b.y);
    // A NaN in the y values already fails the comparisons above; one in the x values gets as far
    // as this, and x must stay untouched then.
    if (std::isnan(crossing))
        return false;
    x = crossing;
    return true;
}

bool segmentCrossX(const Point2D &a, const Point2D &b, double x, double &y)
{
    const bool withinRange = x <= std::max(a.x, b.x) + 1e-6 && x >= std::min(a.x, b.x) - 1e-6;
    if (!withinRange || !(std::fabs(a.x - b.x) >= 1e-6))
        return false;
    // This is segmentCrossY with the axes exchanged: A (4,0), B (0,2) and x = 1 give 0 + 2 * 3 / 4
    // = 1.5.
    const double crossing = std::fabs(a.y - b.y) < 1e-6
                                ? a.y
                                : a.y + (b.y - a.y) * (a.x - x) / (a.x - b.x);
    if (std::isnan(crossing))
        return false;
    y = crossing;
    return true;
}
