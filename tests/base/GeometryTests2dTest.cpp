/*
 * Pins down the tolerances and border rules of the plane geometry functions, mostly with tables of
 * named cases run in a loop. Several functions look alike but accept different parameter ranges,
 * so many cases come in pairs, one just inside a limit and one just outside. Those with Projected
 * in their name take 3D points plus an axis number or a normal that decides which coordinate is
 * dropped. Where a result is handed back by reference, some tests also check that a refused call
 * leaves it alone.
 */
#include "GeometryTests2d.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Ordered comparisons with NaN are false, so a function that rejects by asking "is t too small or
// too large" would let it through. The NaN cases require refusal.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The first segment runs from a to b with parameter t, the second from c to d with parameter s;
// the case names use these letters.
struct SegmentPairCase
{
    const char *name;
    Point2D a, b, c, d;
    bool expected;
    // Looked at only when a crossing is expected, and not at all by the plain yes-or-no test
    // further down.
    Point2D out;
};

void expectPoint(const Point2D &actual, const Point2D &expected, const char *name)
{
    // This is far finer than the 1e-6 windows under test, so a crossing at t = 1.0000005 must come
    // back as it is and not pulled to the segment's end.
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << name;
}

// Lifts a plane point to a fixed height, so that one case table can feed a function taking 3D
// points.
Point3d p3(const Point2D &p)
{
    return {p.x, p.y, 7};
}

} // namespace

TEST(IntersectSegmentsXY, AcceptsBothParametersInsideTheirWindows)
{
    // The first segment is mostly the unit step along x, so the x of a crossing is t itself:
    // 1.0000005 is accepted and 1.000002 is not. The tiny pair crosses in its middle, yet its
    // determinant is only 0.0009 × 0.0009 = 8.1e-7, which counts as parallel.
    const SegmentPairCase cases[] = {
        {"crossing at t = 1", {0, 0}, {1, 0}, {1, -1}, {1, 1}, true, {1, 0}},
        {"t just above 1", {0, 0}, {1, 0}, {1.0000005, -1}, {1.0000005, 1}, true, {1.0000005, 0}},
        {"t beyond 1.000001", {0, 0}, {1, 0}, {1.000002, -1}, {1.000002, 1}, false, {}},
        {"t just below 0", {0, 0}, {1, 0}, {-0.0000005, -1}, {-0.0000005, 1}, true, {-0.0000005, 0}},
        {"t below -1e-6", {0, 0}, {1, 0}, {-0.000002, -1}, {-0.000002, 1}, false, {}},
        {"s beyond the second segment", {0, 0}, {1, 0}, {0.5, 1}, {0.5, 2}, false, {}},
        {"parallel and overlapping", {0, 0}, {1, 0}, {0.5, 0}, {2, 0}, false, {}},
        // The determinant tolerance is absolute: tiny segments count as parallel.
        {"tiny crossing segments", {0, 0}, {0.0009, 0}, {0.00045, -0.00045}, {0.00045, 0.00045}, false, {}},
        {"zero-length segment", {0.5, 0}, {0.5, 0}, {0.5, -1}, {0.5, 1}, false, {}},
        {"NaN coordinate", {0, 0}, {1, kNaN}, {0.5, -1}, {0.5, 1}, false, {}},
    };
    for (const SegmentPairCase &c : cases) {
        // Marker values: x still being 9 after a refused case shows that nothing was written.
        Point3d out(9, 9, 7);
        EXPECT_EQ(intersectSegmentsXY(p3(c.a), p3(c.b), p3(c.c), p3(c.d), out), c.expected) << c.name;
        if (c.expected) {
            expectPoint({out.x, out.y}, c.out, c.name);
            EXPECT_EQ(out.z, 7) << c.name << ": z must not be touched";
        } else {
            EXPECT_EQ(out.x, 9) << c.name << ": out must not be touched";
        }
    }
}

// Only the start of the first segment is shut out; its end and the start of the second still
// count. Along a chain of segments, a crossing exactly at a shared vertex is therefore taken at
// the end of one and not again at the start of the next.
TEST(IntersectSegmentsXYStrict, RejectsACrossingAtTheFirstStart)
{
    const SegmentPairCase cases[] = {
        {"t = 0", {0, 0}, {1, 0}, {0, -1}, {0, 1}, false, {}},
        {"t = 0.00001", {0, 0}, {1, 0}, {0.00001, -1}, {0.00001, 1}, true, {0.00001, 0}},
        {"t = 1", {0, 0}, {1, 0}, {1, -1}, {1, 1}, true, {1, 0}},
        {"s = 0 still accepted", {0, 0}, {1, 0}, {0.5, 0}, {0.5, 1}, true, {0.5, 0}},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {}},
    };
    for (const SegmentPairCase &c : cases) {
        Point2D out;
        EXPECT_EQ(intersectSegmentsXYStrict(c.a, c.b, c.c, c.d, out), c.expected) << c.name;
        if (c.expected)
            expectPoint(out, c.out, c.name);
    }
}

TEST(LineRayIntersections2D, ApplyTheirOwnParameterWindows)
{
    // In the calls below, the line and the rays are given by a point and a direction, the segments
    // by two end points.
    Point2D out;
    // Line: any t, segment window on the second figure.
    EXPECT_TRUE(intersectLineSegment2D({0, 0}, {1, 0}, {-5, -1}, {-5, 1}, out));
    expectPoint(out, {-5, 0}, "line behind its point");
    // The line would meet the segment's carrier at s = -1, before the segment begins: only the
    // line is unbounded.
    EXPECT_FALSE(intersectLineSegment2D({0, 0}, {1, 0}, {5, 0.5}, {5, 1}, out));
    EXPECT_FALSE(intersectLineSegment2D({0, 0}, {0, 0}, {5, -1}, {5, 1}, out)) << "zero direction";

    // Ray: t > 1e-6, so a segment through the origin is not hit.
    EXPECT_FALSE(intersectRaySegment2D({0, 0}, {1, 0}, {-5, -1}, {-5, 1}, out));
    // The hit lies at t = 0 here and at t = 5e-7 in the next call, both under the ray's lower
    // limit.
    EXPECT_FALSE(intersectRaySegment2D({0, 0}, {1, 0}, {0, -1}, {0, 1}, out));
    EXPECT_FALSE(intersectRaySegment2D({0, 0}, {1, 0}, {0.0000005, -1}, {0.0000005, 1}, out));
    // The direction has length 2, so the hit is at t = 2.5 while the point is still (5, 0).
    // Directions need not be unit vectors.
    EXPECT_TRUE(intersectRaySegment2D({0, 0}, {2, 0}, {5, -1}, {5, 1}, out));
    expectPoint(out, {5, 0}, "ray ahead");

    // Two rays: both parameters strictly positive.
    EXPECT_TRUE(intersectRays2D({0, 0}, {1, 0}, {5, -5}, {0, 1}, out));
    expectPoint(out, {5, 0}, "rays meet");
    // The second ray starts at y = -5 and points further down; it would need s = -5 to reach the
    // first.
    EXPECT_FALSE(intersectRays2D({0, 0}, {1, 0}, {5, -5}, {0, -1}, out));
    EXPECT_FALSE(intersectRays2D({0, 0}, {1, 0}, {5, 0}, {0, 1}, out)) << "meets at s = 0";
    EXPECT_FALSE(intersectRays2D({0, 0}, {1, 0}, {0, 1}, {2, 0}, out)) << "parallel";
}

// The parameter counts in lengths of the direction given and may be negative: the second line
// stands at x = -3 and the step is 2, so t = -3 / 2 = -1.5. Parallel lines return false and leave
// t as it was.
TEST(LineParameter2D, WritesOnlyTheFirstLinesParameter)
{
    double t = 42;
    EXPECT_TRUE(lineParameter2D({0, 0}, {2, 0}, {-3, -1}, {0, 1}, t));
    EXPECT_DOUBLE_EQ(t, -1.5);
    t = 42;
    EXPECT_FALSE(lineParameter2D({0, 0}, {1, 1}, {0, 1}, {2, 2}, t));
    EXPECT_EQ(t, 42);
}

TEST(CrossSegmentsProjected, InterpolatesTheDroppedCoordinate)
{
    Point3d out;
    // The 2 before out names the dropped axis, here z. The segments cross at t = 0.5 in x and y,
    // and z is taken along the first one: 0.5 × 2 = 1, although the second lies at z = 0.
    ASSERT_TRUE(crossSegmentsProjected({0, 0, 0}, {1, 0, 2}, {0.5, -1, 0}, {0.5, 1, 0}, 2, out));
    EXPECT_NEAR(out.x, 0.5, 1e-12);
    EXPECT_NEAR(out.z, 1, 1e-12);
    // Axis 0 is dropped: y and z are the plane coordinates, x follows along A-B.
    ASSERT_TRUE(crossSegmentsProjected({5, 0, 0}, {7, 1, 0}, {0, 0.5, -1}, {0, 0.5, 1}, 0, out));
    // Halfway along A-B, x is 5 + 0.5 × 2 = 6. The other segment's x of 0 plays no part.
    EXPECT_NEAR(out.x, 6, 1e-12);
    EXPECT_NEAR(out.y, 0.5, 1e-12);
    // The same pair seen along y does not cross.
    const Point3d before = out;
    // With y dropped, the second segment lies at x = 0 and the first starts at x = 5, so t would
    // be -2.5.
    EXPECT_FALSE(crossSegmentsProjected({5, 0, 0}, {7, 1, 0}, {0, 0.5, -1}, {0, 0.5, 1}, 1, out));
    EXPECT_EQ(out.x, before.x) << "out is left unchanged on failure";
}

TEST(CrossSegmentsProjected, StrictFormRejectsCrossingsAtEnds)
{
    // The first segment is again the unit step along x, so the x in each row is t. The row at
    // 0.9999995 shows that the strict form keeps a margin at the ends and does not merely exclude
    // t = 1.
    struct Case
    {
        const char *name;
        Point3d c, d;
        bool loose, strict;
    } cases[] = {
        {"at the first end t = 1", {1, -1, 0}, {1, 1, 0}, true, false},
        {"at the second's start s = 0", {0.5, 0, 0}, {0.5, 1, 0}, true, false},
        {"inside both", {0.5, -1, 0}, {0.5, 1, 0}, true, true},
        {"t = 0.9999995", {0.9999995, -1, 0}, {0.9999995, 1, 0}, true, false},
        {"parallel overlapping", {0.5, 0, 0}, {2, 0, 0}, false, false},
    };
    for (const Case &c : cases) {
        Point3d out;
        EXPECT_EQ(crossSegmentsProjected({0, 0, 0}, {1, 0, 0}, c.c, c.d, 2, out), c.loose) << c.name;
        EXPECT_EQ(crossSegmentsProjectedStrict({0, 0, 0}, {1, 0, 0}, c.c, c.d, 2, out), c.strict)
            << c.name;
    }
}

TEST(IntersectSegmentsProjected, ReportsWhichEndWasHit)
{
    // P-Q climbs from z = 0 to z = 2 while the other segments stay at z = 0, so the z of the
    // result tells which segment it was taken from.
    const Point3d p(0, 0, 0), q(1, 0, 2);
    struct Case
    {
        const char *name;
        Point3d r, s;
        // At an end, that end's own point is returned: hitting R gives z = 0, though P-Q is at z =
        // 1 there. Only a crossing inside both is interpolated, 0.25 × 2 = 0.5. Two ends meeting
        // each other count as no crossing.
        int code;
        Point3d out;
    } cases[] = {
        {"at Q", {1, -1, 0}, {1, 1, 0}, CrossingAtQ, q},
        {"at R", {0.5, 0, 0}, {0.5, 1, 0}, CrossingAtR, {0.5, 0, 0}},
        {"at P", {0, -1, 0}, {0, 1, 0}, CrossingAtP, p},
        {"at S", {0.5, -1, 0}, {0.5, 0, 0}, CrossingAtS, {0.5, 0, 0}},
        {"inside, z along P-Q", {0.25, -1, 0}, {0.25, 1, 0}, CrossingInside, {0.25, 0, 0.5}},
        {"end to end", {1, 0, 0}, {2, 1, 0}, NoCrossing, {}},
        {"outside the window", {1.00001, -1, 0}, {1.00001, 1, 0}, NoCrossing, {}},
        {"parallel", {0, 1, 0}, {1, 1, 0}, NoCrossing, {}},
        {"NaN", {kNaN, -1, 0}, {0.5, 1, 0}, NoCrossing, {}},
    };
    for (const Case &c : cases) {
        Point3d out(9, 9, 9);
        EXPECT_EQ(intersectSegmentsProjected(p, q, c.r, c.s, 2, out), c.code) << c.name;
        // The point is checked only after a crossing; callers have to go by the code before they
        // use it.
        if (c.code != NoCrossing) {
            EXPECT_NEAR(out.x, c.out.x, 1e-12) << c.name;
            EXPECT_NEAR(out.y, c.out.y, 1e-12) << c.name;
            EXPECT_NEAR(out.z, c.out.z, 1e-12) << c.name;
        }
    }
}

// Looser than a true intersection test. It fails when both ends of one segment lie strictly on the
// same side of the other's line, so two collinear segments pass even when they are disjoint. A
// segment that projects to a single point is held to more: it has to lie on the other segment
// itself, not just on its line.
TEST(SegmentsStraddleProjected, CountsCrossingTouchingAndCollinear)
{
    struct Case
    {
        const char *name;
        Point3d p, q, a, b;
        bool expected;
    } cases[] = {
        {"crossing", {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, true},
        {"touching at an end", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, true},
        {"T-touch", {0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, {0.5, 1, 0}, true},
        {"collinear and disjoint", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, true},
        {"apart", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 2, 0}, false},
        {"lines cross outside", {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, false},
        {"apart in z is no matter", {0, 0, 5}, {1, 1, -5}, {0, 1, 0}, {1, 0, 0}, true},
        {"point on the segment", {0.5, 0, 0}, {0.5, 0, 3}, {0, 0, 0}, {1, 0, 0}, true},
        {"point on the line, beyond", {5, 0, 0}, {5, 0, 0}, {0, 0, 0}, {1, 0, 0}, false},
        {"two distinct points", {5, 5, 0}, {5, 5, 0}, {0, 0, 0}, {0, 0, 0}, false},
        {"two equal points", {1, 2, 0}, {1, 2, 9}, {1, 2, 0}, {1, 2, 0}, true},
        {"NaN", {kNaN, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(segmentsStraddleProjected(c.p, c.q, c.a, c.b, 2), c.expected) << c.name;
    // Dropping x instead: the crossing pair above lies on lines in the y-z plane.
    EXPECT_TRUE(segmentsStraddleProjected({0, 0, 0}, {0, 1, 1}, {0, 0, 1}, {0, 1, 0}, 0));
    // The second segment lies along y + z = 5, and both ends of the first are below that, with
    // sums 0 and 2.
    EXPECT_FALSE(segmentsStraddleProjected({0, 0, 0}, {0, 1, 1}, {0, 2, 3}, {0, 3, 2}, 0));
}

// Collinear pairs are settled by their ranges here, so 0 to 1 against 2 to 3 is false where the
// straddle test says true. Vertical pairs have no extent in x and are compared on y. Being level
// is not enough: (1, 5) falls within the x range 0 to 2 but is off the line.
TEST(SegmentsIntersect2D, DecidesCrossingAndCollinearRanges)
{
    const SegmentPairCase cases[] = {
        {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {}},
        {"Q on one side", {0, 0}, {2, 0}, {0, 1}, {2, 3}, false, {}},
        {"Q straddles the line, P does not reach", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, {}},
        {"end touches P's line inside", {0, 0}, {2, 0}, {1, 0}, {1, 2}, true, {}},
        {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true, {}},
        {"collinear, P below Q", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false, {}},
        {"collinear, P above Q", {4, 0}, {5, 0}, {2, 0}, {3, 0}, false, {}},
        {"collinear touching ends", {0, 0}, {1, 0}, {1, 0}, {3, 0}, true, {}},
        {"vertical: ranges on y", {0, 0}, {0, 1}, {0, 2}, {0, 3}, false, {}},
        {"vertical overlapping", {0, 0}, {0, 1}, {0, 0.5}, {0, 3}, true, {}},
        {"point P on Q", {1, 0}, {1, 0}, {0, 0}, {2, 0}, true, {}},
        {"point P off Q, level with its range", {1, 5}, {1, 5}, {0, 0}, {2, 0}, false, {}},
        {"NaN", {0, 0}, {2, kNaN}, {0, 2}, {2, 0}, false, {}},
    };
    for (const SegmentPairCase &c : cases)
        EXPECT_EQ(segmentsIntersect2D(c.a, c.b, c.c, c.d), c.expected) << c.name;
}

TEST(PointInTriangle2DCCW, IncludesTheBorderWithinTolerance)
{
    // The legs have length 1, so an offset below the x axis is also the cross product with that
    // edge. This puts the tolerance between 1e-7 and 2e-6.
    const Point2D a(0, 0), b(1, 0), c(0, 1);
    struct Case
    {
        const char *name;
        Point2D p;
        bool expected;
    } cases[] = {
        {"vertex", {0, 0}, true},
        {"inside", {0.25, 0.25}, true},
        {"on the hypotenuse", {0.5, 0.5}, true},
        {"1e-7 outside an edge", {0.5, -1e-7}, true},
        {"2e-6 outside an edge", {0.5, -2e-6}, false},
        {"outside", {1, 1}, false},
        {"NaN", {kNaN, 0.2}, false},
    };
    for (const Case &t : cases)
        EXPECT_EQ(pointInTriangle2DCCW(t.p, a, b, c), t.expected) << t.name;
    // The point is inside, yet with the corners in the other order it lies on the wrong side of
    // the edges. Callers must pass the corners counter-clockwise.
    EXPECT_FALSE(pointInTriangle2DCCW({0.25, 0.25}, a, c, b)) << "clockwise triangle";
    // Here every cross product is 0, which a side test with tolerance would accept. A triangle
    // without area has to be turned away on its own account.
    EXPECT_FALSE(pointInTriangle2DCCW({5, 0}, a, b, {2, 0})) << "no area, point on its line";
    EXPECT_FALSE(pointInTriangle2DCCW({0, 0}, a, a, a)) << "a single point";
}

TEST(PointInTriangle2D, FollowsTheOrientationSign)
{
    const Point2D q(0, 0), a(1, 0), b(0, 1); // counter-clockwise
    struct Case
    {
        const char *name;
        Point2D p;
        // Has to match the turn of Q, A, B: 1 for counter-clockwise and -1 for clockwise. Points
        // on an edge obey it too, so a wrong sign rejects them as well.
        int sigma;
        bool expected;
    } cases[] = {
        {"inside, right sign", {0.25, 0.25}, 1, true},
        {"inside, wrong sign", {0.25, 0.25}, -1, false},
        {"outside", {1, 1}, 1, false},
        {"on edge Q-A", {0.5, 0}, 1, true},
        {"on edge A-B", {0.5, 0.5}, 1, true},
        {"on edge B-Q", {0, 0.5}, 1, true},
        {"on edge B-Q, wrong sign", {0, 0.5}, -1, false},
        {"on Q-A's line past A within 1e-6", {1.0000005, 0}, 1, true},
        {"on Q-A's line past A", {2, 0}, 1, false},
        {"on Q-A's line behind Q", {-0.5, 0}, 1, false},
        {"NaN", {kNaN, 0.25}, 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pointInTriangle2D(c.p, q, a, b, c.sigma), c.expected) << c.name;
    // Swapping a and b turns the triangle round, and the sign has to change with it.
    EXPECT_TRUE(pointInTriangle2D({0.25, 0.25}, q, b, a, -1)) << "clockwise triangle, sign -1";
    EXPECT_FALSE(pointInTriangle2D({5, 0}, q, q, q, 1)) << "no area";
}

TEST(PointNearTriangle2D, AddsARadiusAroundTheEdges)
{
    const Point2D a(0, 0), b(1, 0), c(0, 1);
    EXPECT_TRUE(pointNearTriangle2D({0.2, 0.2}, 0.01, a, b, c));
    // Outside the triangle but 0.05 from edge a-b, which is within the radius of 0.1.
    EXPECT_TRUE(pointNearTriangle2D({0.5, -0.05}, 0.1, a, b, c));
    EXPECT_FALSE(pointNearTriangle2D({0.5, -0.2}, 0.1, a, b, c)) << "beyond the radius";
    // All corners coincide, so the triangle acts as a single point 0.05 away. A triangle without
    // area is still usable here, unlike in the two tests above.
    EXPECT_TRUE(pointNearTriangle2D({2.05, 0}, 0.1, {2, 0}, {2, 0}, {2, 0})) << "degenerate";
}

TEST(PointInPolygonProjected, CountsCrossingsInTheDominantPlane)
{
    const Point3d square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The outline is passed as pointers to its points and a count, in order and without repeating
    // the first point at the end.
    const Point3d *squarePtrs[] = {&square[0], &square[1], &square[2], &square[3]};
    const Point3d up(0, 0, 1);
    // The normal's largest component is z, so z is dropped and the height of 3 makes no
    // difference.
    EXPECT_TRUE(pointInPolygonProjected({0.5, 0.5, 3}, squarePtrs, 4, up));
    EXPECT_FALSE(pointInPolygonProjected({2, 0.5, 0}, squarePtrs, 4, up));
    EXPECT_TRUE(pointInPolygonProjected({0.5, 0, 0}, squarePtrs, 4, up)) << "on an edge";
    EXPECT_TRUE(pointInPolygonProjected({1, 0.5, 0}, squarePtrs, 4, up)) << "on a vertical edge";
    EXPECT_FALSE(pointInPolygonProjected({0.5, 0.5, 0}, squarePtrs, 0, up)) << "empty polygon";
    EXPECT_FALSE(pointInPolygonProjected({kNaN, 0.5, 0}, squarePtrs, 4, up));

    // Level with vertices where the outline turns back: never counted twice.
    const Point3d notch[] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {2, 1, 0}, {0, 3, 0}};
    const Point3d *notchPtrs[] = {&notch[0], &notch[1], &notch[2], &notch[3], &notch[4]};
    // The scan at y = 1 runs through the notch vertex (2, 1), where the outline comes down and
    // goes up again. Counting that vertex once would flip the answer on one side of it.
    EXPECT_TRUE(pointInPolygonProjected({1, 1, 0}, notchPtrs, 5, up));
    EXPECT_TRUE(pointInPolygonProjected({3, 1, 0}, notchPtrs, 5, up));
    EXPECT_FALSE(pointInPolygonProjected({5, 1, 0}, notchPtrs, 5, up));
    const Point3d peak[] = {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}};
    const Point3d *peakPtrs[] = {&peak[0], &peak[1], &peak[2]};
    // Level with the tip at (1, 1): a single touch there must not pass for a crossing.
    EXPECT_FALSE(pointInPolygonProjected({0, 1, 0}, peakPtrs, 3, up));

    // A square in the y-z plane, seen along x (x also wins a tie with y).
    const Point3d wall[] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    const Point3d *wallPtrs[] = {&wall[0], &wall[1], &wall[2], &wall[3]};
    EXPECT_TRUE(pointInPolygonProjected({7, 0.5, 0.5}, wallPtrs, 4, {1, 0, 0}));
    // With x and y equal in the normal, x is the one dropped. If it were y, the point's x = 7
    // would put it far outside the wall at x = 0.
    EXPECT_TRUE(pointInPolygonProjected({7, 0.5, 0.5}, wallPtrs, 4, {1, 1, 0}));
    EXPECT_FALSE(pointInPolygonProjected({7, 0.5, 1.5}, wallPtrs, 4, {1, 0, 0}));
}

TEST(Distances2D, ClampToTheSegmentEnds)
{
    EXPECT_DOUBLE_EQ(squaredDistance2D({1, 2}, {4, 6}), 25);
    EXPECT_DOUBLE_EQ(pointSegmentSquaredDistance2D({0.5, 2}, {0, 0}, {1, 0}), 4);
    // The nearest point is the end (0, 0), giving 9 + 16 = 25; the distance to the unbounded line
    // would give 16.
    EXPECT_DOUBLE_EQ(pointSegmentSquaredDistance2D({-3, 4}, {0, 0}, {1, 0}), 25);
    EXPECT_DOUBLE_EQ(pointSegmentSquaredDistance2D({4, 4}, {0, 0}, {1, 0}), 25);
    // The length used as divisor would be 0 here, so the distance is taken to the point itself.
    EXPECT_DOUBLE_EQ(pointSegmentSquaredDistance2D({3, 4}, {0, 0}, {0, 0}), 25) << "zero length";
}

TEST(Rectangles2D, BorderRulesDiffer)
{
    EXPECT_TRUE(pointInRect2D({1, 0.5}, {0, 0}, 1, 1)) << "on the border";
    // The border is widened slightly: 5e-7 outside still counts, 2e-6 does not.
    EXPECT_TRUE(pointInRect2D({-0.0000005, 0.5}, {0, 0}, 1, 1));
    EXPECT_FALSE(pointInRect2D({-0.000002, 0.5}, {0, 0}, 1, 1));
    EXPECT_FALSE(pointInRect2D({0.5, kNaN}, {0, 0}, 1, 1));

    // Overlap needs a shared area, so rectangles that only touch are apart, whereas a point on the
    // border counts as inside.
    EXPECT_FALSE(rectanglesOverlap2D({0, 0}, {1, 1}, {1, 1}, {2, 2})) << "touching";
    EXPECT_FALSE(rectanglesOverlap2D({0, 0}, {1, 1}, {1, 0}, {2, 1})) << "sharing an edge";
    EXPECT_TRUE(rectanglesOverlap2D({0, 0}, {1, 1}, {0.5, 0.5}, {2, 2}));
    EXPECT_FALSE(rectanglesOverlap2D({0, 0}, {1, 1}, {kNaN, 0.5}, {2, 2}));
}

// Needs both a meeting of bounding boxes and a line that reaches the square. From (-0.5, 0.8) to
// (0.2, 1.5) the boxes meet, but the line y = x + 1.3 passes above the corner (0, 1). Touching
// counts, in keeping with the cell tree's tests, which expect a segment on a dividing line in both
// neighbouring cells.
TEST(SegmentTouchesSquare, TestsTheFarthestCorners)
{
    struct Case
    {
        const char *name;
        Point2D a, b;
        bool expected;
    } cases[] = {
        {"diagonal through", {-1, -1}, {2, 2}, true},
        {"inside", {0.2, 0.2}, {0.4, 0.3}, true},
        {"box misses", {-1, 1.5}, {0.5, 3}, false},
        {"box meets, line passes the corner", {-0.5, 0.8}, {0.2, 1.5}, false},
        {"line touches the corner", {-0.5, 0.5}, {0.5, 1.5}, true},
        {"falling line crosses", {-0.5, 1.2}, {1.2, -0.5}, true},
        {"a point inside", {0.5, 0.5}, {0.5, 0.5}, true},
        {"NaN", {kNaN, 0.5}, {0.5, 0.5}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(segmentTouchesSquare(c.a, c.b, {0, 0}, 1), c.expected) << c.name;
}

TEST(LineTouchesSquare2D, HandlesAxisParallelAndSlantedLines)
{
    struct Case
    {
        const char *name;
        // A point on the line and its direction. The line has no ends, so the point may lie far
        // away, as at y = 9.
        Point2D p, d;
        bool expected;
    } cases[] = {
        {"vertical inside", {0.5, 9}, {0, 1}, true},
        {"vertical on the border", {1, 9}, {0.000005, 1}, true},
        {"vertical outside", {1.1, 9}, {0, 1}, false},
        {"horizontal inside", {9, 0}, {1, 0}, true},
        {"horizontal outside", {9, -0.1}, {1, 0}, false},
        {"diagonal through the centre", {0, 0}, {1, 1}, true},
        {"slanted through a corner", {-0.5, 0.5}, {1, 1}, true},
        {"slanted missing", {-0.6, 0.5}, {1, 1}, false},
        {"steep crossing", {0.5, -0.6}, {1, 2}, true},
        {"steep missing", {1.2, -0.6}, {1, 2}, false},
        {"zero direction", {0.5, 9}, {0, 0}, false},
    };
    // The corner case is exact: through (-0.5, 0.5) with slope 1 the line is y = x + 1 and meets
    // the square only at (0, 1). Starting at -0.6 it becomes y = x + 1.1 and misses.
    for (const Case &c : cases)
        EXPECT_EQ(lineTouchesSquare2D(c.p, c.d, {0, 0}, 1), c.expected) << c.name;
}

TEST(SegmentCrossAxisLines, FindTheCrossingOrNone)
{
    double x = 42;
    // A horizontal segment has no single x at its own height, so the answer is no crossing, even
    // though the two coincide.
    EXPECT_FALSE(segmentCrossY({0, 1}, {5, 1}, 1, x)) << "horizontal segment at its own height";
    EXPECT_TRUE(segmentCrossY({0, 0}, {2, 4}, 1, x));
    // Height 1 is a quarter of the way from 0 to 4, so x = 0.25 × 2 = 0.5.
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_TRUE(segmentCrossY({3, 0}, {3, 4}, 2, x)) << "vertical segment";
    EXPECT_EQ(x, 3);
    EXPECT_TRUE(segmentCrossY({0, 0}, {2, 4}, 4.0000005, x)) << "within 1e-6 past the end";
    // The tolerance applies to the coordinate and not to the parameter: 4.000002 is only t =
    // 1.0000005 along this segment, which a window of 1e-6 on t would let through.
    EXPECT_FALSE(segmentCrossY({0, 0}, {2, 4}, 4.000002, x));
    // Set afresh, as the calls above have written x; both refused calls below have to leave the 42
    // in place.
    x = 42;
    EXPECT_FALSE(segmentCrossY({kNaN, 0}, {2, 4}, 1, x));
    EXPECT_FALSE(segmentCrossY({0, 0}, {2, 4}, kNaN, x));
    EXPECT_EQ(x, 42);

    // Mirrors the checks above with the axes exchanged: the place is given in x and the height
    // comes back.
    double y = 42;
    EXPECT_FALSE(segmentCrossX({1, 0}, {1, 5}, 1, y)) << "vertical segment at its own place";
    EXPECT_TRUE(segmentCrossX({0, 0}, {4, 2}, 1, y));
    EXPECT_DOUBLE_EQ(y, 0.5);
    EXPECT_TRUE(segmentCrossX({0, 3}, {4, 3}, 2, y));
    EXPECT_EQ(y, 3);
    EXPECT_FALSE(segmentCrossX({0, 0}, {4, 2}, -0.000002, y));
}
