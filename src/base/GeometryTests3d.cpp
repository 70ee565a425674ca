/*
 * Answers questions about points, lines, faces and axis-aligned cubes in space: where they meet,
 * how far apart they are and which part of a shape a point falls on. Lines are handled as a point
 * plus a parameter times a direction, so most callers get either a parameter to test or a point
 * made from it. Plane hits go through planeParameter, and sphere, cylinder and cone hits are
 * reduced to solveQuadratic. Face tests take four corners and combine projection along the normal
 * with the segment tests of GeometryTests2d, which drop the normal's dominant axis. Conditions are
 * often written as failed acceptances so that a NaN is rejected. Nothing is kept between calls.
 */
#include "GeometryTests3d.h"

#include "GeometryTests2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

inline void setCoordinate(Point3d &p, int axis, double value)
{
    if (axis == 0)
        p.x = value;
    else if (axis == 1)
        p.y = value;
    else
        p.z = value;
}

inline Point3d axisVector(int axis, double length)
{
    // Only one coordinate is set, so this needs a default Point3d to be the zero vector.
    Point3d v;
    setCoordinate(v, axis, length);
    return v;
}

// Parameter t where point + t*direction meets the plane; false when the line
// runs parallel to the plane or the input is not a number.
inline bool planeParameter(const Point3d &point, const Point3d &direction,
                           const Point3d &planePoint, const Point3d &normal, double &t)
{
    // The length of the normal cancels out, so it need not be a unit vector, and t counts in
    // lengths of direction. From (0,0,5) along (0,0,-2) to the plane z = 1 the result is -4 / -2 =
    // 2.
    const double denominator = direction.dot(normal);
    if (denominator == 0)
        return false;
    t = (planePoint - point).dot(normal) / denominator;
    // A denominator that is tiny but not zero can overflow the quotient; such a line counts as
    // parallel too.
    return std::isfinite(t);
}

int locate(const Point3d &a, const Point3d &b, const Point3d &p, double across, double nearStart,
           double nearEnd, double *tOut)
{
    const Point3d d = b - a;
    // The axis with the largest extent gives the best conditioned division. It is zero only when a
    // and b coincide, and then no point is on the segment, not even a itself.
    const int k = d.dominantAxis();
    const double dk = coordinate(d, k);
    if (dk == 0)
        return OffSegment;
    const double t = (coordinate(p, k) - coordinate(a, k)) / dk;
    if (!(t >= -1e-6 && t <= 1.000001))
        return OffSegment;
    // The parameter is stored before the sideways check, so it can be set even when the result is
    // OffSegment.
    if (tOut)
        *tOut = t;
    for (const int j : {(k + 1) % 3, (k + 2) % 3}) {
        // The offset is compared separately on each of the two other axes, at the same parameter
        // t, so across bounds a coordinate difference and not the perpendicular distance.
        if (!(std::fabs(t * coordinate(d, j) + coordinate(a, j) - coordinate(p, j)) <= across))
            return OffSegment;
    }
    // The end zones are given in parameter units and include the slack outside the segment, so a
    // slightly negative t counts as the start.
    if (t < nearStart)
        return AtSegmentStart;
    if (t > nearEnd)
        return AtSegmentEnd;
    return InsideSegment;
}

Point3d closestPointOnSegment(const Point3d &p, const Point3d &a, const Point3d &b)
{
    const Point3d d = b - a;
    const double dd = d.dot(d);
    // A segment of zero length, or one with a NaN, has no direction to divide by and is treated as
    // the point a.
    if (!(dd > 0))
        return a;
    return a + d * std::clamp((p - a).dot(d) / dd, 0.0, 1.0);
}

Point3d closestPointOnEdges(const Point3d &p, const Point3d &a, const Point3d &b, const Point3d &c)
{
    const Point3d candidates[3] = {closestPointOnSegment(p, a, b), closestPointOnSegment(p, b, c),
                                   closestPointOnSegment(p, c, a)};
    const Point3d *best = &candidates[0];
    for (const Point3d &candidate : candidates) {
        // The comparison is strict, so on a tie the earlier edge keeps its point.
        if (p.squaredDistance(candidate) < p.squaredDistance(*best))
            best = &candidate;
    }
    return *best;
}

inline Point3d faceNormal(const Point3d *corners)
{
    // The first three corners decide the direction, so they must not lie on one line. Callers
    // check the result with hasDirection before they use it.
    Point3d n = (corners[1] - corners[0]).cross(corners[2] - corners[1]);
    return n.makeUnit();
}

inline bool hasDirection(const Point3d &v)
{
    return v.squaredLength() > 0; // false for the zero vector and for NaN
}

// Strictly inside the cube grown by 1e-6 on one axis.
inline bool insideSlab(const Point3d &p, const Point3d &cubeMin, double edge, int axis)
{
    const double value = coordinate(p, axis);
    const double low = coordinate(cubeMin, axis);
    return low - 1e-6 < value && value < low + edge + 1e-6;
}

inline bool insideOtherSlabs(const Point3d &p, const Point3d &cubeMin, double edge, int axis)
{
    return insideSlab(p, cubeMin, edge, (axis + 1) % 3)
           && insideSlab(p, cubeMin, edge, (axis + 2) % 3);
}

// The parameter t and point f of the line nearest the cube's centre; false for a
// zero direction.
bool nearestToCentre(const Point3d &a, const Point3d &direction, const Point3d &cubeMin,
                     double edge, double &t, Point3d &f)
{
    const double dd = direction.dot(direction);
    if (!(dd > 0))
        return false;
    // This is the foot of the perpendicular from the centre; t counts in lengths of direction and
    // is negative when the foot lies behind a.
    t = (cubeMin.plusScalar(edge / 2) - a).dot(direction) / dd;
    f = a + direction * t;
    return true;
}

// The line meets the cube at f, or crosses a face towards which f lies outside.
bool lineMeetsCubeFrom(const Point3d &a, const Point3d &direction, const Point3d &f,
                       const Point3d &cubeMin, double edge)
{
    if (insideSlab(f, cubeMin, edge, 0) && insideSlab(f, cubeMin, edge, 1)
        && insideSlab(f, cubeMin, edge, 2))
        return true;
    // A line can cut off a corner of the cube while its nearest point to the centre is outside.
    // With the cube from 0 to 2, a (2,1.5,1) and direction (1,-3,0), f is (2.05,1.35,1). It lies
    // beyond x = 2, and the line crosses that face at (2,1.5,1), so it meets the cube.
    for (int k = 0; k < 3; ++k) {
        const double fk = coordinate(f, k);
        const double low = coordinate(cubeMin, k);
        double plane;
        if (fk < low)
            plane = low;
        else if (fk > low + edge)
            plane = low + edge;
        else
            continue;
        const double dk = coordinate(direction, k);
        if (dk == 0) // parallel to the face and outside its slab
            continue;
        const double t = (plane - coordinate(a, k)) / dk;
        if (insideOtherSlabs(a + direction * t, cubeMin, edge, k))
            return true;
    }
    return false;
}

inline bool inClosedCube(const Point3d &p, const Point3d &cubeMin, double edge)
{
    return cubeMin.x <= p.x && p.x <= cubeMin.x + edge && cubeMin.y <= p.y
           && p.y <= cubeMin.y + edge && cubeMin.z <= p.z && p.z <= cubeMin.z + edge;
}

int faceCubeRelationAlongAxis(const Point3d *face, const Point3d &normal, const Point3d &cubeMin,
                              double edge, int k)
{
    const int u = (k + 1) % 3;
    const int v = (k + 2) % 3;
    const Point3d alongU = axisVector(u, edge);
    const Point3d alongV = axisVector(v, edge);
    // Seen along axis k the cube is this square, with its corners in order around it so that the
    // loop further down can walk its sides. Where the cube lies along the normal plays no part in
    // the result.
    const Point3d square[4] = {cubeMin, cubeMin + alongU, cubeMin + alongU + alongV,
                               cubeMin + alongV};
    int inside = 0;
    for (const Point3d &corner : square)
        inside += pointProjectsIntoPolygon(corner, face, 4, normal) ? 1 : 0;
    // The result is 1 when the whole square falls within the face, 0 when the two overlap in part
    // and -1 when they are apart.
    if (inside == 4)
        return 1;
    if (inside > 0)
        return 0;
    // No corner of the square is in the face, but the face may still lie within the square. Its
    // middle, taken on the diagonal from corner 0 to corner 2, finds that case.
    const Point3d middle = (face[0] + face[2]) * 0.5;
    const double mu = coordinate(middle, u);
    const double mv = coordinate(middle, v);
    const double lowU = coordinate(cubeMin, u);
    const double lowV = coordinate(cubeMin, v);
    if (lowU < mu && mu < lowU + edge && lowV < mv && mv < lowV + edge)
        return 0;
    // A long narrow face can run across the square with no corner of the square in it and its
    // middle outside, so the sides are tested against each other last.
    for (int side = 0; side < 4; ++side) {
        for (int i = 0; i < 4; ++i) {
            if (segmentsStraddleProjected(square[side], square[(side + 1) % 4], face[i],
                                          face[(i + 1) % 4], k))
                return 0;
        }
    }
    return -1;
}

int faceCubeRelationOblique(const Point3d *face, const Point3d &normal, const Point3d &cubeMin,
                            double edge)
{
    const auto projectedCorner = [&](int bx, int by, int bz) {
        const Point3d corner = cubeMin + Point3d(bx * edge, by * edge, bz * edge);
        Point3d projected;
        corner.projectOntoPlane(face[0], normal, projected);
        return projected;
    };
    int inside = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                inside += pointProjectsIntoPolygon(projectedCorner(i, j, k), face, 4, normal) ? 1 : 0;
    if (inside == 8)
        return 1;
    if (inside > 0)
        return 0;
    const Point3d middle = (face[0] + face[2]) * 0.5;
    // The line through the middle along the normal meets the cube exactly when the middle lies in
    // the cube's projection, so this replaces the square test of the axis-parallel case.
    if (lineIntersectsCube(middle, normal, cubeMin, edge))
        return 0;
    // The edges from the neighbours of the corner farthest along the normal to the
    // corners two edges away from it outline the projected cube.
    const int far[3] = {normal.x > 0, normal.y > 0, normal.z > 0};
    const int dropped = normal.dominantAxis();
    for (int i = 0; i < 3; ++i) {
        // One flipped bit gives a neighbour of the far corner, and a second one gives a corner two
        // edges away. For a normal with three positive components the far corner is 1,1,1; i = 0
        // gives 0,1,1, joined to 0,0,1 and 0,1,0. The three values of i make six edges, a closed
        // hexagon.
        int bitsI[3] = {far[0], far[1], far[2]};
        bitsI[i] ^= 1;
        const Point3d neighbour = projectedCorner(bitsI[0], bitsI[1], bitsI[2]);
        for (int j = 0; j < 3; ++j) {
            if (j == i)
                continue;
            int bitsIJ[3] = {bitsI[0], bitsI[1], bitsI[2]};
            bitsIJ[j] ^= 1;
            const Point3d across = projectedCorner(bitsIJ[0], bitsIJ[1], bitsIJ[2]);
            if (segmentsStraddleProjected(neighbour, across, face[0], face[2], dropped))
                return 0;
        }
    }
    return -1;
}

} // namespace

int intersectSegmentPlane(const Point3d &start, const Point3d &end, const Point3d &planePoint,
                          const Point3d &normal, Point3d &out)
{
    const Point3d d = end - start;
    double t;
    // The range is open, so a segment that only touches the plane with one of its ends does not
    // hit it. On a miss out is left as it was.
    if (!planeParameter(start, d, planePoint, normal, t) || !(t > 0 && t < 1))
        return 0;
    out = start + d * t;
    return 1;
}

int intersectRayPlane(const Point3d &origin, const Point3d &direction, const Point3d &planePoint,
                      const Point3d &normal, Point3d &out)
{
    double t;
    if (!planeParameter(origin, direction, planePoint, normal, t) || !(t > 0))
        return 0;
    out = origin + direction * t;
    return 1;
}

int intersectLinePlane(const Point3d &point, const Point3d &direction, const Point3d &planePoint,
                       const Point3d &normal, Point3d &out)
{
    double t;
    if (!planeParameter(point, direction, planePoint, normal, t)) {
        // Callers that take every answer as a hit still see that there is no point.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        out = Point3d(nan, nan, nan);
        return 0;
    }
    out = point + direction * t;
    return 1;
}

bool closestPointOnLineToLine(const Point3d &a, const Point3d &d1, const Point3d &c,
                              const Point3d &d2, Point3d &out)
{
    const Point3d m = d1.cross(d2);
    // The plane through c that holds both d2 and the common perpendicular m has the normal m x d2,
    // and the first line pierces it at its point nearest the second. With a (0,0,0), d1 (1,0,0), c
    // (3,5,2) and d2 (0,1,0) the normal is (-1,0,0), t is 3 and the point (3,0,0).
    if (!(m.squaredLength() >= 1e-6) || !intersectLinePlane(a, d1, c, m.cross(d2), out)) {
        // The failed intersection may have filled out with NaN, so it has to be overwritten here.
        out = a;
        return false;
    }
    return true;
}

double segmentLineSquaredDistance(const Point3d &a, const Point3d &b, const Point3d &c,
                                  const Point3d &d)
{
    const Point3d s = b - a;
    const Point3d m = s.cross(d);
    if (m.length() < 0.00001) {
        // A short cross product has several causes. Without a direction the line is just the point
        // c; otherwise the segment is parallel to the line or has no length, and its start a is as
        // near as the rest of it.
        if (!hasDirection(d))
            return c.squaredDistanceToSegment(a, b);
        return pointLineSquaredDistance(a, c, d);
    }
    Point3d r;
    // The point r is where the line comes nearest to the infinite line through a and b.
    if (!intersectLinePlane(c, d, a, m.cross(s), r))
        return kInfinity;
    const double u = (r - a).dot(s);
    const double v = (r - b).dot(s);
    // The dot products have opposite signs when r projects between a and b. With a (0,0,0), b
    // (2,0,0), c (1,0,3) and d (0,1,0) they are 2 and -2, and the result is 9. With c (5,0,3) they
    // are 10 and 6, so b is the nearest end and the result is 18.
    if (u * v < 1e-6)
        return pointLineSquaredDistance(a, r, s);
    return pointLineSquaredDistance(c, u > 0 ? b : a, d);
}

int locatePointOnSegment(const Point3d &a, const Point3d &b, const Point3d &p)
{
    return locate(a, b, p, 1e-6, 1e-6, 0.999999, nullptr);
}

int locatePointOnSegmentLoose(const Point3d &a, const Point3d &b, const Point3d &p, double *t)
{
    // The end zones are wider than in locatePointOnSegment. On a segment from 0 to 10 along x, a
    // point at 0.0005 has t = 0.00005, which is AtSegmentStart here but InsideSegment there.
    return locate(a, b, p, 0.00001, 0.0001, 0.9999, t);
}

double pointSegmentSquaredDistanceInside(const Point3d &p, const Point3d &a, const Point3d &b)
{
    const Point3d d = b - a;
    const double e = d.squaredLength();
    if (!(e >= 1e-10))
        return kInfinity;
    const double f = (p - a).dot(d) / e;
    // A foot at an end or beyond it gives infinity, so a caller looking for the smallest distance
    // passes over this segment and needs other means for its ends.
    if (!(f > 0 && f < 1))
        return kInfinity;
    return pointLineSquaredDistance(a, p, d);
}

void barycentricWeights(Point3d &out, const Point3d &p, const Point3d &a, const Point3d &b,
                        const Point3d &c)
{
    const double area = (b - a).cross(c - a).length();
    if (!(area > 0)) {
        out = Point3d(0, 0, 1);
        return;
    }
    const Point3d pa = a - p;
    const Point3d pb = b - p;
    const Point3d pc = c - p;
    // Each weight is the area of p with the opposite side, divided by the whole. For A (0,0,0), B
    // (4,0,0), C (0,4,0) and P (1,1,0) the area value is 16 and the weights are 0.5, 0.25 and
    // 0.25.
    const Point3d weights(pb.cross(pc).length() / area, pa.cross(pc).length() / area,
                          pa.cross(pb).length() / area);
    // Lengths carry no sign, so a point outside the triangle shows as a sum above 1. P (-1,1,0)
    // with the triangle above gives 1, 0.25 and 0.25, and the sum of 1.5 puts the full weight on
    // c. Sums up to 1.1 are passed on without being scaled back to 1.
    if (!(weights.x + weights.y + weights.z - 1 <= 0.1))
        out = Point3d(0, 0, 1);
    else
        out = weights;
}

void closestPointOnTriangle(Point3d &out, const Point3d &p, const Point3d &a, const Point3d &b,
                            const Point3d &c)
{
    const Point3d ab = b - a;
    const Point3d ac = c - a;
    // The region tests need a triangle with an area; without one the nearest point is on one of
    // the three sides.
    if (!hasDirection(ab.cross(ac))) {
        out = closestPointOnEdges(p, a, b, c);
        return;
    }
    // Decide the region of p by the dot products: a corner, an edge or the inside.
    const Point3d ap = p - a;
    const double d1 = ab.dot(ap);
    const double d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) {
        out = a;
        return;
    }
    const Point3d bp = p - b;
    const double d3 = ab.dot(bp);
    const double d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) {
        out = b;
        return;
    }
    // vc, and vb and va further down, are the unscaled weights of c, b and a. One that is not
    // positive puts p on or beyond the opposite side, and the dot products then confirm that p
    // lies between the ends of that side. The corners have to be ruled out first, so the order of
    // the tests matters.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        out = closestPointOnSegment(p, a, b);
        return;
    }
    const Point3d cp = p - c;
    const double d5 = ab.dot(cp);
    const double d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) {
        out = c;
        return;
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        out = closestPointOnSegment(p, a, c);
        return;
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
        out = closestPointOnSegment(p, b, c);
        return;
    }
    const double sum = va + vb + vc;
    if (!(sum > 0)) { // a sliver whose area rounding lost
        out = closestPointOnEdges(p, a, b, c);
        return;
    }
    // With A (0,0,0), B (4,0,0), C (0,4,0) and P (1,1,5), va is 128 and vb and vc are 64 each, so
    // both factors are 0.25 and the point is (1,1,0).
    out = a + ab * (vb / sum) + ac * (vc / sum);
}

bool pointProjectsIntoPolygon(const Point3d &p, const Point3d *corners, std::size_t count,
                              const Point3d &normal)
{
    // With a zero normal every side test would pass.
    if (count == 0 || !hasDirection(normal))
        return false;
    Point3d q;
    p.projectOntoPlane(corners[0], normal, q);
    for (std::size_t i = 0; i < count; ++i) {
        const Point3d &from = corners[i];
        const Point3d &to = corners[(i + 1) % count];
        // The point must be to the left of each side as seen from the tip of the normal. The
        // corners therefore have to run counter-clockwise about it and form a convex outline. The
        // value scales with the side's length and the normal's, and so does what the 1e-6 slack
        // means as a distance.
        if (!((to - from).cross(q - from).dot(normal) >= -1e-6))
            return false;
    }
    return true;
}

bool segmentOverlapsFace(const Point3d *corners, const Point3d &a, const Point3d &b)
{
    const Point3d n = faceNormal(corners);
    if (!hasDirection(n))
        return false;
    // An end over the face settles it. Otherwise the segment can still pass over the whole face,
    // and then it crosses a side. Neither test measures how far the segment is from the face's
    // plane.
    if (pointProjectsIntoPolygon(a, corners, 4, n) || pointProjectsIntoPolygon(b, corners, 4, n))
        return true;
    const int k = n.dominantAxis();
    for (int end = 0; end < 4; ++end) {
        if (segmentsStraddleProjected(a, b, corners[(end + 3) % 4], corners[end], k))
            return true;
    }
    return false;
}

int findCrossingEdges(const Point3d *corners, const Point3d &a, const Point3d &b, int *edges)
{
    const Point3d n = faceNormal(corners);
    if (!hasDirection(n))
        return 0;
    const int k = n.dominantAxis();
    int count = 0;
    for (int end = 0; end < 4; ++end) {
        // Edge number end runs from the corner before it to corner end, so edge 0 joins corners 3
        // and 0. Touching counts, so a segment through a corner reports both edges that meet
        // there. The caller's array needs room for four numbers.
        if (segmentsStraddleProjected(a, b, corners[(end + 3) % 4], corners[end], k))
            edges[count++] = end;
    }
    return count;
}

int compareToBox(const Point3d &v, const Point3d &cubeMin, double edge)
{
    for (int k = 0; k < 3; ++k) {
        const double value = coordinate(v, k);
        const double low = coordinate(cubeMin, k);
        if (!(value >= low - 1e-6 && value <= low + edge + 1e-6))
            return -1;
    }
    // The point is in the cube by now, so this loop asks whether it sits at the minimum corner
    // within 1e-6 on the three axes. For a cube at (0,0,0) with edge 2, (0,0,0) gives 1, (1,0,0)
    // gives 0 and (3,0,0) already gave -1 above.
    for (int k = 0; k < 3; ++k) {
        const double value = coordinate(v, k);
        const double low = coordinate(cubeMin, k);
        if (!(low - edge + 1e-6 < value && value < low + 1e-6))
            return 0;
    }
    return 1;
}

bool lineIntersectsCube(const Point3d &a, const Point3d &direction, const Point3d &cubeMin,
                        double edge)
{
    double t;
    Point3d f;
    return nearestToCentre(a, direction, cubeMin, edge, t, f)
           && lineMeetsCubeFrom(a, direction, f, cubeMin, edge);
}

bool rayIntersectsCube(const Point3d &a, const Point3d &direction, const Point3d &cubeMin,
                       double edge)
{
    double t;
    Point3d f;
    if (!nearestToCentre(a, direction, cubeMin, edge, t, f))
        return false;
    const double half = edge / 2;
    // A negative t means that the line is nearest to the centre behind the origin, which alone
    // does not rule out a hit. With the cube from 0 to 2, origin (1.5,1,1) and direction (1,0,0),
    // t is -0.5, but f is just 0.5 away, less than half the edge, so the test goes on and
    // succeeds.
    if (f.squaredDistance(a) > half * half && t < 0)
        return false;
    return lineMeetsCubeFrom(a, direction, f, cubeMin, edge);
}

bool segmentTouchesCube(const Point3d &a, const Point3d &b, const Point3d &cubeMin, double edge)
{
    if (inClosedCube(a, cubeMin, edge) || inClosedCube(b, cubeMin, edge))
        return true;
    for (int k = 0; k < 3; ++k) {
        const double low = coordinate(cubeMin, k);
        const double ak = coordinate(a, k);
        const double bk = coordinate(b, k);
        // Both ends beyond the same face rule out contact. This must come before the next loop,
        // whose division relies on it.
        if ((ak < low && bk < low) || (ak > low + edge && bk > low + edge))
            return false;
    }
    const Point3d d = b - a;
    for (int k = 0; k < 3; ++k) {
        const double low = coordinate(cubeMin, k);
        const double ak = coordinate(a, k);
        double plane;
        if (ak < low)
            plane = low;
        else if (ak > low + edge)
            plane = low + edge;
        else
            continue;
        // b lies on the other side of this plane (checked above), so d[k] != 0.
        const double t = (plane - ak) / coordinate(d, k);
        if (t < 0 || t > 1)
            return false;
        // An end outside the cube has to enter through a face it lies beyond. For the cube from 0
        // to 2, a (-1,1,1) and b (3,1,1), the plane x = 0 is reached at t = 0.25 in the point
        // (0,1,1), which is within the other two slabs.
        if (t > 0 && insideOtherSlabs(a + d * t, cubeMin, edge, k))
            return true;
    }
    return false;
}

bool cubeStraddlesPlane(const Point3d &planePoint, const Point3d &normal, const Point3d &cubeMin,
                        double edge)
{
    double previous = 0;
    bool first = true;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            for (int k = 0; k < 2; ++k) {
                const Point3d corner = cubeMin + Point3d(i * edge, j * edge, k * edge);
                const double e = (corner - planePoint).dot(normal);
                // Comparing each corner with the one before is enough, since a change of sign
                // among the eight must show between two neighbours in this order. The positive
                // bound makes a corner on the plane count as well. Without the first flag, the
                // initial 0 would report a hit at once.
                if (!first && e * previous < 1e-12)
                    return true;
                previous = e;
                first = false;
            }
        }
    }
    return false;
}

int lineBoxIntersections(const Point3d &origin, const Point3d &direction, const Point3d &boxMin,
                         const Point3d &boxMax, Point3d *out)
{
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        const double dk = coordinate(direction, k);
        if (!(std::fabs(dk) > 1e-6))
            continue;
        const int u = (k + 1) % 3;
        const int w = (k + 2) % 3;
        for (const double face : {coordinate(boxMin, k), coordinate(boxMax, k)}) {
            const double t = (face - coordinate(origin, k)) / dk;
            Point3d p = origin + direction * t;
            // The bounds are strict, so a line that runs within a face or passes exactly through
            // an edge gets no point from that face.
            const bool inside = coordinate(boxMin, u) < coordinate(p, u)
                                && coordinate(p, u) < coordinate(boxMax, u)
                                && coordinate(boxMin, w) < coordinate(p, w)
                                && coordinate(p, w) < coordinate(boxMax, w);
            if (!inside)
                continue;
            // Writing the face's own coordinate removes the rounding of the product, so the point
            // lies exactly on the face.
            setCoordinate(p, k, face);
            // The points come in the order of the faces, by axis and minimum before maximum, and
            // not along the direction. The array needs room for two.
            out[count++] = p;
            if (count == 2)
                return count;
        }
    }
    return count;
}

bool boxCornersFromDiagonal(const Point3d &boxMin, const Point3d &boxMax, Point3d *out)
{
    const Point3d c = (boxMin + boxMax) * 0.5;
    const Point3d h = (boxMax - boxMin) * 0.5;
    // Corners 0 to 3 go round the bottom and 4 to 7 round the top, with corner i + 4 above corner
    // i. BoxGizmo numbers its corners differently: its c2 has only y raised, while out[2] has both
    // x and y raised.
    out[0] = Point3d(c.x - h.x, c.y - h.y, c.z - h.z);
    out[1] = Point3d(c.x + h.x, c.y - h.y, c.z - h.z);
    out[2] = Point3d(c.x + h.x, c.y + h.y, c.z - h.z);
    out[3] = Point3d(c.x - h.x, c.y + h.y, c.z - h.z);
    out[4] = Point3d(c.x - h.x, c.y - h.y, c.z + h.z);
    out[5] = Point3d(c.x + h.x, c.y - h.y, c.z + h.z);
    out[6] = Point3d(c.x + h.x, c.y + h.y, c.z + h.z);
    out[7] = Point3d(c.x - h.x, c.y + h.y, c.z + h.z);
    return true;
}

int faceCubeRelation(const Point3d *face, const Point3d &normal, const Point3d &cubeMin,
                     double edge)
{
    if (!hasDirection(normal))
        return -1;
    for (int k = 0; k < 3; ++k) {
        // The test for an axis-parallel normal expects unit length; (0,0,2) would be sent to the
        // oblique case.
        if (std::fabs(1 - std::fabs(coordinate(normal, k))) < 1e-6)
            return faceCubeRelationAlongAxis(face, normal, cubeMin, edge, k);
    }
    return faceCubeRelationOblique(face, normal, cubeMin, edge);
}

int solveQuadratic(double a, double b, double c, double *out)
{
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        return 0;
    // The equation is linear when a vanishes, and without b as well there is nothing to solve,
    // even if c is 0 too.
    if (std::fabs(a) < 1e-6) {
        if (std::fabs(b) < 1e-6)
            return 0;
        out[0] = -c / b;
        return 1;
    }
    const double discriminant = b * b - 4 * a * c;
    if (std::fabs(discriminant) < 1e-6) {
        out[0] = -b / (2 * a);
        return 1;
    }
    if (!(discriminant > 0)) // also an overflowed discriminant
        return 0;
    const double root = std::sqrt(discriminant);
    // For a positive a the larger root comes first: a = 1, b = -3, c = 2 give 2 and then 1. The
    // array needs room for both.
    out[0] = (root - b) / (2 * a);
    out[1] = (-b - root) / (2 * a);
    return 2;
}

int lineSphereParameters(const Point3d &p0, const Point3d &p1, const Point3d &centre,
                         const Point3d & /*axisDirection*/, double radius, double *out)
{
    const Point3d d = p1 - p0;
    const Point3d offset = p0 - centre;
    // The parameter is 0 at p0 and 1 at p1. From (-3,0,0) through (-1,0,0) with radius 1 about the
    // origin, the coefficients are 4, -12 and 8 and the roots 2 and 1, which are x = 1 and x = -1.
    return solveQuadratic(d.dot(d), 2 * d.dot(offset), offset.dot(offset) - radius * radius, out);
}

int lineCylinderIntersection(const Point3d &a, const Point3d &b, const Point3d &axisPoint,
                             const Point3d &axisDirection, double radius, double *out)
{
    Point3d projectedA, projectedB;
    a.projectOntoPlane(axisPoint, axisDirection, projectedA);
    b.projectOntoPlane(axisPoint, axisDirection, projectedB);
    // Projecting along the axis turns the cylinder into a circle and keeps the parameters of the
    // line, so the roots are valid for the line through a and b itself. The cylinder has no ends
    // here. A line parallel to the axis projects to a single point and gives 0.
    return lineSphereParameters(projectedA, projectedB, axisPoint, axisDirection, radius, out);
}

int rayConeIntersection(const Point3d &origin, const Point3d &through, const Point3d &apex,
                        const Point3d &axis, double cosHalfAngle, double *out)
{
    const Point3d d = through - origin;
    Point3d unitD = d;
    unitD.makeUnit();
    const double g2 = cosHalfAngle * cosHalfAngle;
    if (d.dot(axis) < 0.001 && unitD.dot(axis) < 1e-6) {
        // Across or against the axis: meet the circle of the cone at the origin's height.
        const double h = (origin - apex).dot(axis);
        if (h < 0 || g2 == 0)
            return 0;
        // The squared radius is the height squared times the squared tangent of the half angle.
        // Height 2 and a squared cosine of 0.8 give 4 * 0.2 / 0.8 = 1.
        const double radius2 = h * h * (1 - g2) / g2;
        const Point3d offset = origin - (apex + axis * h);
        return solveQuadratic(d.dot(d), 2 * d.dot(offset), offset.dot(offset) - radius2, out);
    }
    const Point3d w = origin - apex;
    const double e = w.dot(axis);
    const double f = d.dot(axis);
    double roots[2];
    // The points of the cone satisfy (w.axis)^2 = g2 * |w|^2, with w measured from the apex and
    // axis of unit length. Putting w + t * d into it gives these coefficients. The squares lose
    // the sign, so the mirrored nappe is found as well.
    const int found = solveQuadratic(f * f - g2 * d.dot(d), 2 * (e * f - g2 * w.dot(d)),
                                     e * e - g2 * w.dot(w), roots);
    // Only the nappe on the open side of the apex plane counts.
    const double apexParameter = -e / f;
    int accepted = 0;
    for (int i = 0; i < found; ++i) {
        if (roots[i] > apexParameter)
            out[accepted++] = roots[i];
    }
    return accepted;
}

bool pointInFrustum(const Point3d &p, double radiusA, double radiusB, const Point3d &a,
                    const Point3d &b)
{
    const double length = a.distance(b);
    if (!(length > 0))
        return false;
    const Point3d u = (a - b) / length;
    double radius;
    // A radius this small makes that end the tip of a cone, and the height is then measured from
    // the tip so that the radius there is exactly 0.
    if (radiusA < 1e-6) {
        const double h = (p - a).dot(u);
        if (!(h >= -length && h <= 0))
            return false;
        radius = -h * radiusB / length;
    } else {
        const double h = (p - b).dot(u);
        if (!(h >= 0 && h <= length))
            return false;
        // The radius changes evenly from b to a. With radiusA 1, radiusB 3 and length 4, a point
        // at height 1 above b has 3 - 1 * 2 / 4 = 2.5.
        radius = radiusB < 1e-6 ? h * radiusA / length : radiusB - h * (radiusB - radiusA) / length;
    }
    // The slack applies to the radius alone; the height checks above are exact.
    const double limit = radius + 0.00001;
    return pointLineSquaredDistance(b, p, u) <= limit * limit;
}
