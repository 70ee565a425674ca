#pragma once

#include "Point3d.h"

#include <cstddef>

// Tests and intersections in space shared by the mesh passes, the octrees, the
// cutters and picking. Each function keeps its own tolerances and boundary
// rules, which the callers rely on. A cube is given by its minimum corner and
// edge length, a box by its minimum and maximum corners. Degenerate input (zero
// directions, zero-length segments, faces without area, NaN coordinates) gets
// the function's "no intersection" answer rather than a division by zero.

// --- planes and lines ------------------------------------------------------------

// The segment start-end meets the plane (point, normal) strictly between its
// ends: 1 with out, else 0.
int intersectSegmentPlane(const Point3d &start, const Point3d &end, const Point3d &planePoint,
                          const Point3d &normal, Point3d &out);
// The ray meets the plane at t > 0: 1 with out, else 0.
int intersectRayPlane(const Point3d &origin, const Point3d &direction, const Point3d &planePoint,
                      const Point3d &normal, Point3d &out);
// The line meets the plane anywhere: 1 with out; 0 for a line parallel to the plane
// or NaN input, with out set to NaN on every axis, so that a caller reading the point
// alone also sees that there is none.
int intersectLinePlane(const Point3d &point, const Point3d &direction, const Point3d &planePoint,
                       const Point3d &normal, Point3d &out);

// Point of the line (a, d1) closest to the line (c, d2); false with out = a when
// the lines are parallel (|d1 x d2|^2 < 1e-6).
bool closestPointOnLineToLine(const Point3d &a, const Point3d &d1, const Point3d &c,
                              const Point3d &d2, Point3d &out);

// Squared distance between the segment a-b and the infinite line (c, d). A zero
// direction makes the line the point c.
double segmentLineSquaredDistance(const Point3d &a, const Point3d &b, const Point3d &c,
                                  const Point3d &d);

// --- points against segments ------------------------------------------------------

// Result codes of locatePointOnSegment and locatePointOnSegmentLoose.
enum SegmentLocation { OffSegment = 0, AtSegmentStart = 1, AtSegmentEnd = 2, InsideSegment = 3 };

// Where p lies on a-b (1e-6 across, ends within 1e-6 in the parameter); a
// zero-length segment holds no point.
int locatePointOnSegment(const Point3d &a, const Point3d &b, const Point3d &p);
// As locatePointOnSegment with 0.00001 across and 0.0001 at the ends; writes the
// parameter to t when given and the point is not off the segment's range.
int locatePointOnSegmentLoose(const Point3d &a, const Point3d &b, const Point3d &p,
                              double *t = nullptr);

// Squared distance from p to the line a-b when its foot falls strictly inside the
// segment, else positive infinity (also for a segment shorter than 1e-5).
double pointSegmentSquaredDistanceInside(const Point3d &p, const Point3d &a, const Point3d &b);

// --- points and segments against triangles and faces -----------------------------

// Unsigned area shares of a, b and c at p; (0, 0, 1) when p is outside the
// triangle or far from its plane (shares summing to more than 1.1), or when the
// triangle has no area.
void barycentricWeights(Point3d &out, const Point3d &p, const Point3d &a, const Point3d &b,
                        const Point3d &c);
// The point of triangle a, b, c closest to p; for a triangle without area, the
// closest point of its edges.
void closestPointOnTriangle(Point3d &out, const Point3d &p, const Point3d &a, const Point3d &b,
                            const Point3d &c);

// p projected onto the plane of the convex polygon (corners counter-clockwise
// about normal) lies inside or on it (1e-6 slack). False with no corner or a zero
// normal.
bool pointProjectsIntoPolygon(const Point3d &p, const Point3d *corners, std::size_t count,
                              const Point3d &normal);
// Segment a-b against the four-cornered face: an end projects into it, or it
// straddles an edge in the plane that drops the normal's dominant axis.
bool segmentOverlapsFace(const Point3d *corners, const Point3d &a, const Point3d &b);
// Writes to edges the end-corner index (0 for c3-c0, 1 for c0-c1, ...) of each
// face edge a-b straddles, in edge order, and returns their count (at most 4).
int findCrossingEdges(const Point3d *corners, const Point3d &a, const Point3d &b, int *edges);

// --- cubes and boxes ------------------------------------------------------------------

// The vertex position v against the cube: -1 outside the cube grown by 1e-6, 1 at
// its minimum corner (within 1e-6 below to 1e-6 above, exclusive), else 0.
// StlVertex::compareToBox forwards here with the vertex position.
int compareToBox(const Point3d &v, const Point3d &cubeMin, double edge);

bool lineIntersectsCube(const Point3d &a, const Point3d &direction, const Point3d &cubeMin,
                        double edge);
// As lineIntersectsCube, but false when the cube lies behind the origin.
bool rayIntersectsCube(const Point3d &a, const Point3d &direction, const Point3d &cubeMin,
                       double edge);
bool segmentTouchesCube(const Point3d &a, const Point3d &b, const Point3d &cubeMin, double edge);
// Some two corners in visiting order lie on opposite sides (or both nearly on).
bool cubeStraddlesPlane(const Point3d &planePoint, const Point3d &normal, const Point3d &cubeMin,
                        double edge);

// Strict, with 0.001 of slack on every side.
inline bool boxInsideBox(const Point3d &innerMin, const Point3d &innerMax, const Point3d &outerMin,
                         const Point3d &outerMax)
{
    return outerMin.x - 0.001 < innerMin.x && outerMax.x + 0.001 > innerMax.x
           && outerMin.y - 0.001 < innerMin.y && outerMax.y + 0.001 > innerMax.y
           && outerMin.z - 0.001 < innerMin.z && outerMax.z + 0.001 > innerMax.z;
}

// Boxes that touch overlap.
inline bool boxesOverlap(const Point3d &minA, const Point3d &maxA, const Point3d &minB,
                         const Point3d &maxB)
{
    return maxB.x >= minA.x && maxA.x >= minB.x && maxB.y >= minA.y && maxA.y >= minB.y
           && maxB.z >= minA.z && maxA.z >= minB.z;
}

// Crossings of the whole line with the box faces (x, then y, then z faces, low
// before high), at most two; crossings through edges or corners are not found.
int lineBoxIntersections(const Point3d &origin, const Point3d &direction, const Point3d &boxMin,
                         const Point3d &boxMax, Point3d *out);
// The eight corners: the bottom face counter-clockwise seen from above, then the
// top face in the same order. Always true.
bool boxCornersFromDiagonal(const Point3d &boxMin, const Point3d &boxMax, Point3d *out);

// 1 when the cube lies within the four-cornered face seen along the normal, 0
// when they overlap partly or touch, -1 when apart (also for a zero normal).
int faceCubeRelation(const Point3d *face, const Point3d &normal, const Point3d &cubeMin,
                     double edge);

// --- spheres, cylinders and cones ----------------------------------------------------

// Real roots of a*t^2 + b*t + c = 0 into out, the larger first when a > 0;
// coefficients that are not finite have none.
int solveQuadratic(double a, double b, double c, double *out);
// Parameters t where p0 + t*(p1 - p0) lies at radius from the centre.
int lineSphereParameters(const Point3d &p0, const Point3d &p1, const Point3d &centre,
                         const Point3d &axisDirection, double radius, double *out);
// Parameters along a-b where the line meets the cylinder (axis point, direction).
int lineCylinderIntersection(const Point3d &a, const Point3d &b, const Point3d &axisPoint,
                             const Point3d &axisDirection, double radius, double *out);
// Parameters along origin + t*(through - origin) where the ray meets the cone
// (apex, unit axis, cosine of the half-angle), on the apex's open side.
int rayConeIntersection(const Point3d &origin, const Point3d &through, const Point3d &apex,
                        const Point3d &axis, double cosHalfAngle, double *out);
// p inside the solid truncated cone from b (radiusB) to a (radiusA), with
// 0.00001 of slack on the radius; a radius below 1e-6 makes an apex. False when
// a and b coincide.
bool pointInFrustum(const Point3d &p, double radiusA, double radiusB, const Point3d &a,
                    const Point3d &b);
