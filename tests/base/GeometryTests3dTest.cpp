/*
 * Pins down the exact answers of 3D geometry routines on planes, lines, segments, triangles,
 * polygons, cubes, boxes and curved solids. Most tests walk a table of named rows, call one
 * routine per row and compare its return code or output with a value that can be worked out by
 * hand. Many inputs sit just inside or just outside a tolerance, so changing a threshold or
 * turning < into <= in a routine shows up as a named row failing. Degenerate input such as zero
 * length, zero normal or NaN has a fixed answer too. The tests share only constants and one
 * comparison helper, so they can run in any order.
 */
#include "GeometryTests3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Ordered comparisons with NaN are false, so a test written as "reject if too far" lets NaN
// through while "accept if near enough" stops it. The NaN rows below hold the routines to the
// rejecting answer.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The tolerance is absolute and applied to each coordinate on its own. The name goes into the
// failure message because the loops call this from one line for many rows. A NaN coordinate in the
// actual point fails the check too.
void expectNear(const Point3d &actual, const Point3d &expected, const char *name,
                double tolerance = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << name;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << name;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << name;
}

// Serves in several roles: point on the plane, low corner of the cube, centre of the sphere, point
// on the cylinder axis and apex of the cone.
const Point3d kOrigin(0, 0, 0);
const Point3d kUp(0, 0, 1);

// The unit square at z = 0, counter-clockwise seen from +z.
const Point3d kUnitSquare[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

} // namespace

TEST(PlaneIntersections, AcceptOnlyTheirParameterRange)
{
    struct Case
    {
        // Each segment runs from p to e against the plane z = 0, and the last field is the
        // expected return value. An end that merely touches the plane does not count as a
        // crossing, so both ends are excluded from the range.
        const char *name;
        Point3d p, e;
        int segment;
    } segments[] = {
        {"crossing", {0, 0, -1}, {0, 0, 1}, 1},
        {"starting on the plane", {0, 0, 0}, {0, 0, 1}, 0},
        {"ending on the plane", {0, 0, -1}, {0, 0, 0}, 0},
        {"stopping short", {0, 0, -2}, {0, 0, -1}, 0},
        {"lying in the plane", {-1, 0, 0}, {1, 0, 0}, 0},
        {"zero length", {0, 0, 0}, {0, 0, 0}, 0},
        {"NaN", {0, 0, kNaN}, {0, 0, 1}, 0},
    };
    for (const Case &c : segments) {
        // The 9s are a marker no row can produce: if x is still 9 after a 0 answer, the routine
        // left the output alone.
        Point3d out(9, 9, 9);
        EXPECT_EQ(intersectSegmentPlane(c.p, c.e, kOrigin, kUp, out), c.segment) << c.name;
        if (c.segment) {
            expectNear(out, kOrigin, c.name);
        } else {
            EXPECT_EQ(out.x, 9) << c.name;
        }
    }
    Point3d out;
    EXPECT_EQ(intersectSegmentPlane({0, 0, -1}, {0, 0, 1}, kOrigin, {0, 0, 0}, out), 0) << "zero normal";

    // The second argument is a direction here, not an end point. From z = 1 going up, the plane
    // would be met at t = -1, which a ray rejects; t = 0 is rejected as well.
    EXPECT_EQ(intersectRayPlane({0, 0, 1}, {0, 0, 1}, kOrigin, kUp, out), 0) << "pointing away";
    EXPECT_EQ(intersectRayPlane({0, 0, 0}, {0, 0, 1}, kOrigin, kUp, out), 0) << "t = 0";
    // From z = 2 with direction -1 the plane is met at t = 2, so a ray has no upper limit at 1 as
    // a segment has.
    EXPECT_EQ(intersectRayPlane({1, 0, 2}, {0, 0, -1}, kOrigin, kUp, out), 1);
    expectNear(out, {1, 0, 0}, "ray down");
    EXPECT_EQ(intersectRayPlane({1, 0, 2}, {1, 0, 0}, kOrigin, kUp, out), 0) << "parallel";

    // A line takes any sign of t: z = 3 with direction +1 meets the plane at t = -3, which the ray
    // version would refuse.
    EXPECT_EQ(intersectLinePlane({1, 2, 3}, {0, 0, 1}, kOrigin, kUp, out), 1) << "behind the point";
    expectNear(out, {1, 2, 0}, "line");
    // No crossing answers 0 and also a point that is not finite, for the callers that
    // read the point as the answer.
    const auto expectNoPoint = [](const Point3d &p, const char *name) {
        // The "or" makes this strict: one finite coordinate is enough to fail, so all three must
        // be NaN or infinite.
        EXPECT_FALSE(std::isfinite(p.x) || std::isfinite(p.y) || std::isfinite(p.z)) << name;
    };
    // Refilled before each call, so a non-finite point left by the previous call cannot pass for
    // one written by this call. Unlike the segment version, this routine does write its output
    // when it answers 0.
    out = Point3d(9, 9, 9);
    EXPECT_EQ(intersectLinePlane({1, 2, 3}, {1, 0, 0}, kOrigin, kUp, out), 0) << "parallel";
    expectNoPoint(out, "parallel");
    out = Point3d(9, 9, 9);
    EXPECT_EQ(intersectLinePlane({1, 2, 0}, {1, 0, 0}, kOrigin, kUp, out), 0) << "in the plane";
    expectNoPoint(out, "in the plane");
    out = Point3d(9, 9, 9);
    EXPECT_EQ(intersectLinePlane({1, 2, kNaN}, {0, 0, 1}, kOrigin, kUp, out), 0) << "NaN";
    expectNoPoint(out, "NaN");
}

TEST(ClosestPointOnLineToLine, FindsTheFootOnTheFirstLine)
{
    Point3d out;
    // The second line is vertical through x = 3, y = 1, so the foot on the x axis is (3, 0, 0),
    // one unit away from it. The output lies on the first line, so swapping the two lines changes
    // the result.
    EXPECT_TRUE(closestPointOnLineToLine({-5, 0, 0}, {1, 0, 0}, {3, 1, 7}, {0, 0, 1}, out));
    expectNear(out, {3, 0, 0}, "skew lines");
    // |d1 x d2|^2 = 8.1e-7 counts as parallel.
    EXPECT_FALSE(closestPointOnLineToLine({-5, 0, 0}, {1, 0, 0}, {3, 1, 7}, {1, 0.0009, 0}, out));
    expectNear(out, {-5, 0, 0}, "parallel gives the first point");
    // The fallback point is finite even for NaN input, so only the return value tells a real foot
    // from the fallback.
    EXPECT_FALSE(closestPointOnLineToLine({-5, 0, 0}, {1, 0, 0}, {3, 1, kNaN}, {0, 0, 1}, out));
    expectNear(out, {-5, 0, 0}, "NaN gives the first point");
}

TEST(SegmentLineSquaredDistance, CoversFootInsideEndsAndParallel)
{
    const Point3d a(0, 0, 0), b(1, 0, 0);
    struct Case
    {
        // Points a and b bound the segment, c is a point on the line and d its direction. Expected
        // values are squared: for "nearer end b" the line passes (3, 2), so 2 * 2 + 2 * 2 = 8.
        const char *name;
        Point3d a, b, c, d;
        double expected;
    } cases[] = {
        {"foot inside", a, b, {0.5, 2, 0}, {0, 0, 1}, 4},
        {"nearer end b", a, b, {3, 2, 0}, {0, 0, 1}, 8},
        {"nearer end a", a, b, {-1, 0, 5}, {0, 1, 0}, 26},
        {"parallel", a, b, {7, 3, 0}, {1, 0, 0}, 9},
        {"nearly parallel", a, b, {7, 3, 0}, {1, 0.000005, 0}, 8.99979},
        {"zero-length segment", a, a, {0, 3, 0}, {0, 0, 1}, 9},
        {"zero direction", a, b, {2, 1, 0}, {0, 0, 0}, 2},
        {"NaN line", a, b, {kNaN, 1, 0}, {0, 0, 1}, kInf},
    };
    for (const Case &c : cases) {
        const double distance = segmentLineSquaredDistance(c.a, c.b, c.c, c.d);
        // Subtracting two infinities gives NaN, so the infinite answer is compared for equality.
        // In the other branch 1e-6 is fine enough to tell 8.99979 from 9: the nearly parallel line
        // has sunk to y = 2.999965 at x = 0, and rounding it to parallel would give 9.
        if (std::isinf(c.expected)) {
            EXPECT_EQ(distance, c.expected) << c.name;
        } else {
            EXPECT_NEAR(distance, c.expected, 1e-6) << c.name;
        }
    }
}

TEST(LocatePointOnSegment, UsesStrictAndLooseWindows)
{
    const Point3d a(0, 0, 0), b(1, 0, 0);
    struct Case
    {
        // The segment has length 1, so parameter and distance are the same number here. The strict
        // window is open: exactly 1e-6 from an end already counts as inside. The loose version
        // widens the end windows inward only, taking 0.00005 as the start but still refusing
        // -0.000002, and it accepts a larger offset across the line.
        const char *name;
        Point3d p;
        int strict, loose;
    } cases[] = {
        {"start", {0, 0, 0}, AtSegmentStart, AtSegmentStart},
        {"end", {1, 0, 0}, AtSegmentEnd, AtSegmentEnd},
        {"middle", {0.5, 0, 0}, InsideSegment, InsideSegment},
        {"exactly 1e-6 from the start", {0.000001, 0, 0}, InsideSegment, AtSegmentStart},
        {"exactly 1e-6 from the end", {0.999999, 0, 0}, InsideSegment, AtSegmentEnd},
        {"2e-6 off the line", {0.5, 0.000002, 0}, OffSegment, InsideSegment},
        {"2e-5 off the line", {0.5, 0, 0.00002}, OffSegment, OffSegment},
        {"near the end", {0.99995, 0, 0}, InsideSegment, AtSegmentEnd},
        {"near the start", {0.00005, 0, 0}, InsideSegment, AtSegmentStart},
        {"just before the start", {-0.0000005, 0, 0}, AtSegmentStart, AtSegmentStart},
        {"before the window", {-0.000002, 0, 0}, OffSegment, OffSegment},
        {"just past the end", {1.0000005, 0, 0}, AtSegmentEnd, AtSegmentEnd},
        {"past the window", {1.000002, 0, 0}, OffSegment, OffSegment},
        {"NaN", {kNaN, 0, 0}, OffSegment, OffSegment},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(locatePointOnSegment(a, b, c.p), c.strict) << c.name;
        EXPECT_EQ(locatePointOnSegmentLoose(a, b, c.p), c.loose) << c.name;
    }
    // The parameter runs along the dominant axis, here y.
    double t = -1;
    // The segment rises 1 in y but only 0.1 in x, so t = 0.5 / 1.
    EXPECT_EQ(locatePointOnSegmentLoose({0, 0, 0}, {0.1, 1, 0}, {0.05, 0.5, 0}, &t), InsideSegment);
    EXPECT_DOUBLE_EQ(t, 0.5);
    t = -1;
    EXPECT_EQ(locatePointOnSegmentLoose(a, b, {3, 0, 0}, &t), OffSegment);
    EXPECT_EQ(t, -1) << "not written off the range";
    // Here the point is in range along the segment but one unit to the side. A caller must
    // therefore go by the return value: a changed t does not mean that the point lies on the
    // segment.
    EXPECT_EQ(locatePointOnSegmentLoose(a, b, {0.5, 1, 0}, &t), OffSegment);
    EXPECT_DOUBLE_EQ(t, 0.5) << "written before the test across";
    EXPECT_EQ(locatePointOnSegment(a, a, a), OffSegment) << "zero-length segment";
}

TEST(PointSegmentSquaredDistanceInside, IsFiniteOnlyStrictlyInside)
{
    const Point3d a(0, 0, 0), b(1, 0, 0);
    EXPECT_DOUBLE_EQ(pointSegmentSquaredDistanceInside({0.5, 1, 0}, a, b), 1);
    // The foot at x = 1.5 is past the end. Infinity loses every comparison for a minimum, so such
    // a result drops out of a nearest-segment search without a separate flag.
    EXPECT_EQ(pointSegmentSquaredDistanceInside({1.5, 1, 0}, a, b), kInf);
    EXPECT_EQ(pointSegmentSquaredDistanceInside({0, 1, 0}, a, b), kInf) << "foot on the end";
    EXPECT_EQ(pointSegmentSquaredDistanceInside({0, 1, 0}, a, {0.000009, 0, 0}), kInf) << "too short";
    EXPECT_EQ(pointSegmentSquaredDistanceInside({kNaN, 1, 0}, a, b), kInf);
}

TEST(BarycentricWeights, GivesAreaSharesOrTheOutsideAnswer)
{
    const Point3d a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    Point3d w;
    // The result is the first argument, followed by the point and the three corners.
    barycentricWeights(w, a, a, b, c);
    expectNear(w, {1, 0, 0}, "corner a");
    barycentricWeights(w, {1.0 / 3, 1.0 / 3, 0}, a, b, c);
    expectNear(w, {1.0 / 3, 1.0 / 3, 1.0 / 3}, "centroid");
    // The shares are unsigned areas, so they add up to more than 1 outside: 0.52 + 0.52 + 0.04 =
    // 1.08 is still accepted, while 0.6 + 0.6 + 0.2 = 1.4 is not.
    barycentricWeights(w, {0.52, 0.52, 0}, a, b, c);
    EXPECT_NEAR(w.x + w.y + w.z, 1.08, 1e-12) << "just outside, shares sum to 1.08";
    // The outside answer (0, 0, 1) is also what a point exactly at corner c yields, so the weights
    // alone cannot tell the two apart.
    barycentricWeights(w, {0.6, 0.6, 0}, a, b, c);
    expectNear(w, {0, 0, 1}, "shares sum to 1.4");
    barycentricWeights(w, {5, 5, 0}, a, b, c);
    expectNear(w, {0, 0, 1}, "far outside");
    barycentricWeights(w, {0.2, 0.2, 0.01}, a, b, c);
    EXPECT_NEAR(w.x + w.y + w.z, 1, 0.1) << "slightly off the plane still counts";
    // The three corners are collinear, so the total area to divide by is zero. The outside answer
    // takes the place of a division that would give NaN.
    barycentricWeights(w, {0.5, 0, 0}, a, b, {2, 0, 0});
    expectNear(w, {0, 0, 1}, "no area");
}

TEST(ClosestPointOnTriangle, ClampsToTheNearestFeature)
{
    const Point3d a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    struct Case
    {
        // Both legs are 2 long, so the slanted edge b-c has its middle at (1, 1, 0), the expected
        // answer for (2, 2, 0). The corner rows lie where an unclamped projection would leave the
        // triangle past two edges or past an edge's end.
        const char *name;
        Point3d p, expected;
    } cases[] = {
        {"above the inside", {0.5, 0.5, 3}, {0.5, 0.5, 0}},
        {"beyond a", {-1, -1, 1}, a},
        {"beyond b", {3, -1, 0}, b},
        {"beyond c", {-1, 3, 0}, c},
        {"beyond edge a-b", {1, -1, 0}, {1, 0, 0}},
        {"beyond edge a-c", {-1, 1, 0}, {0, 1, 0}},
        {"beyond edge b-c", {2, 2, 0}, {1, 1, 0}},
    };
    for (const Case &t : cases) {
        Point3d out;
        closestPointOnTriangle(out, t.p, a, b, c);
        expectNear(out, t.expected, t.name);
    }
    Point3d out;
    // With c at (4, 0, 0) the triangle collapses to the stretch from x = 0 to 4 and has no normal
    // to project along. The answer then comes from the edges, clamped at their ends: x = 6 goes to
    // 4.
    closestPointOnTriangle(out, {1, 5, 0}, a, b, {4, 0, 0});
    expectNear(out, {1, 0, 0}, "no area: nearest edge point");
    closestPointOnTriangle(out, {6, 1, 0}, a, b, {4, 0, 0});
    expectNear(out, {4, 0, 0}, "no area: clamped to the far end");
    closestPointOnTriangle(out, {1, 5, 0}, b, b, b);
    expectNear(out, b, "a single point");
}

TEST(PointProjectsIntoPolygon, ProjectsThenTestsEverySide)
{
    // Height above the plane plays no part: the point is dropped along the normal first, so z = 4
    // passes.
    EXPECT_TRUE(pointProjectsIntoPolygon({0.5, 0.5, 4}, kUnitSquare, 4, kUp));
    EXPECT_TRUE(pointProjectsIntoPolygon({1, 0.5, -2}, kUnitSquare, 4, kUp)) << "on an edge";
    // The sides have a little slack outward: 5e-7 beyond x = 1 is accepted, 2e-6 is not.
    EXPECT_TRUE(pointProjectsIntoPolygon({1.0000005, 0.5, 0}, kUnitSquare, 4, kUp));
    EXPECT_FALSE(pointProjectsIntoPolygon({1.000002, 0.5, 0}, kUnitSquare, 4, kUp));
    // Inside means the same side of each edge as seen about the normal, so flipping the normal
    // turns the whole polygon into outside. Callers must pass corners and normal that agree.
    EXPECT_FALSE(pointProjectsIntoPolygon({0.5, 0.5, 0}, kUnitSquare, 4, {0, 0, -1}))
        << "corners clockwise about the normal";
    EXPECT_FALSE(pointProjectsIntoPolygon({0.5, 0.5, 0}, kUnitSquare, 4, {0, 0, 0})) << "zero normal";
    // With no sides there is nothing to fail, so an empty polygon has to be refused explicitly.
    EXPECT_FALSE(pointProjectsIntoPolygon({0.5, 0.5, 0}, kUnitSquare, 0, kUp)) << "no corner";
    EXPECT_FALSE(pointProjectsIntoPolygon({kNaN, 0.5, 0}, kUnitSquare, 4, kUp));
}

TEST(SegmentOverlapsFace, EndsInsideOrEdgesStraddled)
{
    struct Case
    {
        // Only the projection onto the face matters. In the first row both ends project to the
        // middle of the square; in the next two both ends lie outside and the edges x = 0 and x =
        // 1 are straddled, at height 3 as much as at height 0.
        const char *name;
        Point3d a, b;
        bool expected;
    } cases[] = {
        {"through the face", {0.5, 0.5, -1}, {0.5, 0.5, 1}, true},
        {"crossing in the plane", {-1, 0.5, 0}, {2, 0.5, 0}, true},
        {"crossing above the plane", {-1, 0.5, 3}, {2, 0.5, 3}, true},
        {"beside the face", {2, 0, 0}, {2, 1, 0}, false},
        {"collinear with an edge, outside", {2, 0, 0}, {3, 0, 0}, true},
        {"NaN", {kNaN, 0.5, 0}, {kNaN, 0.5, 1}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(segmentOverlapsFace(kUnitSquare, c.a, c.b), c.expected) << c.name;
    // Corners 0, 1 and 2 are collinear while corner 3 is off their line. The point (0.5, 0.2) lies
    // within the outline, yet the answer is false, so a usable face needs its first three corners
    // to span a plane.
    const Point3d needle[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}};
    EXPECT_FALSE(segmentOverlapsFace(needle, {0.5, 0.2, -1}, {0.5, 0.2, 1})) << "no area";
}

TEST(FindCrossingEdges, ListsEndCornersInEdgeOrder)
{
    int edges[4] = {-1, -1, -1, -1};
    // An edge is numbered by the corner where it ends, so 0 is the closing edge from the last
    // corner. The assertion stops the test on a wrong count, since the entries mean nothing then.
    ASSERT_EQ(findCrossingEdges(kUnitSquare, {-1, 0.5, 0}, {2, 0.5, 0}, edges), 2);
    EXPECT_EQ(edges[0], 0) << "c3 -> c0 is the edge x = 0";
    EXPECT_EQ(edges[1], 2) << "c1 -> c2 is the edge x = 1";
    // This segment follows y = x - 0.9: it leaves the bottom edge at x = 0.9 and passes x = 1 at y
    // = 0.1, hence edges 1 and 2.
    ASSERT_EQ(findCrossingEdges(kUnitSquare, {0.6, -0.3, 0}, {1.2, 0.3, 0}, edges), 2);
    EXPECT_EQ(edges[0], 1);
    EXPECT_EQ(edges[1], 2);
    // Both ends are inside. The line through them would meet the outline, but the segment itself
    // stops before it.
    EXPECT_EQ(findCrossingEdges(kUnitSquare, {0.2, 0.2, 0}, {0.8, 0.8, 0}, edges), 0);
}

TEST(CompareToBox, SeparatesOutsideCornerAndInside)
{
    struct Case
    {
        // The minimum corner is inside the grown cube as well, so the corner answer 1 has to win
        // over 0. The match is per axis: (-0.0000009, -0.0000009, 0) is about 1.27e-6 away in a
        // straight line and still counts. The maximum corner gets no answer of its own.
        const char *name;
        Point3d v;
        int expected;
    } cases[] = {
        {"at the minimum corner", {0, 0, 0}, 1},
        {"just below the corner", {-0.0000009, -0.0000009, 0}, 1},
        {"1e-6 above the corner", {0.000001, 0, 0}, 0},
        {"inside", {0.5, 0.5, 0.5}, 0},
        {"at the maximum corner", {1, 1, 1}, 0},
        {"within the grown cube", {1.0000005, 0, 0}, 0},
        {"beyond the grown cube", {1.000002, 0, 0}, -1},
        {"below the grown cube", {0, -0.000002, 0}, -1},
        {"NaN", {kNaN, 0, 0}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(compareToBox(c.v, kOrigin, 1), c.expected) << c.name;
}

TEST(LineAndRayIntersectsCube, UseTheNearestPointThenTheFaces)
{
    struct Case
    {
        // Each row gives a point and a direction against the cube from 0 to 1, with the line and
        // ray answers side by side. They differ where the cube lies behind the starting point. A
        // ray starting inside must answer true even though its nearest point to the centre is
        // behind it, at t = -0.4 for x = 0.9.
        const char *name;
        Point3d a, d;
        bool line, ray;
    } cases[] = {
        {"through the centre", {-5, 0.5, 0.5}, {1, 0, 0}, true, true},
        {"grazing a face", {-5, 1, 0.5}, {1, 0, 0}, true, true},
        {"just past a face", {-5, 1.000002, 0.5}, {1, 0, 0}, false, false},
        // The point nearest the centre lies outside; the face x = 1 is crossed.
        {"clipping an edge", {0.999, 0, 0.5}, {0.1, 1, 0}, true, true},
        {"missing the edge", {1.001, 0, 0.5}, {0.1, 1, 0}, false, false},
        {"cube behind the origin", {5, 0.5, 0.5}, {1, 0, 0}, true, false},
        {"origin inside, pointing away", {0.9, 0.5, 0.5}, {1, 0, 0}, true, true},
        {"origin near, pointing away", {1.6, 0.5, 0.5}, {1, 0, 0}, true, false},
        {"zero direction", {0.5, 0.5, 0.5}, {0, 0, 0}, false, false},
        {"NaN", {kNaN, 0.5, 0.5}, {1, 0, 0}, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lineIntersectsCube(c.a, c.d, kOrigin, 1), c.line) << c.name;
        EXPECT_EQ(rayIntersectsCube(c.a, c.d, kOrigin, 1), c.ray) << c.name;
    }
}

TEST(SegmentTouchesCube, ClosedEndsThenFaceCrossings)
{
    struct Case
    {
        // "Passing a corner" needs more than a comparison of extents: its bounding box overlaps
        // the cube, but the segment follows y = x + 1.3 and is already at y = 1.3 when it reaches
        // x = 0. "Stopping short" would hit if it were extended, so the crossings must be limited
        // to the segment.
        const char *name;
        Point3d a, b;
        bool expected;
    } cases[] = {
        {"an end inside", {0.5, 0.5, 0.5}, {5, 5, 5}, true},
        {"lying on a face, end on it", {0.5, 0.5, 1}, {3, 0.5, 1}, true},
        {"through", {-1, 0.5, 0.5}, {2, 0.5, 0.5}, true},
        {"both beyond one side", {2, 0, 0}, {3, 1, 1}, false},
        {"stopping short", {-2, 0.5, 0.5}, {-1, 0.5, 0.5}, false},
        {"passing a corner", {-0.5, 0.8, 0.5}, {0.2, 1.5, 0.5}, false},
        {"a point outside", {2, 2, 2}, {2, 2, 2}, false},
        {"NaN", {kNaN, 0.5, 0.5}, {kNaN, 0.5, 0.5}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(segmentTouchesCube(c.a, c.b, kOrigin, 1), c.expected) << c.name;
}

TEST(CubeStraddlesPlane, LooksForASignChange)
{
    // The first argument is a point on the plane. At z = 0.5 the corners lie 0.5 below and 0.5
    // above it, which is the change of sign looked for.
    EXPECT_TRUE(cubeStraddlesPlane({0, 0, 0.5}, kUp, kOrigin, 1));
    EXPECT_FALSE(cubeStraddlesPlane({0, 0, 2}, kUp, kOrigin, 1));
    // The bottom corners are at distance 0 and the top ones at 1; zero counts as a change, so
    // contact is enough. With the plane at -0.1 the distances run from 0.1 to 1.1 and nothing
    // changes.
    EXPECT_TRUE(cubeStraddlesPlane({0, 0, 0}, kUp, kOrigin, 1)) << "touching a face";
    EXPECT_FALSE(cubeStraddlesPlane({0, 0, -0.1}, kUp, kOrigin, 1));
    EXPECT_TRUE(cubeStraddlesPlane({0.5, 0.5, 0.5}, {1, 1, 1}, kOrigin, 1)) << "oblique";
    EXPECT_FALSE(cubeStraddlesPlane({0, 0, 0.5}, {kNaN, 0, 1}, kOrigin, 1));
}

TEST(Boxes, OverlapTouchesButInsideAllowsSlack)
{
    const Point3d zero(0, 0, 0), one(1, 1, 1), two(2, 2, 2);
    EXPECT_TRUE(boxesOverlap(zero, one, one, two)) << "touching";
    EXPECT_FALSE(boxesOverlap(zero, one, {1.1, 0, 0}, two));
    EXPECT_FALSE(boxesOverlap(zero, one, {kNaN, 0, 0}, two));
    // The first pair is the inner box. It sticks out of the outer one by 0.0005 at the low corner
    // and is still accepted; 0.0011 is refused at either end.
    EXPECT_TRUE(boxInsideBox(zero, one, {0.0005, 0.0005, 0.0005}, {1.0005, 1.0005, 1.0005}));
    EXPECT_FALSE(boxInsideBox(zero, one, {0.0011, 0, 0}, one));
    EXPECT_FALSE(boxInsideBox(zero, one, zero, {0.9989, 1, 1}));
}

TEST(LineBoxIntersections, FindsFaceCrossingsOnly)
{
    const Point3d lo(-1, -1, -1), hi(1, 1, 1);
    // Two places are enough: a line enters and leaves a convex box once each.
    Point3d out[2];
    // The starting point lies beyond the box and both crossings are behind it, at t = -6 and t =
    // -4, so the line extends both ways.
    ASSERT_EQ(lineBoxIntersections({5, 0, 0}, {1, 0, 0}, lo, hi, out), 2);
    expectNear(out[0], {-1, 0, 0}, "low x face first");
    expectNear(out[1], {1, 0, 0}, "then high x face");
    // A crossing counts only strictly within the face, so a line that runs along an edge or in a
    // face, or meets the box at its corners, gives 0 although it touches the box.
    EXPECT_EQ(lineBoxIntersections({0, 1, 1}, {1, 0, 0}, lo, hi, out), 0) << "along an edge";
    EXPECT_EQ(lineBoxIntersections({0, 1, 0}, {1, 0, 0}, lo, hi, out), 0) << "in a face";
    EXPECT_EQ(lineBoxIntersections({0, 0, 0}, {1, 1, 1}, lo, hi, out), 0) << "through corners";
    ASSERT_EQ(lineBoxIntersections({0, 0, 0}, {0.0000005, 1, 0.5}, lo, hi, out), 2);
    EXPECT_EQ(out[0].y, -1) << "the tiny x component is skipped";
    EXPECT_EQ(out[1].y, 1);
    EXPECT_EQ(lineBoxIntersections({0, 0, 0}, {1, 0.5, 0}, lo, hi, out), 2);
    EXPECT_EQ(out[0].x, -1) << "coordinate set exactly to the face";
    EXPECT_EQ(lineBoxIntersections({kNaN, 0, 0}, {1, 0, 0}, lo, hi, out), 0);
}

TEST(BoxCornersFromDiagonal, BottomThenTopCounterClockwise)
{
    Point3d out[8];
    EXPECT_TRUE(boxCornersFromDiagonal({0, 0, 0}, {2, 4, 6}, out));
    // The top ring repeats the order of the bottom ring, so corner i + 4 sits directly above
    // corner i.
    const Point3d expected[8] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 0},
                                 {0, 0, 6}, {2, 0, 6}, {2, 4, 6}, {0, 4, 6}};
    for (int i = 0; i < 8; ++i)
        expectNear(out[i], expected[i], "corner");
}

TEST(FaceCubeRelation, AlongAnAxis)
{
    // The faces lie at z = 5, well off the cube, because the comparison is made along the normal:
    // 1 means the cube's outline is covered, 0 a partial overlap, -1 no overlap.
    const Point3d big[4] = {{-1, -1, 5}, {2, -1, 5}, {2, 2, 5}, {-1, 2, 5}};
    const Point3d half[4] = {{0.5, -1, 5}, {2, -1, 5}, {2, 2, 5}, {0.5, 2, 5}};
    const Point3d small[4] = {{0.4, 0.4, 5}, {0.6, 0.4, 5}, {0.6, 0.6, 5}, {0.4, 0.6, 5}};
    // Neither outline has a corner inside the other here: the strip's corners are at x = -1 and 3,
    // the square's at y = 0 and 1. A test of corners alone would call them apart.
    const Point3d strip[4] = {{-1, 0.4, 5}, {3, 0.4, 5}, {3, 0.6, 5}, {-1, 0.6, 5}};
    const Point3d apart[4] = {{3, 3, 5}, {4, 3, 5}, {4, 4, 5}, {3, 4, 5}};
    EXPECT_EQ(faceCubeRelation(big, kUp, kOrigin, 1), 1);
    EXPECT_EQ(faceCubeRelation(half, kUp, kOrigin, 1), 0);
    EXPECT_EQ(faceCubeRelation(small, kUp, kOrigin, 1), 0) << "face inside the cube's square";
    EXPECT_EQ(faceCubeRelation(strip, kUp, kOrigin, 1), 0) << "edges cross, midpoint outside";
    EXPECT_EQ(faceCubeRelation(apart, kUp, kOrigin, 1), -1);
    EXPECT_EQ(faceCubeRelation(big, {0, 0, 0}, kOrigin, 1), -1) << "zero normal";
    EXPECT_EQ(faceCubeRelation(big, {kNaN, 0, 1}, kOrigin, 1), -1);
}

TEST(FaceCubeRelation, ObliqueNormal)
{
    // A face frame with u x v = n, so the corners run counter-clockwise about n.
    const Point3d n(0, 0.6, 0.8), u(1, 0, 0), v(0, 0.8, -0.6);
    const Point3d centre(0.5, 0.5, 0.5);
    // Builds a rectangle about a middle point from its half extents along u and v, in the winding
    // that n requires.
    const auto face = [&](const Point3d &middle, double halfU, double halfV, Point3d *out) {
        out[0] = middle - u * halfU - v * halfV;
        out[1] = middle + u * halfU - v * halfV;
        out[2] = middle + u * halfU + v * halfV;
        out[3] = middle - u * halfU + v * halfV;
    };
    Point3d corners[4];
    // Half a side of 10 far exceeds the cube's half diagonal of about 0.87, so the face covers the
    // cube from any direction.
    face(centre, 10, 10, corners);
    EXPECT_EQ(faceCubeRelation(corners, n, kOrigin, 1), 1) << "covering";
    face(centre + u * 50, 10, 10, corners);
    EXPECT_EQ(faceCubeRelation(corners, n, kOrigin, 1), -1) << "apart";
    face(centre, 0.05, 0.05, corners);
    EXPECT_EQ(faceCubeRelation(corners, n, kOrigin, 1), 0) << "small, its axis meets the cube";
    // A thin strip across the cube whose middle lies beside it: only the outline
    // edges of the projected cube find it.
    face(centre + u * 5, 10, 0.05, corners);
    EXPECT_EQ(faceCubeRelation(corners, n, kOrigin, 1), 0) << "strip";
    // The cube reaches 0.5 * (0.8 + 0.6) = 0.7 along v from its centre, so a strip moved by 3
    // clears it.
    face(centre + u * 5 + v * 3, 10, 0.05, corners);
    EXPECT_EQ(faceCubeRelation(corners, n, kOrigin, 1), -1) << "strip beside the cube";
}

TEST(SolveQuadratic, RootsByCase)
{
    struct Case
    {
        // The root with +sqrt comes first, so the sign of a decides the order: for a = -1 it is
        // (-3 + 1) / -2 = 1, then 2. "Nearly linear" shows that a tiny a is dropped, since the
        // full equation has its root near 2 - 1e-6, which the comparison would not accept as 2.
        const char *name;
        double a, b, c;
        int count;
        double first, second;
    } cases[] = {
        {"two roots, larger first", 1, -3, 2, 2, 2, 1},
        {"a < 0, smaller first", -1, 3, -2, 2, 1, 2},
        {"linear", 0, 2, -4, 1, 2, 0},
        {"nearly linear", 0.0000005, 2, -4, 1, 2, 0},
        {"no equation", 0, 0.0000005, 1, 0, 0, 0},
        {"double root", 1, 2, 1, 1, -1, 0},
        {"no real root", 1, 0, 1, 0, 0, 0},
        {"NaN", 1, kNaN, 1, 0, 0, 0},
        {"infinite", 1, 0, -kInf, 0, 0, 0},
    };
    for (const Case &c : cases) {
        double roots[2] = {99, 99};
        // Only as many entries as the count says may be read; the second one is not checked when
        // there is a single root.
        ASSERT_EQ(solveQuadratic(c.a, c.b, c.c, roots), c.count) << c.name;
        if (c.count > 0) {
            EXPECT_DOUBLE_EQ(roots[0], c.first) << c.name;
        }
        if (c.count > 1) {
            EXPECT_DOUBLE_EQ(roots[1], c.second) << c.name;
        }
    }
}

TEST(SphereAndCylinder, ParametersAlongTheSegment)
{
    double t[2];
    // Parameters are fractions of the way from the first point to the second: x = -2 + 4t reaches
    // 1 at 0.75 and -1 at 0.25, larger first.
    ASSERT_EQ(lineSphereParameters({-2, 0, 0}, {2, 0, 0}, kOrigin, kUp, 1, t), 2);
    EXPECT_DOUBLE_EQ(t[0], 0.75);
    EXPECT_DOUBLE_EQ(t[1], 0.25);
    EXPECT_EQ(lineSphereParameters({-2, 5, 0}, {2, 5, 0}, kOrigin, kUp, 1, t), 0);
    EXPECT_EQ(lineSphereParameters({0.5, 0, 0}, {0.5, 0, 0}, kOrigin, kUp, 1, t), 0) << "a point";

    // The heights at these crossings are -1 and 3, so the cylinder has no end caps; z changes
    // along the segment without affecting the parameters.
    ASSERT_EQ(lineCylinderIntersection({-2, 0, 5}, {2, 0, -3}, kOrigin, kUp, 1, t), 2);
    EXPECT_DOUBLE_EQ(t[0], 0.75);
    EXPECT_DOUBLE_EQ(t[1], 0.25);
    EXPECT_EQ(lineCylinderIntersection({0.5, 0, 0}, {0.5, 0, 9}, kOrigin, kUp, 1, t), 0)
        << "parallel to the axis";
}

TEST(RayConeIntersection, KeepsTheOpenNappe)
{
    // At 45 degrees the cone's radius equals the height above its apex, so crossings can be read
    // off directly; sine and cosine have the same value here.
    const double g = std::sqrt(0.5); // half-angle 45 degrees
    double t[2];
    // Across the axis: the circle at the origin's height, radius 1.
    ASSERT_EQ(rayConeIntersection({-5, 0, 1}, {5, 0, 1}, kOrigin, kUp, g, t), 2);
    EXPECT_NEAR(t[0], 0.6, 1e-12);
    EXPECT_NEAR(t[1], 0.4, 1e-12);
    EXPECT_EQ(rayConeIntersection({-5, 0, -1}, {5, 0, -1}, kOrigin, kUp, g, t), 0) << "below the apex";
    EXPECT_EQ(rayConeIntersection({-5, 0, 1}, {5, 0, 1}, kOrigin, kUp, 0, t), 0) << "flat cone";

    // Upward from inside the cone's axis region: one crossing ahead.
    ASSERT_EQ(rayConeIntersection({2, 0, 0}, {2, 0, 1}, kOrigin, kUp, g, t), 1);
    EXPECT_NEAR(t[0], 2, 1e-12);
    // From below: the lower nappe's crossing is dropped, the upper one kept.
    ASSERT_EQ(rayConeIntersection({2, 0, -10}, {2, 0, -9}, kOrigin, kUp, g, t), 1);
    EXPECT_NEAR(t[0], 12, 1e-9);
    ASSERT_EQ(rayConeIntersection({0.5, 0, -10}, {0.5, 0, -9}, kOrigin, kUp, g, t), 1);
    EXPECT_NEAR(t[0], 10.5, 1e-9);
    EXPECT_EQ(rayConeIntersection({0, 0, -5}, {0, 0, -4}, kOrigin, kUp, g, t), 0) << "along the axis";
    EXPECT_EQ(rayConeIntersection({kNaN, 0, -5}, {0, 0, -4}, kOrigin, kUp, g, t), 0);
}

TEST(PointInFrustum, ConeCylinderAndTruncatedCone)
{
    const Point3d a(0, 0, 1), b(0, 0, 0);
    struct Case
    {
        // The axis runs from b at z = 0 to a at z = 1, and the allowed radius changes linearly
        // between the two. Halfway, radii 1 and 2 give 1.5, so 1.49 is in and 1.6 is out; with the
        // apex at b the radius at z = 0.1 is only 0.1, which shuts out 0.2.
        const char *name;
        Point3d p;
        double radiusA, radiusB;
        bool expected;
    } cases[] = {
        {"cylinder inside", {0.5, 0, 0.5}, 1, 1, true},
        {"cylinder, within the slack", {1.000005, 0, 0.5}, 1, 1, true},
        {"cylinder, beyond the slack", {1.00002, 0, 0.5}, 1, 1, false},
        {"past a", {0, 0, 1.1}, 1, 1, false},
        {"before b", {0, 0, -0.1}, 1, 1, false},
        {"apex at a, inside", {0.49, 0, 0.5}, 0, 1, true},
        {"apex at a, outside", {0.6, 0, 0.5}, 0, 1, false},
        {"apex at b, inside", {0.49, 0, 0.5}, 1, 0, true},
        {"apex at b, near the apex", {0.2, 0, 0.1}, 1, 0, false},
        {"truncated, inside", {1.49, 0, 0.5}, 1, 2, true},
        {"truncated, outside", {1.6, 0, 0.5}, 1, 2, false},
        {"NaN", {kNaN, 0, 0.5}, 1, 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pointInFrustum(c.p, c.radiusA, c.radiusB, a, b), c.expected) << c.name;
    // With both ends equal there is no direction to measure along, so the answer is false even for
    // the end point itself.
    EXPECT_FALSE(pointInFrustum(a, 1, 1, a, a)) << "no axis";
}
