#include "Capsule2D.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

void setUp(Capsule2D &capsule, Point2D a, Point2D b, double r)
{
    capsule.setRadius(r);
    capsule.setStart(a.x, a.y);
    capsule.setEnd(b.x, b.y);
    capsule.prepare();
}

// The slow path: the covered stretch of the line at `fixed`, from a coarse scan of
// contains() for an inside point and bisection out to each boundary.
bool sampledSpan(const Capsule2D &capsule, bool column, double fixed, double out[2])
{
    const auto inside = [&](double t) { return column ? capsule.contains(fixed, t) : capsule.contains(t, fixed); };
    double seed = 0;
    bool found = false;
    for (double t = -12; t <= 12 && !found; t += 0.01)
        if (inside(t)) {
            seed = t;
            found = true;
        }
    if (!found)
        return false;
    const auto boundary = [&](double outside) {
        double in = seed;
        for (int i = 0; i < 60; ++i) {
            const double middle = (in + outside) / 2;
            (inside(middle) ? in : outside) = middle;
        }
        return in;
    };
    out[0] = boundary(-20);
    out[1] = boundary(20);
    return true;
}

struct SegmentCase
{
    std::string name;
    Point2D a;
    Point2D b;
};

const std::vector<SegmentCase> &segmentCases()
{
    static const std::vector<SegmentCase> cases = {
        {"sloped", {0, 0}, {3, 2}},        {"sloped, ends swapped", {3, 2}, {0, 0}},
        {"steep", {0, 0}, {0.5, 4}},       {"falling", {-1, 3}, {2, -1}},
        {"vertical", {1, 0}, {1, 3}},      {"vertical, downward", {1, 3}, {1, 0}},
        {"horizontal", {0, 1}, {3, 1}},    {"horizontal, leftward", {3, 1}, {0, 1}},
        {"zero length", {1, 1}, {1, 1}},
    };
    return cases;
}

} // namespace

// The boundary and span queries agree with a scan of contains() across every line through
// the capsule, for sloped, vertical, horizontal and zero-length segments; none gives NaN
// (no query divides by a zero extent).
TEST(Capsule2DTest, QueriesAgreeWithSampledInsideTest)
{
    constexpr double R = 1.5;
    constexpr double Tolerance = 1e-4;
    const double wide = std::numeric_limits<double>::max();
    for (const SegmentCase &c : segmentCases()) {
        SCOPED_TRACE(c.name);
        Capsule2D capsule;
        setUp(capsule, c.a, c.b, R);
        const double lowX = std::min(c.a.x, c.b.x) - R, highX = std::max(c.a.x, c.b.x) + R;
        const double lowY = std::min(c.a.y, c.b.y) - R, highY = std::max(c.a.y, c.b.y) + R;
        // Lines through the middle of the capsule, away from its tangent points.
        for (double x = lowX + 0.01; x < highX - 0.01; x += 0.0937) {
            double expected[2], span[2];
            ASSERT_TRUE(sampledSpan(capsule, true, x, expected));
            ASSERT_TRUE(capsule.columnSpan(x, -wide, wide, span)) << "x " << x;
            EXPECT_NEAR(span[0], expected[0], Tolerance) << "x " << x;
            EXPECT_NEAR(span[1], expected[1], Tolerance) << "x " << x;
            EXPECT_NEAR(capsule.bottomAt(x), expected[0], Tolerance) << "x " << x;
            EXPECT_NEAR(capsule.topAt(x), expected[1], Tolerance) << "x " << x;
        }
        for (double y = lowY + 0.01; y < highY - 0.01; y += 0.0937) {
            double expected[2], span[2];
            ASSERT_TRUE(sampledSpan(capsule, false, y, expected));
            ASSERT_TRUE(capsule.rowSpan(y, -wide, wide, span)) << "y " << y;
            EXPECT_NEAR(span[0], expected[0], Tolerance) << "y " << y;
            EXPECT_NEAR(span[1], expected[1], Tolerance) << "y " << y;
            EXPECT_NEAR(capsule.leftAt(y), expected[0], Tolerance) << "y " << y;
            EXPECT_NEAR(capsule.rightAt(y), expected[1], Tolerance) << "y " << y;
        }
        // Lines that miss the capsule cover nothing.
        double span[2];
        EXPECT_FALSE(capsule.columnSpan(highX + 0.1, -wide, wide, span));
        EXPECT_FALSE(capsule.rowSpan(lowY - 0.1, -wide, wide, span));
    }
}

// The boundary queries exactly where a straight edge of a vertical, horizontal or
// zero-length capsule has no extent give the disc's boundary, never NaN.
TEST(Capsule2DTest, BoundaryAtAZeroExtentEdgeIsFinite)
{
    struct Case
    {
        std::string name;
        Point2D a, b;
        double x, top, bottom; // a column on the capsule's side
        double y, right, left; // a row on its bottom or top
    };
    const std::vector<Case> cases = {
        {"vertical", {1, 0}, {1, 3}, 2, 3, 0, 0, 2, 0},
        {"horizontal", {0, 1}, {3, 1}, 0, 2, 0, 2, 3, 0},
        {"zero length", {1, 1}, {1, 1}, 1, 2, 0, 1, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Capsule2D capsule;
        setUp(capsule, c.a, c.b, 1);
        EXPECT_DOUBLE_EQ(capsule.topAt(c.x), c.top);
        EXPECT_DOUBLE_EQ(capsule.bottomAt(c.x), c.bottom);
        EXPECT_DOUBLE_EQ(capsule.rightAt(c.y), c.right);
        EXPECT_DOUBLE_EQ(capsule.leftAt(c.y), c.left);
    }
}

// A point at distance exactly r is inside (tolerance 1e-6), one just beyond is not; a
// zero-length segment is the disc of radius r.
TEST(Capsule2DTest, ContainsUpToTheRadius)
{
    struct Case
    {
        std::string name;
        Point2D a, b, p;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"beside the segment at r", {0, 0}, {4, 0}, {2, 1}, true},
        {"beside, beyond r", {0, 0}, {4, 0}, {2, 1 + 2e-6}, false},
        {"past an end at r", {0, 0}, {4, 0}, {5, 0}, true},
        {"diagonal at r", {0, 0}, {3, 4}, {-0.8, 0.6}, true},
        {"disc at r", {1, 1}, {1, 1}, {1.6, 1.8}, true},
        {"disc beyond r", {1, 1}, {1, 1}, {1.6, 1.81}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Capsule2D capsule;
        setUp(capsule, c.a, c.b, 1);
        EXPECT_EQ(capsule.contains(c.p.x, c.p.y), c.inside);
    }
}

// A span that reaches into the query interval by no more than 0.00001 does not overlap it.
TEST(Capsule2DTest, SpanOverlapNeedsMoreThanTheMargin)
{
    Capsule2D capsule;
    setUp(capsule, {0, 0}, {2, 0}, 1); // covers y in [-1, 1] at x = 1, x in [-1, 3] at y = 0
    double span[2];
    EXPECT_FALSE(capsule.columnSpan(1, 1 - 0.000005, 5, span));
    EXPECT_TRUE(capsule.columnSpan(1, 0.9, 5, span));
    EXPECT_FALSE(capsule.rowSpan(0, -5, -1 + 0.000005, span));
    EXPECT_TRUE(capsule.rowSpan(0, -5, -0.9, span));
}
