/*
 * Checks the arithmetic, products, projections, distances and rotations of the point types, along
 * with helpers for little-endian output and heap blocks. Much of it pins thresholds, because
 * similar operations part ways near them: normalize, makeUnit and normalizeByLength differ on tiny
 * or nearly unit vectors, and isSame, operator== and samePointFloat draw the line of equality in
 * different places. Methods such as normalize, addScalar and rodriguesRotate change the point they
 * are called on, so the tests give them a copy or a fresh point.
 */
#include "Point2D.h"
#include "Point3d.h"
#include "PointHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

void expectPoint(const Point3d &actual, const Point3d &expected, double tol = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// For results that must come through untouched or without rounding. Equality takes 0 and -0 as the
// same, so the sign of a zero is not checked.
void expectExactly(const Point3d &actual, const Point3d &expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// Going to unsigned char makes a byte such as 0xFE compare as 254 even where plain char is signed.
std::vector<unsigned char> bytesOf(const std::string &s) { return {s.begin(), s.end()}; }

} // namespace

// The plain arithmetic folds at compile time.
static_assert(Point3d(1, 2, 3).dot({1, 1, 1}) == 6, "dot");
static_assert(Point3d(1, 0, 0).cross({0, 1, 0}).z == 1, "cross");
// Both ends coincide, so the result is 3 * 3 + 4 * 4 = 25. A division by the zero length would not
// compile here, as it is no constant expression.
static_assert(Point3d(3, 4, 0).squaredDistanceToSegment({0, 0, 0}, {0, 0, 0}) == 25, "segment");

TEST(Point3dTest, NormalizeThresholds)
{
    struct Case
    {
        Point3d in;
        Point3d out;
        // What normalize returns, which is not always the true length: 0 for a vector it clears
        // and exactly 1 for one it leaves alone.
        double returned;
    };
    const Case cases[] = {
        {{1e-8, 0, 0}, {0, 0, 0}, 0},              // squared length under 1e-15: zero vector
        {{1 + 1e-13, 0, 0}, {1 + 1e-13, 0, 0}, 1}, // near unit length: untouched
        {{3, 4, 0}, {0.6, 0.8, 0}, 5},
        {{0, 0, -2}, {0, 0, -1}, 2},
    };
    for (const Case &c : cases) {
        Point3d p = c.in;
        EXPECT_DOUBLE_EQ(p.normalize(), c.returned);
        expectPoint(p, c.out, 1e-15);
    }

    // The near-unit vector is left bit for bit, where makeUnit rescales it.
    Point3d n(1 + 1e-13, 0, 0);
    n.normalize();
    EXPECT_EQ(n.x, 1 + 1e-13);
    Point3d u(1 + 1e-13, 0, 0);
    // makeUnit has no exception for nearly unit vectors, but it clears tiny ones as normalize
    // does.
    EXPECT_EQ(u.makeUnit().x, 1.0);
    Point3d tiny(1e-8, 0, 0);
    expectExactly(tiny.makeUnit(), {0, 0, 0});
}

TEST(Point3dTest, NormalizeByLengthKeepsEveryVectorButZero)
{
    struct Case
    {
        Point3d in;
        Point3d out;
        double returned;
    };
    const Case cases[] = {
        {{1e-8, 0, 0}, {1, 0, 0}, 1e-8},          // where normalize gives the zero vector
        {{0, 3e-200, -4e-200}, {0, 0.6, -0.8}, 5e-200}, // squares that underflow
        {{0, 0, 5e-324}, {0, 0, 1}, 5e-324},
        {{3, 4, 0}, {0.6, 0.8, 0}, 5},
        {{0, 0, 0}, {0, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y << ", " << c.in.z);
        Point3d p = c.in;
        // For (0, 3e-200, -4e-200) a plain sum of squares is 0, as 9e-400 is far below the
        // smallest positive double, about 5e-324. The length 5e-200 is only found if the
        // components are brought into range before squaring.
        EXPECT_DOUBLE_EQ(p.normalizeByLength(), c.returned);
        expectPoint(p, c.out, 1e-15);
    }
}

TEST(Point3dTest, IsSameIsStricterThanEquality)
{
    struct Case
    {
        Point3d a, b;
        bool same;
        bool equal;
    };
    // operator== accepts a cube reaching 1e-6 along the axes, isSame only the sphere inside it.
    // The first row sits on both limits and passes both.
    const Case cases[] = {
        {{0, 0, 0}, {1e-6, 0, 0}, true, true},
        {{0, 0, 0}, {1.1e-6, 0, 0}, false, false},
        // Each axis within 1e-6, but the squared distance 2e-12 exceeds 1e-12.
        {{0, 0, 0}, {1e-6, 1e-6, 0}, false, true},
        {{5, 5, 5}, {5, 5 + 2e-6, 5}, false, false},
        {{1, 2, 3}, {1, 2, 3}, true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a.isSame(c.b), c.same) << c.b.x << " " << c.b.y;
        EXPECT_EQ(c.a == c.b, c.equal) << c.b.x << " " << c.b.y;
        EXPECT_EQ(c.a != c.b, !c.equal);
    }

    EXPECT_TRUE(Point3d(0, 0, 0).isWithin({0.1, 0.1, 0}, 0.15));
    EXPECT_FALSE(Point3d(0, 0, 0).isWithin({0.1, 0.1, 0}, 0.12)); // distance 0.141
}

TEST(Point3dTest, SamePointFloatRoundsTheDifferences)
{
    // 1.00000001e-6 rounds to the float just below 1e-6.
    const Point3d a(0, 0, 0), b(1.00000001e-6, 0, 0);
    EXPECT_FALSE(a.isSame(b));
    EXPECT_TRUE(a.samePointFloat(b));
    // The rounding to float only helps right at the limit; a difference of 2e-6 is refused.
    EXPECT_FALSE(a.samePointFloat({2e-6, 0, 0}));
}

TEST(Point3dTest, AxisTies)
{
    struct Case
    {
        Point3d v;
        int dominant;
        int minor;
    };
    // Sizes are compared without sign, so -3 beats 2, and a tie goes to the earlier axis. When the
    // three sizes are equal both methods name x, so a caller must not count on two different axes.
    const Case cases[] = {
        {{1, -1, 1}, 0, 0},  // x wins every tie
        {{0, 2, -2}, 1, 0},  // y wins its tie with z
        {{0, 0, 5}, 2, 0},
        {{0, 0, 0}, 0, 0},
        {{1, 2, 2}, 1, 0},
        {{2, 1, 1}, 0, 1},   // y wins its minor tie with z
        {{2, 3, 1}, 1, 2},
        {{-3, 1, 2}, 0, 1},
        {{1, 0, -1}, 0, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.v.dominantAxis(), c.dominant) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(c.v.minorAxis(), c.minor) << c.v.x << "," << c.v.y << "," << c.v.z;
    }
}

TEST(Point3dTest, DropAxisKeepsTheNextTwoAxesInOrder)
{
    const Point3d p(1, 2, 3);
    struct Case
    {
        int axis;
        double x, y;
    };
    // The order is cyclic: dropping y gives (z, x) = (3, 1), not (1, 3), which keeps the
    // orientation the same for each axis. An index outside 0 to 2 acts like 2.
    const Case cases[] = {{0, 2, 3}, {1, 3, 1}, {2, 1, 2}, {7, 1, 2}, {-1, 1, 2}};
    for (const Case &c : cases) {
        const Point2D d = p.dropAxis(c.axis);
        EXPECT_EQ(d.x, c.x) << c.axis;
        EXPECT_EQ(d.y, c.y) << c.axis;
    }
}

TEST(Point3dTest, AngleToClampsAndIgnoresZeroVectors)
{
    EXPECT_NEAR(Point3d(1, 0, 0).angleTo({-1, 0, 0}), 3.141592653, 1e-9);
    EXPECT_DOUBLE_EQ(Point3d(1, 0, 0).angleTo({0, 3, 0}), std::acos(0.0));
    // A zero vector has no direction; the answer is 0 instead of the NaN that 0 / 0 would bring.
    EXPECT_EQ(Point3d(1, 2, 3).angleTo({0, 0, 0}), 0);
    EXPECT_EQ(Point3d(1e-5, 0, 0).angleTo({1e-5, 0, 0}), 0); // length product 1e-10

    // For this pair rounding puts the cosine just below -1.
    const Point3d a(-4.9, -0.1, -1.0);
    const Point3d b = a.negated();
    // This confirms that the pair really rounds past -1, where acos without a clamp returns NaN.
    // If it fails, the numbers no longer exercise the clamp.
    ASSERT_LT(a.dot(b) / (a.length() * b.length()), -1.0);
    // The clamped case returns the shortened constant itself, so equality holds; acos(-1) would
    // differ by about 6e-10.
    EXPECT_EQ(a.angleTo(b), 3.141592653);
    EXPECT_EQ(a.angleTo(a * 3), 0);
}

TEST(Point3dTest, CrossAndParallel)
{
    const Point3d x(1, 0, 0), y(0, 1, 0);
    expectExactly(x.cross(y), {0, 0, 1});
    expectExactly(Point3d::cross(y, x), {0, 0, -1});
    Point3d out = x;
    x.crossInto(y, out);
    expectExactly(out, {0, 0, 1});

    // Length and sense do not matter: opposite vectors are parallel too.
    EXPECT_TRUE(Point3d(2, 0, 0).isParallel({-5, 0, 0}));
    // The sine of the angle is about 1e-7 here and 1e-5 in the next check, so the limit lies
    // between them.
    EXPECT_TRUE(Point3d(1, 1e-7, 0).isParallel({1, 0, 0}));
    EXPECT_FALSE(Point3d(1, 1e-5, 0).isParallel({1, 0, 0}));
}

TEST(Point3dTest, OnSegmentExcludesTheEnds)
{
    const Point3d a(0, 0, 0), b(2, 2, 0);
    EXPECT_TRUE(Point3d(1, 1, 0).isOnSegment(a, b));
    EXPECT_FALSE(a.isOnSegment(a, b));
    EXPECT_FALSE(b.isOnSegment(a, b));
    // (3, 3, 0) is on the line but past b, while (1, 1.1, 0) is between the ends but beside the
    // line.
    EXPECT_FALSE(Point3d(3, 3, 0).isOnSegment(a, b));
    EXPECT_FALSE(Point3d(1, 1.1, 0).isOnSegment(a, b));
}

TEST(Point3dTest, InBoxIsInclusive)
{
    const Point3d lo(0, 0, 0), hi(1, 1, 1);
    EXPECT_TRUE(Point3d(0, 1, 0.5).isInBox(lo, hi));
    // The bounds themselves count as inside, but there is no tolerance beyond them.
    EXPECT_FALSE(Point3d(0, 1 + 1e-12, 0.5).isInBox(lo, hi));
}

TEST(Point3dTest, ExtendBoxMovesOneEndPerAxis)
{
    Point3d lo(0, 0, 0), hi(0, 0, 0);
    Point3d(-1, 5, 0).extendBox(lo, hi);
    // On x, -1 lowers the minimum; on y, 5 raises the maximum; on z, 0 moves neither.
    expectExactly(lo, {-1, 0, 0});
    expectExactly(hi, {0, 5, 0});

    // From the inverted initial box a single point moves only the minimum.
    Point3d lo2(1e29, 1e29, 1e29), hi2(-1e29, -1e29, -1e29);
    Point3d(1, 2, 3).extendBox(lo2, hi2);
    expectExactly(lo2, {1, 2, 3});
    // The point is below the minimum on each axis, so only that end moves. Whoever reads the box
    // after a single point still finds the start value as its maximum.
    expectExactly(hi2, {-1e29, -1e29, -1e29});
}

TEST(Point3dTest, Projections)
{
    Point3d p(3, 4, 5);
    // The target's length cancels: the dot product 8 over the squared length 4 is 2, and 2 * (0,
    // 2, 0) = (0, 4, 0).
    expectExactly(p.projectOnto({0, 2, 0}), {0, 4, 0});

    Point3d q(3, 4, 5);
    expectPoint(q.removeComponentAlong({0, 0, 2}), {3, 4, 0});
    Point3d r(3, 4, 5e-7);
    expectExactly(r.removeComponentAlong({0, 0, 1}), {3, 4, 5e-7}); // component under 1e-6

    // The receiver may be the output.
    Point3d s(2, 3, 4);
    // From (0, 0, 1) the offset is (2, 3, 3); its dot product 4 over the squared length 4 gives
    // one step of (2, 0, 0). The coordinates must be read before the output is written, because
    // both are the same object.
    s.closestPointOnLine({0, 0, 1}, {2, 0, 0}, s);
    expectPoint(s, {2, 0, 1});

    const Point3d planePoint(1, 1, 1), normal(0, 0, 2);
    Point3d out;
    Point3d(1, 1 + 1e-6, 1).projectOntoPlane(planePoint, normal, out);
    // The input already lies in the plane z = 1, yet it snaps to the plane point because its
    // squared distance from it is just 1e-12.
    expectExactly(out, planePoint); // within squared distance 1e-10 of the plane point
    Point3d(5, 6, 1 + 1e-7).projectOntoPlane(planePoint, normal, out);
    expectExactly(out, {5, 6, 1 + 1e-7}); // offset along the normal under 1e-6
    Point3d(5, 6, 9).projectOntoPlane(planePoint, normal, out);
    // The offset along the unit normal is 8. The normal given has length 2, which must not stretch
    // the step.
    expectPoint(out, {5, 6, 1});
}

TEST(Point3dTest, SquaredDistances)
{
    const Point3d a(0, 0, 0), b(4, 0, 0);
    struct Case
    {
        Point3d p;
        double segment;
    };
    // Past an end the distance is taken to that end: (-3, 4, 0) is 9 + 16 = 25 from a, and (7, 0,
    // 4) is 3 past b, again 9 + 16.
    const Case cases[] = {
        {{-3, 4, 0}, 25}, // before a
        {{7, 0, 4}, 25},  // beyond b
        {{2, 3, 0}, 9},   // beside the segment
        {{0, 2, 0}, 4},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(c.p.squaredDistanceToSegment(a, b), c.segment, 1e-12) << c.p.x;

    // A zero-length segment is its point, not 0/0.
    EXPECT_EQ(Point3d(3, 4, 0).squaredDistanceToSegment(a, a), 25);

    // The line runs along x, so only the offsets in y and z count: 9 + 16 = 25.
    EXPECT_NEAR(pointLineSquaredDistance({1, 0, 0}, {7, 3, 4}, {5, 0, 0}), 25, 1e-12);
    // The plane is z = 1 and the point 3 above it, so the square is 9; the normal's length of 3
    // must cancel. The free function below takes the point as its first argument and has to agree.
    EXPECT_NEAR(Point3d(7, 3, 4).pointPlaneSquaredDistance({0, 0, 1}, {0, 0, 3}), 9, 1e-12);
    EXPECT_NEAR(pointPlaneSquaredDistance({7, 3, 4}, {0, 0, 1}, {0, 0, 3}), 9, 1e-12);
    EXPECT_EQ(Point3d::squaredDistance(a, {1, 2, 2}), 9);
    EXPECT_EQ(Point3d::distance(a, {1, 2, 2}), 3);
    EXPECT_EQ(a.distanceXY({3, 4, 100}), 5);
}

TEST(Point3dTest, ArithmeticAndScalars)
{
    Point3d p(1, 2, 3);
    expectExactly(p.plusScalar(1), {2, 3, 4});
    expectExactly(p.minusScalar(1), {0, 1, 2});
    expectExactly(Point3d::scaled(2, p), {2, 4, 6});
    expectExactly(p / 2, {0.5, 1, 1.5});
    // plusScalar and minusScalar above left p as it was, so this starts from (1, 2, 3). The
    // chained call works on p itself: 1 + 1 - 3 = -1.
    p.addScalar(1).subtractScalar(3);
    expectExactly(p, {-1, 0, 1});
    p = p; // self-assignment keeps the value
    expectExactly(p, {-1, 0, 1});
}

TEST(Point3dTest, RotationsAboutAUnitAxisAgree)
{
    // (1, 2, 2) has length 3, so this is the unit axis the comparison needs.
    const Point3d axis = Point3d(1, 2, 2) / 3;
    Point3d a(0.3, -1.2, 4), b(0.3, -1.2, 4);
    a.rodriguesRotate(axis, 0.7);
    b.rotateAroundAxis(axis, 0.7);
    expectPoint(a, b, 1e-12);
    // A rotation keeps the length, which catches an error that both methods might share.
    EXPECT_NEAR(a.length(), Point3d(0.3, -1.2, 4).length(), 1e-12);

    Point3d c(1, 0, 0);
    expectPoint(c.rotateAroundAxis({0, 0, 1}, 3.141592653589793 / 2), {0, 1, 0});

    Matrix3d m; // row order: a 90 degree turn about z
    // The other elements keep the default identity, so z passes through. By rows, (1, 2, 3) gives
    // x = -2 and y = 1; reading by columns would give (2, -1, 3).
    m.m[0] = 0, m.m[1] = -1, m.m[3] = 1, m.m[4] = 0;
    Point3d d(1, 2, 3);
    expectExactly(d.multiplyMatrix3(m), {-2, 1, 3});
}

TEST(Point2DTest, Operations)
{
    const Point2D zero;
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
    const Point2D p = (Point2D(1, 2) + Point2D(3, 5) - Point2D(1, 1)) * 2;
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 12);
    // A quarter turn counterclockwise: (x, y) becomes (-y, x).
    const Point2D q = Point2D(3, 4).perpendicular();
    EXPECT_EQ(q.x, -4);
    EXPECT_EQ(q.y, 3);
}

TEST(PointHelpersTest, LittleEndianWriters)
{
    struct Case
    {
        std::int32_t value;
        std::vector<unsigned char> bytes;
    };
    // Four different bytes in the last value show any wrong order, and -2 checks that the sign is
    // carried in two's complement.
    const Case cases[] = {
        {1, {0x01, 0x00, 0x00, 0x00}},
        {-2, {0xFE, 0xFF, 0xFF, 0xFF}},
        {0x12345678, {0x78, 0x56, 0x34, 0x12}},
    };
    for (const Case &c : cases) {
        std::ostringstream out;
        EXPECT_TRUE(writeInt32LE(out, c.value).good());
        EXPECT_EQ(bytesOf(out.str()), c.bytes) << c.value;
    }

    std::ostringstream out;
    // The writer returns its stream, so calls can be nested; the inner one writes first.
    writeFloat32LE(writeFloat32LE(out, 1.0f), -2.5f);
    // In IEEE 754 single precision 1.0 is 0x3F800000 and -2.5 is 0xC0200000, written here lowest
    // byte first.
    EXPECT_EQ(bytesOf(out.str()),
              (std::vector<unsigned char>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0}));
}

TEST(PointHelpersTest, HeapAndSmallHelpers)
{
    auto *block = static_cast<int *>(memAlloc(4 * sizeof(int)));
    ASSERT_NE(block, nullptr);
    block[3] = 42;
    // Growing a block may move it, so the old pointer is replaced at once. The value stored before
    // must come along.
    block = static_cast<int *>(memRealloc(block, 1000 * sizeof(int)));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[3], 42);
    memFree(block);

    EXPECT_EQ(ceilFloat(1.2f), 2.0f);
    // The ceiling goes toward positive infinity, so a negative value loses its fraction instead of
    // growing in size.
    EXPECT_EQ(ceilFloat(-1.2f), -1.0f);
    EXPECT_EQ(maxOf(3, 7), 7);
    EXPECT_EQ(maxOf(2.5, -1.0), 2.5);
}
