/*
 * Checks how two planes meet, how a line meets a plane, and which point of a line is closest to
 * another line. The answers come back through output arguments, with a return value that tells the
 * case. Its meaning depends on the class: for two planes 1 means coincident and 2 a line of
 * intersection, while for a line and a plane 1 means a single crossing and 2 a line lying in the
 * plane. Zero means parallel and apart in both.
 */
#include "Line3d.h"
#include "Plane3d.h"

#include <gtest/gtest.h>

namespace {

void expectPoint(const Point3d &actual, const Point3d &expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

} // namespace

TEST(Plane3dTest, Intersect)
{
    Point3d point(9, 9, 9), direction(9, 9, 9);
    const Plane3d ground({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(ground.intersect(point, direction, {0, 0, 1}, {0, 0, 1}), 0);
    // The point (5, 7, 0) lies in the ground plane and the normal has length 3, so neither another
    // base point nor another length hides that the planes coincide.
    EXPECT_EQ(ground.intersect(point, direction, {5, 7, 0}, {0, 0, 3}), 1);

    const Plane3d x1({1, 0, 0}, {1, 0, 0});
    ASSERT_EQ(x1.intersect(point, direction, {0, 2, 0}, {0, 1, 0}), 2);
    // The direction is (1, 0, 0) x (0, 1, 0). It is largest in z, so z of the point is set to 0
    // while the planes fix x = 1 and y = 2.
    expectPoint(direction, {0, 0, 1});
    expectPoint(point, {1, 2, 0});
}

TEST(Plane3dTest, IntersectSetsTheLargestDirectionAxisToZero)
{
    struct Case
    {
        Point3d n2;
        int zeroAxis;
    };
    // With n1 = (1, 1, 1) the direction is n1 x n2.
    const Case cases[] = {
        {{0, 1, -1}, 0},  // (-2, 1, 1): x largest
        {{1, 0, -1}, 1},  // (-1, 2, -1): y largest
        {{1, -1, 0}, 2},  // (1, 1, -2): z largest
        {{0, 0, 1}, 1},   // (1, -1, 0): x and y tie, y wins
        {{1, 0, 0}, 2},   // (0, 1, -1): y and z tie, z wins
    };
    const Plane3d p1({1, 2, 3}, {1, 1, 1});
    for (const Case &c : cases) {
        Point3d point, direction;
        const Point3d p2(-1, 4, 0.5);
        ASSERT_EQ(p1.intersect(point, direction, p2, c.n2), 2);
        // With one coordinate set to zero, two equations in two unknowns remain, and their
        // determinant is the direction's component on that axis, up to sign. Taking the largest
        // component keeps the divisor away from zero.
        const double coords[3] = {point.x, point.y, point.z};
        EXPECT_EQ(coords[c.zeroAxis], 0) << c.zeroAxis;
        // The point lies on both planes.
        EXPECT_NEAR(point.dot(p1.normal), p1.point.dot(p1.normal), 1e-12);
        EXPECT_NEAR(point.dot(c.n2), p2.dot(c.n2), 1e-12);
    }
}

TEST(Line3dTest, IntersectPlane)
{
    Point3d out(9, 9, 9);
    const Line3d alongX({0, 0, 5}, {1, 0, 0});
    EXPECT_EQ(alongX.intersectPlane(out, {0, 0, 0}, {0, 0, 1}), 0);
    EXPECT_EQ(alongX.intersectPlane(out, {3, 3, 5}, {0, 0, 1}), 2);
    // Neither 0 nor 2 yields a single point, and the output keeps its old value in both cases.
    expectPoint(out, {9, 9, 9});

    const Line3d down({0, 0, 5}, {0, 0, -1});
    EXPECT_EQ(down.intersectPlane(out, {0, 0, 0}, {0, 0, 1}), 1);
    expectPoint(out, {0, 0, 0});

    const Line3d slanted({1, 1, 1}, {1, 2, 2});
    EXPECT_EQ(slanted.intersectPlane(out, {0, 0, 3}, {0, 0, 2}), 1);
    // From z = 1 with step 2 the plane z = 3 is reached at t = 1, giving (2, 3, 3); the normal's
    // length of 2 cancels out.
    expectPoint(out, {2, 3, 3});
}

TEST(Line3dTest, ClosestPointToLine)
{
    const Line3d xAxis({0, 0, 0}, {1, 0, 0});
    Point3d out(9, 9, 9);
    EXPECT_TRUE(xAxis.closestPointToLine(out, {0, 5, 3}, {0, 1, 0}));
    // The lines pass 3 apart, and the result lies on the line the method is called on, not on the
    // argument.
    expectPoint(out, {0, 0, 0});

    EXPECT_TRUE(xAxis.closestPointToLine(out, {4, 1, 1}, {0, 1, 1}));
    expectPoint(out, {4, 0, 0});

    // Parallel lines have no unique closest point, and directions of different length still count
    // as parallel.
    EXPECT_FALSE(xAxis.closestPointToLine(out, {0, 1, 0}, {2, 0, 0}));
}
