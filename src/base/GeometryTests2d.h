#pragma once

#include "Point2D.h"
#include "Point3d.h"

#include <cmath>
#include <cstddef>

// Tests in the plane and in the projection that drops one coordinate axis.
// Each function has its own parameter windows and tolerances, and the slicing,
// cutting and octree passes decide topology with them, so they are kept exactly
// as they are. Bounds that reject are written as failed acceptances, so that a
// NaN coordinate is always rejected instead of slipping through.
//
// In projection, axis k is dropped and the coordinates (k + 1) mod 3 and
// (k + 2) mod 3 are used, in that order (Point3d::dropAxis).

// Coordinate k of p: 0 x, 1 y, anything else z.
inline double coordinate(const Point3d &p, int axis)
{
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

// The two-dimensional cross product a.x * b.y - a.y * b.x.
inline double cross2D(const Point2D &a, const Point2D &b)
{
    return a.x * b.y - a.y * b.x;
}

// --- parametric intersections ---------------------------------------------
// For A + t*d1 and C + s*d2 the lines count as parallel (false) when the
// determinant is below the function's tolerance, also when they overlap.

// Segments A-B and C-D on x and y, both parameters in (-1e-6, 1.000001); sets
// only x and y of out.
bool intersectSegmentsXY(const Point3d &a, const Point3d &b, const Point3d &c, const Point3d &d,
                         Point3d &out);
// As intersectSegmentsXY with t in (1e-6, 1.000001): a crossing at A is not one.
bool intersectSegmentsXYStrict(const Point2D &a, const Point2D &b, const Point2D &c,
                               const Point2D &d, Point2D &out);
// Line p + t*direction against segment A-B (parameter in (-1e-6, 1.000001)).
bool intersectLineSegment2D(const Point2D &p, const Point2D &direction, const Point2D &a,
                            const Point2D &b, Point2D &out);
// Ray p + t*direction with t > 1e-6 against segment A-B.
bool intersectRaySegment2D(const Point2D &p, const Point2D &direction, const Point2D &a,
                           const Point2D &b, Point2D &out);
// Two rays, t > 0 and s > 0.
bool intersectRays2D(const Point2D &p, const Point2D &d1, const Point2D &q, const Point2D &d2,
                     Point2D &out);
// Writes only the parameter t on the first line.
bool lineParameter2D(const Point2D &p, const Point2D &d1, const Point2D &q, const Point2D &d2,
                     double &t);

// Segments A-B and C-D in the projection dropping axis; determinant tolerance
// 1e-12, both parameters in (-1e-6, 1.000001). out = A + t*(B - A) in all three
// coordinates; untouched on failure.
bool crossSegmentsProjected(const Point3d &a, const Point3d &b, const Point3d &c,
                            const Point3d &d, int axis, Point3d &out);
// As crossSegmentsProjected with both parameters in (1e-6, 0.999999): crossings
// at or near an end point are not reported.
bool crossSegmentsProjectedStrict(const Point3d &a, const Point3d &b, const Point3d &c,
                                  const Point3d &d, int axis, Point3d &out);

// Result codes of intersectSegmentsProjected.
enum ProjectedCrossing {
    NoCrossing = 0,
    CrossingInside = 1, // out interpolated along P-Q
    CrossingAtP = 2,
    CrossingAtQ = 3,
    CrossingAtR = 4,
    CrossingAtS = 5,
};
// P-Q against R-S in the projection dropping axis; the end codes let a cutter
// reuse the existing end vertex. Segments meeting end to end give 0.
int intersectSegmentsProjected(const Point3d &p, const Point3d &q, const Point3d &r,
                               const Point3d &s, int axis, Point3d &out);

// True when P-Q and A-B cross or touch in the projection dropping axis. No
// tolerance: collinear segments always count. A segment of zero projected length
// counts only where its point lies on the other segment.
bool segmentsStraddleProjected(const Point3d &p, const Point3d &q, const Point3d &a,
                               const Point3d &b, int axis);

// Whether segments P1-P2 and Q1-Q2 meet, with the collinear case decided on the
// ranges along P's longer axis. A P of zero length meets Q when it lies within
// 1e-12 squared distance of it.
bool segmentsIntersect2D(const Point2D &p1, const Point2D &p2, const Point2D &q1,
                         const Point2D &q2);

// segmentsIntersect2D's first step, for walks that test one P against many Q: the side
// value of a point X against P (the cross product of P1 - P2 turned and X - P1). Where
// P1 and P2 differ and the product of Q1's and Q2's values exceeds
// SegmentsApartSideProduct, the segments do not meet.
inline double segmentSide2D(const Point2D &x, const Point2D &p1, const Point2D &p2)
{
    return (p1.x - p2.x) * (x.y - p1.y) + (p2.y - p1.y) * (x.x - p1.x);
}
constexpr double SegmentsApartSideProduct = 1e-6;

// --- points against triangles and polygons ----------------------------------

// P inside or on the counter-clockwise triangle A, B, C (1e-6 slack); false for a
// triangle of zero area.
bool pointInTriangle2DCCW(const Point2D &p, const Point2D &a, const Point2D &b, const Point2D &c);
// P inside or on triangle Q, A, B of orientation sign +1 or -1; false for a
// triangle of zero area.
bool pointInTriangle2D(const Point2D &p, const Point2D &q, const Point2D &a, const Point2D &b,
                       int orientation);
// Inside the counter-clockwise triangle, or closer than radius to an edge.
bool pointNearTriangle2D(const Point2D &p, double radius, const Point2D &a, const Point2D &b,
                         const Point2D &c);

// Crossing count in the projection that drops the normal's dominant axis; points
// on the outline are inside.
bool pointInPolygonProjected(const Point3d &p, const Point3d *const *polygon, std::size_t count,
                             const Point3d &normal);

// --- distances ----------------------------------------------------------------

inline double squaredDistance2D(const Point2D &a, const Point2D &b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Squared distance to the segment, clamped to the nearer end, with the segment's
// direction d = b − a and its squared length dd given (for many points against one
// segment); a segment of zero length counts as the point a.
inline double pointSegmentSquaredDistance2D(const Point2D &p, const Point2D &a, const Point2D &b, const Point2D &d,
                                            double dd)
{
    const Point2D pa = p - a;
    const double m = d.x * pa.x + d.y * pa.y;
    if (m < 0 || dd == 0)
        return squaredDistance2D(p, a);
    if (m > dd)
        return squaredDistance2D(p, b);
    return (dd * (pa.x * pa.x + pa.y * pa.y) - m * m) / dd;
}

inline double pointSegmentSquaredDistance2D(const Point2D &p, const Point2D &a, const Point2D &b)
{
    const Point2D d = b - a;
    return pointSegmentSquaredDistance2D(p, a, b, d, d.x * d.x + d.y * d.y);
}

// --- rectangles and squares ------------------------------------------------------

// Strictly inside the rectangle grown by 1e-6, so its border is inside.
inline bool pointInRect2D(const Point2D &p, const Point2D &corner, double width, double height)
{
    return corner.x - 1e-6 < p.x && p.x < corner.x + width + 1e-6 && corner.y - 1e-6 < p.y
           && p.y < corner.y + height + 1e-6;
}

// Rectangles that only touch do not overlap.
inline bool rectanglesOverlap2D(const Point2D &minA, const Point2D &maxA, const Point2D &minB,
                                const Point2D &maxB)
{
    return maxB.x > minA.x && maxB.y > minA.y && maxA.x > minB.x && maxA.y > minB.y;
}

// Segment A-B against the closed square (corner, side).
bool segmentTouchesSquare(const Point2D &a, const Point2D &b, const Point2D &corner, double side);
// Infinite line against the square; components below 0.00001 count as
// axis-parallel. A zero direction is no line and touches nothing.
bool lineTouchesSquare2D(const Point2D &p, const Point2D &direction, const Point2D &corner,
                         double side);

// --- crossings with axis-parallel lines ------------------------------------------

// Where A-B crosses the horizontal line at y; a horizontal segment never does.
bool segmentCrossY(const Point2D &a, const Point2D &b, double y, double &x);
// Where A-B crosses the vertical line at x; a vertical segment never does.
bool segmentCrossX(const Point2D &a, const Point2D &b, double x, double &y);
