/*
 * Exercises a polyline of 3D points through its public calls: bounds, edge lengths, subdivision,
 * closing, orientation, movement and containment. Orientation and containment are judged against
 * the normal given with setNormal, and containment also needs the last point to repeat the first,
 * so the tests prepare both before asking. The bounds are stored values that can lag behind the
 * points after a move. Table-driven tests name the failing case through SCOPED_TRACE.
 */
#include "Contour3D.h"

#include "Quaterniond.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The largest finite double. Bounds and length ranges with nothing in them hold it as minimum and
// its negative as maximum, so the first real value replaces both.
constexpr double Largest = 1.7976931348623157e308;

std::vector<double> xs(const Contour3D &c)
{
    std::vector<double> out;
    for (const Point3d *p : c.points())
        out.push_back(p->x);
    return out;
}

// The square [0, 2]² of the plane z = height, closed (five points), counter-clockwise
// seen from above.
Contour3D *closedSquare(double height)
{
    const Point3d corners[] = {{0, 0, height}, {2, 0, height}, {2, 2, height}, {0, 2, height}, {0, 0, height}};
    // The caller owns the contour and has to delete it.
    return new Contour3D(corners, 5);
}

} // namespace

TEST(Contour3D, NewContourIsEmpty)
{
    Contour3D c;
    EXPECT_TRUE(c.points().empty());
    EXPECT_EQ(c.normal().x, 0);
    EXPECT_EQ(c.normal().z, 0);
    EXPECT_EQ(c.min().x, Largest);
    EXPECT_EQ(c.max().y, -Largest);
    EXPECT_FALSE(c.isCounterClockwise());
    c.updateBounds();
    EXPECT_EQ(c.min().z, Largest);
}

TEST(Contour3D, ConstructionCopiesPointsAndBounds)
{
    Point3d source[] = {{1, 5, -1}, {3, 2, 4}};
    Contour3D c(source, 2);
    source[0].x = 100;
    ASSERT_EQ(c.points().size(), 2u);
    EXPECT_EQ(c.points()[0]->x, 1);
    EXPECT_NE(c.points()[0], &source[0]);
    EXPECT_EQ(c.min().x, 1);
    EXPECT_EQ(c.min().y, 2);
    EXPECT_EQ(c.min().z, -1);
    EXPECT_EQ(c.max().x, 3);
    EXPECT_EQ(c.max().y, 5);
    EXPECT_EQ(c.max().z, 4);
    c.clear();
    EXPECT_TRUE(c.points().empty());
}

TEST(Contour3D, EdgeLengthRange)
{
    struct Case
    {
        std::string name;
        std::vector<Point3d> points;
        double shortest, longest;
    };
    // Only successive points are joined: in the first case an edge from the last point back to the
    // first would be 5 long, yet the longest is 4. Edges of length 0 are passed over, so the
    // doubled points give 2 and 2, and without any edge the range stays inverted.
    const std::vector<Case> cases = {
        {"lengths 3 then 4", {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, 3, 4},
        {"lengths falling 5 to 3", {{0, 0, 0}, {3, 4, 0}, {3, 1, 0}}, 3, 5},
        {"no closing edge", {{0, 0, 0}, {1, 0, 0}, {1, 10, 0}, {0, 0, 100}}, 1, std::sqrt(1 + 100 + 10000)},
        {"equal points add nothing", {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}}, 2, 2},
        {"one point", {{1, 1, 1}}, Largest, -Largest},
        {"no point", {}, Largest, -Largest},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Contour3D c(k.points.data(), k.points.size());
        // No case expects 0, so the call has to write both values even when there is no edge.
        double shortest = 0, longest = 0;
        c.edgeLengthRange(shortest, longest);
        EXPECT_DOUBLE_EQ(shortest, k.shortest);
        EXPECT_DOUBLE_EQ(longest, k.longest);
    }
}

TEST(Contour3D, Subdivide)
{
    struct Case
    {
        std::string name;
        std::vector<Point3d> points;
        double spacing;
        std::vector<double> xs;
    };
    const double nan = std::nan("");
    // Points go in at whole multiples of the spacing from each edge's own start; nothing carries
    // over a corner. The edge from 0.5 to 3 gets 1.5 and 2.5, and an edge of exactly 2 gets its
    // second point on top of its end. A spacing that is zero, negative, NaN or infinite leaves the
    // points alone and still returns true.
    const std::vector<Case> cases = {
        {"2.5 at 1 inserts 1 and 2", {{0, 0, 0}, {2.5, 0, 0}}, 1, {0, 1, 2, 2.5}},
        {"2 at 1 puts the second on the end", {{0, 0, 0}, {2, 0, 0}}, 1, {0, 1, 2, 2}},
        {"short edge gets nothing", {{0, 0, 0}, {0.5, 0, 0}, {3, 0, 0}}, 1, {0, 0.5, 1.5, 2.5, 3}},
        {"backwards edge", {{3, 0, 0}, {0.5, 0, 0}}, 1, {3, 2, 1, 0.5}},
        {"one point", {{1, 0, 0}}, 0.1, {1}},
        {"zero spacing", {{0, 0, 0}, {2, 0, 0}}, 0, {0, 2}},
        {"negative spacing", {{0, 0, 0}, {2, 0, 0}}, -1, {0, 2}},
        {"NaN spacing", {{0, 0, 0}, {2, 0, 0}}, nan, {0, 2}},
        {"infinite spacing", {{0, 0, 0}, {2, 0, 0}}, INFINITY, {0, 2}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Contour3D c(k.points.data(), k.points.size());
        EXPECT_TRUE(c.subdivide(k.spacing));
        const std::vector<double> got = xs(c);
        ASSERT_EQ(got.size(), k.xs.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], k.xs[i], 1e-12) << i;
    }
}

TEST(Contour3D, SubdivideFollowsTheEdgeInSpace)
{
    const Point3d ends[] = {{1, 1, 1}, {1, 4, 5}};
    Contour3D c(ends, 2);
    // The edge (0, 3, 4) is 5 long, so each step of 2 adds 1.2 to y and 1.6 to z, and two steps
    // fit before the end.
    c.subdivide(2);
    ASSERT_EQ(c.points().size(), 4u);
    EXPECT_NEAR(c.points()[1]->y, 1 + 1.2, 1e-12);
    EXPECT_NEAR(c.points()[1]->z, 1 + 1.6, 1e-12);
    EXPECT_NEAR(c.points()[2]->z, 1 + 3.2, 1e-12);
}

TEST(Contour3D, ContainsPoint)
{
    struct Case
    {
        std::string name;
        std::vector<Point3d> points;
        Point3d normal, inside, outside;
    };
    // The normal need not have unit length, as the tilted case shows. The outside point (2.5, 2.5)
    // lies in the notch of the L, within its bounding box, so a bounds check would not be enough.
    // With a zero normal the height is ignored: (1, 1, 0) is inside the square at z = 7.
    const std::vector<Case> cases = {
        {"square at z = 5, normal up", {{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}, {0, 0, 5}}, {0, 0, 1},
         {1, 1, 5}, {3, 1, 5}},
        {"vertical square, normal x", {{0, 0, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}, {0, 0, 0}}, {1, 0, 0},
         {0, 1, 1}, {0, 3, 1}},
        {"vertical square, normal y", {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {0, 0, 0}}, {0, 1, 0},
         {1, 0, 1}, {1, 0, 3}},
        {"tilted square", {{0, 0, 0}, {2, 0, 0}, {2, 2, 2}, {0, 2, 2}, {0, 0, 0}}, {0, -1, 1}, {1, 1, 1},
         {3, 1, 1}},
        // A half turn about any axis only mirrors the polygon, so the (x, y) are used as
        // they are; a mirrored L shows that they are not mirrored.
        {"L with normal down", {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}, {0, 0, 0}},
         {0, 0, -1}, {2.5, 0.5, 0}, {-2.5, 0.5, 0}},
        {"L with normal 2e-7 off down", {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0},
         {0, 0, 0}}, {2e-7, 0, -1}, {2.5, 0.5, 0}, {2.5, 2.5, 0}},
        {"zero normal uses x, y", {{0, 0, 7}, {2, 0, 7}, {2, 2, 7}, {0, 2, 7}, {0, 0, 7}}, {0, 0, 0},
         {1, 1, 0}, {1, 3, 7}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Contour3D c(k.points.data(), k.points.size());
        c.setNormal(k.normal);
        EXPECT_TRUE(c.containsPoint(k.inside));
        EXPECT_FALSE(c.containsPoint(k.outside));
    }
}

// The edge from the last point to the first is not implied: until close() repeats the first point,
// even (1, 1, 0) counts as outside.
TEST(Contour3D, OpenTriangleContainsNothing)
{
    const Point3d corners[] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    Contour3D c(corners, 3);
    c.setNormal({0, 0, 1});
    EXPECT_FALSE(c.containsPoint({1, 1, 0}));
    c.close();
    EXPECT_TRUE(c.containsPoint({1, 1, 0}));
}

TEST(Contour3D, Close)
{
    // A gap of 5e-7 counts as closed and adds no point, while the 2e-6 further down does not; the
    // tolerance lies between the two.
    const Point3d nearlyClosed[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 5e-7}};
    Contour3D c(nearlyClosed, 4);
    c.close();
    EXPECT_EQ(c.points().size(), 4u);

    const Point3d open[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 2e-6}};
    Contour3D d(open, 4);
    d.close();
    ASSERT_EQ(d.points().size(), 5u);
    EXPECT_EQ(d.points().back()->z, 0);
    // The ends must be two separate points with equal coordinates. A shared pointer would be moved
    // twice by a walk over points() that shifts each entry.
    EXPECT_NE(d.points().back(), d.points().front());

    Contour3D empty;
    empty.close();
    EXPECT_TRUE(empty.points().empty());
}

TEST(Contour3D, Orientation)
{
    // Four points without the repeated first one: orientation does not need a closed contour.
    const Point3d ccwFromAbove[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    struct Case
    {
        std::string name;
        Point3d normal;
        bool reversed, expected;
    };
    const std::vector<Case> cases = {
        {"normal up", {0, 0, 1}, false, true},
        {"normal down", {0, 0, -1}, false, false},
        {"long normal up", {0, 0, 3}, false, true},
        {"reversed, normal up", {0, 0, 1}, true, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Contour3D c(ccwFromAbove, 4);
        if (k.reversed)
            c.reverse();
        c.setNormal(k.normal);
        EXPECT_EQ(c.computeOrientation(), k.expected);
        EXPECT_EQ(c.isCounterClockwise(), k.expected);
        EXPECT_NEAR(c.normal().length(), 1, 1e-12);
    }
    // Without a normal, or with two points, the stored flag stays.
    Contour3D c(ccwFromAbove, 4);
    // Brings the flag to true first. The contour is then reversed without a normal to judge it by,
    // and the old answer remains.
    c.setNormal({0, 0, 1});
    c.computeOrientation();
    c.setNormal({0, 0, 0});
    c.reverse();
    EXPECT_TRUE(c.computeOrientation());
    // The flag of a new contour is false, and two points enclose no area that could change it.
    Contour3D two(ccwFromAbove, 2);
    two.setNormal({0, 0, 1});
    EXPECT_FALSE(two.computeOrientation());
}

TEST(Contour3D, OffsetAndRotate)
{
    Contour3D *c = closedSquare(0);
    c->setNormal({0, 0, 2});
    // The distance is measured along the unit normal: (0, 0, 2) with 1.5 lifts the points by 1.5,
    // not by 3.
    c->offsetAlongNormal(1.5);
    EXPECT_EQ(c->normal().z, 1);
    for (const Point3d *p : c->points())
        EXPECT_EQ(p->z, 1.5);
    // The bounds wait for updateBounds, or a rotation.
    EXPECT_EQ(c->max().z, 0);

    // A quarter turn about x through (0, 0, 1.5) stands the square up along z.
    c->rotate(Quaterniond(M_PI / 2, {1, 0, 0}), {0, 0, 1.5});
    // The turn sends y to z and z to -y, so the normal becomes (0, -1, 0), and y from 0 to 2
    // becomes z from 1.5 to 3.5.
    EXPECT_NEAR(c->normal().y, -1, 1e-12);
    EXPECT_NEAR(c->min().y, 0, 1e-12);
    EXPECT_NEAR(c->max().y, 0, 1e-12);
    EXPECT_NEAR(c->min().z, 1.5, 1e-12);
    EXPECT_NEAR(c->max().z, 3.5, 1e-12);
    EXPECT_NEAR(c->max().x, 2, 1e-12);
    delete c;
}

TEST(Contour3D, ContainsContour)
{
    Contour3D *outer = closedSquare(0);
    outer->setNormal({0, 0, 1});
    const Point3d small[] = {{0.5, 0.5, 0}, {1.5, 0.5, 0}, {1.5, 1.5, 0}, {0.5, 0.5, 0}};
    // Its first point is inside the square and others are not, so testing one point would not do.
    const Point3d straddling[] = {{0.5, 0.5, 0}, {3, 0.5, 0}, {3, 1.5, 0}, {0.5, 0.5, 0}};
    const Point3d outside[] = {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 5, 0}};
    EXPECT_EQ(outer->containsContour(Contour3D(small, 4)), 1);
    EXPECT_EQ(outer->containsContour(Contour3D(straddling, 4)), 0);
    EXPECT_EQ(outer->containsContour(Contour3D(outside, 4)), 0);
    // A contour without points counts as not contained.
    EXPECT_EQ(outer->containsContour(Contour3D()), 0);
    delete outer;
}
