/*
 * Checks the geometry that finds where a prism, swept from a quadrilateral along a direction, cuts
 * a box. The tests go from the inside out: two quadrilaterals in one plane are clipped against
 * each other, then a box face is clipped by the prism and the overlap carried back onto the face,
 * then the points of the box faces are gathered without repeats. The outputs are treated as
 * unordered sets of points, so corner order is left open. A separate pair of tests covers a
 * tolerant point-in-polygon check in 2D.
 */
#include "PickPrism.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Holds four corners and hands out the pointer list the clipping takes.
struct Corners
{
    Point3d points[4];
    // The pointers lead into this object's own array, so the list may be used only while the
    // object lives and stays where it is.
    std::vector<Point3d *> list() { return {&points[0], &points[1], &points[2], &points[3]}; }
};

// With x0 < x1 and y0 < y1 the corners run counterclockwise seen from +z; they must follow the
// outline, not cross it.
Corners square(double x0, double y0, double x1, double y1, double z)
{
    return {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}};
}

bool contains(const std::vector<Point3d> &points, const Point3d &p)
{
    // isSame allows a distance of about 1e-6, so rounding in the clipping does not hide a match.
    return std::any_of(points.begin(), points.end(), [&](const Point3d &q) { return q.isSame(p); });
}

// A square of the given half side in the plane through centre normal to direction.
Corners prismAround(const Point3d &centre, const Point3d &direction, double half)
{
    // The two cross products give unit vectors at right angles to the direction and to each other.
    // The direction must not run along y, or the first product is zero and the square collapses to
    // a point.
    Point3d e1 = direction.cross({0, 1, 0});
    e1.makeUnit();
    Point3d e2 = direction.cross(e1);
    e2.makeUnit();
    return {{centre - e1 * half - e2 * half, centre + e1 * half - e2 * half,
             centre + e1 * half + e2 * half, centre - e1 * half + e2 * half}};
}

// Keeps the first of several matching points. The clipping may report a corner more than once, and
// the tests count places, not entries.
std::vector<Point3d> distinct(const std::vector<Point3d> &points)
{
    std::vector<Point3d> result;
    for (const Point3d &p : points) {
        if (!contains(result, p))
            result.push_back(p);
    }
    return result;
}

} // namespace

TEST(ClipCoplanarQuads, AppendsTheOverlapCornersAndCrossings)
{
    Corners a = square(0, 0, 2, 2, 0);
    Corners b = square(1, 1, 3, 3, 0);
    std::vector<Point3d> out = {{9, 9, 9}};
    const int count = clipCoplanarQuads(a.list(), b.list(), out);
    // The result is the length of the whole list, marker included, not the number of points added
    // by this call.
    EXPECT_EQ(count, static_cast<int>(out.size()));
    EXPECT_TRUE(out.front().isSame({9, 9, 9})) << "appends, keeps what was there";
    // The marker has to go before the corners are counted, or there would be five.
    out.erase(out.begin());
    const std::vector<Point3d> overlap = distinct(out);
    ASSERT_EQ(overlap.size(), 4u);
    // (1, 1) is the corner of b inside a, (2, 2) the corner of a inside b, and the other two are
    // where the edges cross.
    for (const Point3d &p : {Point3d(1, 1, 0), Point3d(2, 1, 0), Point3d(2, 2, 0), Point3d(1, 2, 0)})
        EXPECT_TRUE(contains(overlap, p)) << p.x << ", " << p.y;
}

TEST(ClipCoplanarQuads, DegenerateOrDisjointGiveNothing)
{
    Corners a = square(0, 0, 2, 2, 0);
    // The first three corners lie on one line, so they span no plane even though the fourth is off
    // it.
    Corners collinear = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}};
    std::vector<Point3d> out;
    EXPECT_EQ(clipCoplanarQuads(collinear.list(), a.list(), out), 0);
    // Both argument orders are tried, since the bad quadrilateral can be the one that clips or the
    // one being clipped.
    EXPECT_EQ(clipCoplanarQuads(a.list(), collinear.list(), out), 0);
    EXPECT_TRUE(out.empty());
    Corners far = square(5, 5, 6, 6, 0);
    EXPECT_EQ(clipCoplanarQuads(a.list(), far.list(), out), 0);
    std::vector<Point3d *> three = a.list();
    three.pop_back();
    EXPECT_EQ(clipCoplanarQuads(three, a.list(), out), 0) << "not a quadrilateral";
    Corners nan = square(0, 0, 2, 2, 0);
    // Comparisons with NaN are false, so a test for a value that is too small does not catch it;
    // the NaN case needs to be tried by itself.
    nan.points[3].y = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(clipCoplanarQuads(nan.list(), a.list(), out), 0);
    EXPECT_EQ(clipCoplanarQuads(a.list(), nan.list(), out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(ClipBoxFaceByPrism, MovesTheOverlapBackOntoTheFace)
{
    Corners face = square(0, 0, 1, 1, 1);
    // The prism starts at z = 5 and looks down on the face at z = 1, so the two are not coplanar
    // until one is moved along the direction.
    Corners prism = square(0.25, 0.25, 0.75, 0.75, 5);
    std::vector<Point3d> out = {{9, 9, 9}};
    const int count = clipBoxFaceByPrism(face.list(), prism.list(), {0, 0, -1}, out);
    EXPECT_EQ(count, static_cast<int>(out.size()));
    const std::vector<Point3d> overlap = distinct(out);
    // Unlike clipCoplanarQuads, which appends, this call empties the list; a marker left in it
    // would make five places.
    ASSERT_EQ(overlap.size(), 4u) << "cleared first";
    for (const Point3d &p : {Point3d(0.25, 0.25, 1), Point3d(0.75, 0.25, 1), Point3d(0.75, 0.75, 1),
                             Point3d(0.25, 0.75, 1)})
        EXPECT_TRUE(contains(overlap, p)) << p.x << ", " << p.y;

    // An oblique prism: the overlap is carried along the direction back to z = 1.
    const Point3d oblique(0.1, 0, -1);
    // From z = 6 down to z = 1 the direction (0.1, 0, -1) is followed 5 times, which moves x by
    // 0.5. The prism's centre therefore lands on (0.5, 0.5, 1), the middle of the face.
    Corners slanted = prismAround({0, 0.5, 6}, oblique, 0.2);
    ASSERT_GT(clipBoxFaceByPrism(face.list(), slanted.list(), oblique, out), 0);
    for (const Point3d &p : out) {
        EXPECT_NEAR(p.z, 1, 1e-12);
        // The bound is half the square's diagonal, about 0.283. It is loose, but an overlap not
        // shifted along the direction would lie around x = 0 and miss it.
        EXPECT_NEAR(p.x, 0.5, 0.2 * std::sqrt(2.0) + 1e-9);
    }
}

TEST(ClipBoxFaceByPrism, FaceAlongTheDirectionGivesNothing)
{
    // This face lies in the plane x = 0, which contains the sweep direction, so points cannot be
    // carried along that direction onto it.
    Corners side = {{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}};
    Corners prism = square(-1, -1, 2, 2, 5);
    std::vector<Point3d> out = {{9, 9, 9}};
    EXPECT_EQ(clipBoxFaceByPrism(side.list(), prism.list(), {0, 0, -1}, out), 0);
    EXPECT_TRUE(out.empty());
    Corners face = square(0, 0, 1, 1, 1);
    EXPECT_EQ(clipBoxFaceByPrism(face.list(), prism.list(), {0, 0, 0}, out), 0) << "no direction";
}

TEST(PrismBoxIntersection, MissingPrismFindsNothing)
{
    Corners prism = square(5, 5, 6, 6, 10);
    std::vector<Point3d> out = {{9, 9, 9}};
    EXPECT_EQ(prismBoxIntersection({0, 0, 0}, {1, 1, 1}, prism.list(), {0, 0, -1}, out), 0);
    // The marker must be gone even when nothing is found, so old points are not taken for hits.
    EXPECT_TRUE(out.empty());
}

TEST(PrismBoxIntersection, CoveringPrismFindsTheSilhouetteCorners)
{
    Corners prism = square(-1, -1, 2, 2, 10);
    std::vector<Point3d> out;
    // The faces z = 0 and z = 1 give four corners each; the four side faces run along the prism
    // and add none.
    ASSERT_EQ(prismBoxIntersection({0, 0, 0}, {1, 1, 1}, prism.list(), {0, 0, -1}, out), 8);
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: 5 is binary 101, so x = 1, y = 0, z = 1.
        const Point3d corner(i & 1, (i >> 1) & 1, (i >> 2) & 1);
        EXPECT_TRUE(contains(out, corner)) << corner.x << corner.y << corner.z;
    }
}

TEST(PrismBoxIntersection, ParallelFacesGiveNoPointsAndNoneRepeat)
{
    // Swept along (1, 1, 0), a band 0.25 <= z <= 0.75: the z faces run along the
    // prism, so every point lies on the x and y faces inside the band.
    const Point3d across = Point3d(1, -1, 0) * (5 / std::sqrt(2.0));
    // The band starts on the box's diagonal and reaches 5 to either side, far past the box, so
    // only its limits in z cut anything.
    const Point3d middle(-1, -1, 0);
    Corners prism = {{middle - across + Point3d(0, 0, 0.25), middle + across + Point3d(0, 0, 0.25),
                      middle + across + Point3d(0, 0, 0.75), middle - across + Point3d(0, 0, 0.75)}};
    std::vector<Point3d> out;
    ASSERT_GT(prismBoxIntersection({0, 0, 0}, {1, 1, 1}, prism.list(), {1, 1, 0}, out), 0);
    // Both start values lie far outside the box, so the first point replaces them.
    double lowest = 1e9, highest = -1e9;
    for (const Point3d &p : out) {
        EXPECT_GT(p.z, 0.25 - 1e-9);
        EXPECT_LT(p.z, 0.75 + 1e-9);
        lowest = std::min(lowest, p.z);
        highest = std::max(highest, p.z);
    }
    // The points must also reach both limits; staying inside the band would be true of a band cut
    // too narrow.
    EXPECT_NEAR(lowest, 0.25, 1e-9);
    EXPECT_NEAR(highest, 0.75, 1e-9);

    // An oblique prism touches faces that share corners; none is listed twice.
    const Point3d oblique(0.3, 0.2, -1);
    // The square sits ten direction lengths before the box centre, and its half side of 5 is far
    // more than the box's half diagonal of 0.87, so the whole box is covered.
    Corners wide = prismAround(Point3d(0.5, 0.5, 0.5) - oblique * 10, oblique, 5);
    ASSERT_GT(prismBoxIntersection({0, 0, 0}, {1, 1, 1}, wide.list(), oblique, out), 0);
    // The comparison is operator== with its tolerance, so near copies count as repeats too.
    for (std::size_t i = 0; i < out.size(); ++i)
        for (std::size_t j = i + 1; j < out.size(); ++j)
            EXPECT_FALSE(out[i] == out[j]) << i << " and " << j;
}

TEST(PointInPolygon2D, TolerantClosedPolygonTest)
{
    // The first vertex is repeated at the end to close the outline.
    const std::vector<Point2D> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    struct Case
    {
        const char *name;
        double x, y;
        bool expected;
    } cases[] = {
        {"inside", 1, 1, true},
        {"outside", 3, 1, false},
        {"on a vertex", 2, 2, true},
        {"on an edge", 2.0000005, 1, true},
        {"on a horizontal edge", 1, 0, true},
        {"just outside an edge", 2.00001, 1, false},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 1, false},
    };
    // The point 5e-7 beyond the edge x = 2 still counts as on it and the one 1e-5 beyond does not,
    // so the tolerance lies between the two.
    for (const Case &c : cases)
        EXPECT_EQ(pointInPolygon2D(square, c.x, c.y), c.expected) << c.name;
    // The point is inside this triangle, but without the closing vertex the list is too short to
    // be accepted.
    EXPECT_FALSE(pointInPolygon2D({{0, 0}, {2, 0}, {1, 2}}, 1, 0.5)) << "three points";
}

TEST(PointInPolygon2D, VerticesLevelWithThePointKeepTheAnswer)
{
    // The notch vertex (2, 2) is only touched by the line y = 2.
    const std::vector<Point2D> notch = {{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}, {0, 0}};
    // To the right of (1, 2) the line meets the notch vertex and the edge x = 4. The vertex has to
    // count as zero or two crossings; counted once it would make the total even and put the point
    // outside.
    EXPECT_TRUE(pointInPolygon2D(notch, 1, 2));
    EXPECT_TRUE(pointInPolygon2D(notch, 3, 2));
    EXPECT_FALSE(pointInPolygon2D(notch, -1, 2));
    EXPECT_FALSE(pointInPolygon2D(notch, 5, 2));
    // The diamond's side vertices are crossed by the line y = 2.
    const std::vector<Point2D> diamond = {{2, 0}, {4, 2}, {2, 4}, {0, 2}, {2, 0}};
    // Here the vertex (4, 2) joins an edge from below to one from above and must count exactly
    // once; zero or two crossings would put (1, 2) outside.
    EXPECT_TRUE(pointInPolygon2D(diamond, 1, 2));
    EXPECT_TRUE(pointInPolygon2D(diamond, 3, 2));
    EXPECT_FALSE(pointInPolygon2D(diamond, 5, 2));
}
