/*
 * Checks rotation by quaternions: building them from an axis and angle or a matrix, multiplying,
 * inverting, normalising, turning points, and reading the axis and angle back. The constructor
 * takes either an angle and an axis or the four components with w first. Results pass through out
 * parameters, and two helpers compare them component by component within a small tolerance.
 */
#include "Quaterniond.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double kHalfPi = 3.141592653589793 / 2;

void expectPoint(const Point3d &actual, const Point3d &expected, double tol = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

void expectQuaternion(const Quaterniond &q, double w, double x, double y, double z)
{
    EXPECT_NEAR(q.w, w, 1e-12);
    EXPECT_NEAR(q.x, x, 1e-12);
    EXPECT_NEAR(q.y, y, 1e-12);
    EXPECT_NEAR(q.z, z, 1e-12);
}

} // namespace

TEST(QuaterniondTest, FromAxisAngleNormalisesTheAxis)
{
    // The axis has length 2, yet z must come out as sin(45 degrees), about 0.7071, just as for a
    // unit axis.
    const Quaterniond q(kHalfPi, {0, 0, 2});
    expectQuaternion(q, std::cos(kHalfPi / 2), 0, 0, std::sin(kHalfPi / 2));
    Point3d out;
    q.rotate(out, {1, 0, 0});
    expectPoint(out, {0, 1, 0});

    Quaterniond zero;
    // A zero axis has no direction to scale to, so the vector part stays zero while w is still
    // cos(0.5), about 0.878. The result is finite but not of unit length.
    zero.setFromAxisAngle(1.0, {0, 0, 0});
    expectQuaternion(zero, std::cos(0.5), 0, 0, 0);
}

TEST(QuaterniondTest, ProductAppliesTheRightOperandFirst)
{
    const Quaterniond aboutZ(kHalfPi, {0, 0, 1});
    const Quaterniond aboutX(kHalfPi, {1, 0, 0});
    Quaterniond zAfterX, xAfterZ;
    aboutZ.multiply(aboutX, zAfterX);
    aboutX.multiply(aboutZ, xAfterZ);

    Point3d out;
    zAfterX.rotate(out, {0, 1, 0}); // x takes y to z, z leaves z
    expectPoint(out, {0, 0, 1});
    xAfterZ.rotate(out, {0, 1, 0}); // z takes y to -x, x leaves -x
    expectPoint(out, {-1, 0, 0});

    // The product may be written over an operand.
    Quaterniond q = aboutZ;
    q.multiply(aboutX, q);
    expectQuaternion(q, zAfterX.w, zAfterX.x, zAfterX.y, zAfterX.z);
}

TEST(QuaterniondTest, InverseAndRotateAround)
{
    const Quaterniond q(0.8, {1, 1, 0});
    Quaterniond inv, product;
    q.inverse(inv);
    q.multiply(inv, product);
    expectQuaternion(product, 1, 0, 0, 0);

    // A zero quaternion has no inverse; the answer is all zeros, where dividing by its squared
    // length would give NaN.
    Quaterniond(0, 0, 0, 0).inverse(inv);
    expectQuaternion(inv, 0, 0, 0, 0);

    Point3d out;
    // Taken from the centre, (2, 1, 7) is (1, 0, 7); the quarter turn makes that (0, 1, 7), and
    // adding the centre back gives (1, 2, 7).
    Quaterniond(kHalfPi, {0, 0, 1}).rotateAround(out, {2, 1, 7}, {1, 1, 0});
    expectPoint(out, {1, 2, 7});
}

TEST(QuaterniondTest, Normalize)
{
    Quaterniond q(2, 0, 0, 0);
    // The return value is the length before scaling, so a caller can tell a real normalisation
    // from the zero result below.
    EXPECT_EQ(q.normalize(1e-6), 2);
    expectQuaternion(q, 1, 0, 0, 0);

    // The length 1e-7 lies under the tolerance 1e-6, so the components are cleared instead of
    // being blown up to unit length.
    Quaterniond small(1e-7, 0, 0, 0);
    EXPECT_EQ(small.normalize(1e-6), 0);
    expectQuaternion(small, 0, 0, 0, 0);
}

TEST(QuaterniondTest, ToAxisAngle)
{
    struct Case
    {
        Quaterniond q;
        double angle;
        Point3d axis;
    };
    const double r = std::sqrt(0.5);
    // Angles past a half turn come back negative about the same axis: 4.712 less a full turn of
    // 6.283 is -1.571.
    const Case cases[] = {
        {{1, 0, 0, 0}, 0, {0, 0, 0}},                     // s replaced by 1
        {Quaterniond(4.71238898038469, {0, 0, 1}), -kHalfPi, {0, 0, 1}}, // 270 degrees wraps
        {{r, 0, r, 0}, kHalfPi, {0, 1, 0}},
        {{2, 0, 0, 0}, 0, {0, 0, 0}},                     // w > 1 is normalised first
        {{1 + 5e-7, 0, 0, 0}, 0, {0, 0, 0}},              // just above 1: clamped, finite
    };
    for (const Case &c : cases) {
        Quaterniond q = c.q;
        double angle = 99;
        Point3d axis(9, 9, 9);
        q.toAxisAngle(angle, axis);
        EXPECT_NEAR(angle, c.angle, 1e-7) << c.q.w;
        expectPoint(axis, c.axis, 1e-9);
    }
}

TEST(QuaterniondTest, FromMatrixBranches)
{
    struct Case
    {
        Quaterniond rotation;
        double w, x, y, z;
    };
    // The last row needs a negative trace with z as the largest diagonal entry: 1 + 2 cos(2.9) is
    // about -0.94, and the axis (0, 1, 3) leans mostly towards z.
    const Case cases[] = {
        {Quaterniond(0.5, {1, 2, 3}), 0, 0, 0, 0},         // positive trace
        {Quaterniond(2 * kHalfPi, {1, 0, 0}), 0, 1, 0, 0}, // trace -1, i = 0
        {Quaterniond(2 * kHalfPi, {0, 1, 0}), 0, 0, 1, 0}, // i = 1
        {Quaterniond(2.9, {0, 1, 3}), 0, 0, 0, 0},         // i = 2
    };
    for (const Case &c : cases) {
        Matrix3d m;
        c.rotation.toMatrix3(m);
        Quaterniond back;
        back.fromMatrix(m);
        // q and -q are the same rotation.
        const double sign = back.w * c.rotation.w + back.x * c.rotation.x
                                        + back.y * c.rotation.y + back.z * c.rotation.z
                                    < 0
                                ? -1
                                : 1;
        expectQuaternion(back, sign * c.rotation.w, sign * c.rotation.x, sign * c.rotation.y,
                         sign * c.rotation.z);
    }

    Matrix3d halfTurnX; // rows (1, 0, 0), (0, -1, 0), (0, 0, -1)
    // Entries 4 and 8 are the second and third on the diagonal, and the rest keep their identity
    // values. No sign is adjusted here, so x must come out as +1.
    halfTurnX.m[4] = -1;
    halfTurnX.m[8] = -1;
    Quaterniond q;
    q.fromMatrix(halfTurnX);
    expectQuaternion(q, 0, 1, 0, 0);
}
