/*
 * Checks that a 4x4 transform stores its elements by column, composes so that the factor added
 * last acts first on a point, and inverts in place. The tests build matrices with translate, scale
 * and rotateXYZ, then judge them by where map sends known points, or by isIdentity after a product
 * with the inverse. The rotation about a line through a given point is compared with the
 * quaternion form of the same turn.
 */
#include "Matrix4d.h"
#include "Quaterniond.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// The rotateXYZ cases pass 1e-8, which leaves ample room for the shortened pi: at 90 degrees the
// angle is off by about 3e-10.
void expectPoint(const Point3d &actual, const Point3d &expected, double tol = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Indices 0, 5, 10 and 15 are the diagonal whether the array is read by rows or by columns; the
// other elements keep the zeros of the default matrix.
Matrix4d diagonal(double a, double b, double c, double d)
{
    Matrix4d m;
    m.m[0] = a, m.m[5] = b, m.m[10] = c, m.m[15] = d;
    return m;
}

} // namespace

// This also forces the constructor and map to stay usable in constant expressions.
static_assert(Matrix4d().map({1, 2, 3}).z == 3, "the default matrix is the identity");

TEST(Matrix4dTest, ColumnOrderAndTranslation)
{
    Matrix4d m;
    m.translate({1, 2, 3});
    EXPECT_EQ(m.m[12], 1);
    EXPECT_EQ(m.m[13], 2);
    EXPECT_EQ(m.m[14], 3);
    // Row 0, column 3 is index 3 * 4 + 0 = 12, the same element as the x translation above.
    EXPECT_EQ(m(0, 3), 1);
    expectPoint(m.map({0, 0, 0}), {1, 2, 3});
    // A direction ignores the translation that moves a point.
    expectPoint(m.mapVector({1, 0, 0}), {1, 0, 0});

    const auto flat = m.map2D(1.0f, 1.0f);
    EXPECT_EQ(flat.first, 2.0f);
    EXPECT_EQ(flat.second, 3.0f);

    Matrix4d t;
    t.setTranslation({4, 5, 6});
    t.scale({2, 2, 2});
    t.setTranslation({7, 8, 9}); // replaces the translation only
    // The scale has to survive: (1, 1, 1) grows to (2, 2, 2) and then moves by (7, 8, 9).
    expectPoint(t.map({1, 1, 1}), {9, 10, 11});
}

TEST(Matrix4dTest, NewFactorsActFirst)
{
    Matrix4d m;
    m.translate({1, 0, 0});
    m.scale({2, 2, 2});
    // The scale came last, so it acts first: 1 * 2 + 1 = 3. The other order would give 4.
    expectPoint(m.map({1, 0, 0}), {3, 0, 0});

    // The same for the product: the right operand applies first.
    Matrix4d shift, grow;
    shift.translate({1, 0, 0});
    grow.scale({2, 2, 2});
    expectPoint((shift * grow).map({1, 0, 0}), {3, 0, 0});
    expectPoint((grow * shift).map({1, 0, 0}), {4, 0, 0});

    Matrix4d r;
    r.translate({10, 0, 0});
    r.rotateXYZ({0, 0, 90});
    // The turn takes (1, 0, 0) to (0, 1, 0) before the shift adds 10 in x.
    expectPoint(r.map({1, 0, 0}), {10, 1, 0}, 1e-8);
}

TEST(Matrix4dTest, RotateXYZ)
{
    Matrix4d z;
    z.rotateXYZ({0, 0, 90});
    expectPoint(z.map({1, 0, 0}), {0, 1, 0}, 1e-8);

    // z turns first, then y, then x.
    Matrix4d zx;
    zx.rotateXYZ({90, 0, 90});
    // The z turn gives (0, 1, 0), which the x turn lifts to (0, 0, 1). With x first the result
    // would be (0, 1, 0).
    expectPoint(zx.map({1, 0, 0}), {0, 0, 1}, 1e-8);

    Matrix4d roundTrip;
    roundTrip.rotateXYZ({10, 20, 30});
    // The flag asks for the inverse rotation, so the two calls with equal angles cancel.
    roundTrip.rotateXYZ({10, 20, 30}, true);
    EXPECT_TRUE(roundTrip.isIdentity());

    // Degrees convert with pi taken as 3.141592653.
    Matrix4d half;
    half.rotateXYZ({180, 0, 0});
    // Element 6 holds the sine of the x angle. It is about 5.9e-10 here, where full double pi
    // would leave about 1e-16.
    EXPECT_NEAR(half.m[6], std::sin(3.141592653), 1e-15);
    EXPECT_GT(half.m[6], 5e-10);
}

TEST(Matrix4dTest, IsIdentityTolerances)
{
    struct Case
    {
        int index;
        double offset;
        bool identity;
    };
    // The offset of exactly 1e-6 is tried on elements 12 and 7, which start at 0; added to a
    // diagonal 1 it would be rounded and could land on either side of the limit.
    const Case cases[] = {
        {12, 1e-7, true}, {12, 2e-6, false}, {12, 1e-6, true},
        {0, 9e-7, true},  {0, -2e-6, false}, {5, 1.1e-6, false}, {7, -1e-6, true},
    };
    for (const Case &c : cases) {
        Matrix4d m;
        m.m[c.index] += c.offset;
        EXPECT_EQ(m.isIdentity(), c.identity) << c.index << " " << c.offset;
    }
}

TEST(Matrix4dTest, InverseOfSingularMatrixThrowsAndLeavesIdentity)
{
    Matrix4d zero;
    for (double &v : zero.m)
        v = 0;
    try {
        zero.inverse();
        // FAIL leaves the test at once, so the checks after the handler run only when the
        // exception came.
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), "Singular matrix.");
    }
    EXPECT_TRUE(zero.isIdentity());
    // isIdentity allows 1e-6, so this asks for an exact zero as well.
    EXPECT_EQ(zero.m[12], 0);

    // A zero column: exactly singular as well.
    Matrix4d flat;
    flat.scale({1, 1, 0});
    EXPECT_THROW(flat.inverse(), std::runtime_error);

    // No tolerance: a nearly singular matrix inverts.
    Matrix4d tiny = diagonal(1e-200, 1, 1, 1);
    EXPECT_NO_THROW(tiny.inverse());
}

TEST(Matrix4dTest, InverseUndoesTheTransform)
{
    // Powers of two have exact reciprocals, which is why the results can be compared with
    // equality.
    Matrix4d d = diagonal(2, 4, 8, 1);
    d.inverse();
    EXPECT_EQ(d.m[0], 0.5);
    EXPECT_EQ(d.m[5], 0.25);
    EXPECT_EQ(d.m[10], 0.125);
    EXPECT_EQ(d.m[15], 1);

    Matrix4d m;
    m.translate({3, -2, 7});
    m.rotateXYZ({15, -40, 75});
    m.scale({2, 0.5, 3});
    m.m[3] = 0.1; // not affine: the full 4x4 inverse is taken
    Matrix4d inv;
    // The inverse is taken on a copy because inverse overwrites its matrix and m is needed for
    // both products.
    inv.copy(m);
    inv.inverse();
    EXPECT_TRUE((m * inv).isIdentity());
    EXPECT_TRUE((inv * m).isIdentity());

    inv.copy(inv); // onto itself: unchanged
    EXPECT_TRUE((m * inv).isIdentity());
}

TEST(Matrix4dTest, RotationAroundAxisThroughAPoint)
{
    Matrix4d r;
    rotationMatrixAroundAxis(3.141592653589793 / 2, {1, 0, 0}, {0, 0, 1}, r);
    // Seen from the centre (1, 0, 0) the point is (1, 0, 0); a quarter turn about z makes it (0,
    // 1, 0), and adding the centre back gives (1, 1, 0).
    expectPoint(r.map({2, 0, 0}), {1, 1, 0});
    expectPoint(r.map({1, 0, 5}), {1, 0, 5}); // points on the axis stay
    EXPECT_EQ(r.m[3], 0);
    EXPECT_EQ(r.m[7], 0);
    EXPECT_EQ(r.m[11], 0);
    EXPECT_EQ(r.m[15], 1);

    // It agrees with the quaternion turning about the same line.
    const Point3d axis = Point3d(1, -2, 2) / 3, centre(4, 5, -6), p(0.5, 7, 1);
    // The vector (1, -2, 2) has length 3, so the division above makes a unit axis. The matrix
    // still holds the earlier rotation, which this call must replace, not extend.
    rotationMatrixAroundAxis(1.1, centre, axis, r);
    Point3d viaQuaternion;
    Quaterniond(1.1, axis).rotateAround(viaQuaternion, p, centre);
    expectPoint(r.map(p), viaQuaternion);
}

TEST(Matrix3d, DefaultIsIdentity)
{
    const Matrix3d m;
    // In a 3x3 array the diagonal sits at 0, 4 and 8, the multiples of 4.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.m[i], i % 4 == 0 ? 1 : 0) << i;
}
