#include "Perforator.h"

#include "MeshShapes.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

// The cutter alone: its geometry from the parameters, its mesh and the tests against it.

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct Parameters
{
    double baseRadius;
    double topRadius;
    double length;
    Point3d direction{0, 0, 1};
};

void setUp(Perforator &perforator, const Parameters &p, const Point3d &position = {})
{
    perforator.setPosition(position);
    perforator.setDirection(p.direction);
    perforator.setBaseRadius(p.baseRadius);
    perforator.setTopRadius(p.topRadius);
    perforator.setLength(p.length);
}

// An object to own the cutter's shell.
struct CutterOnObject
{
    StlObject object;
    Perforator perforator;

    explicit CutterOnObject(const Parameters &p, const Point3d &position = {})
    {
        perforator.setObject(&object);
        setUp(perforator, p, position);
        perforator.rebuild();
    }
};

// Signed volume enclosed by the cutter triangles.
double enclosedVolume(const Perforator &perforator)
{
    double six = 0;
    for (const StlTriangle *t : perforator.cutterTriangles()) {
        const Point3d a = t->vertex(0)->position(), b = t->vertex(1)->position(), c = t->vertex(2)->position();
        six += a.dot(b.cross(c));
    }
    return six / 6;
}

// Every cutter edge joins exactly two cutter triangles.
bool isClosed(const Perforator &perforator)
{
    for (const StlTriangle *t : perforator.cutterTriangles())
        for (int slot = 0; slot < 3; ++slot)
            if (t->edge(slot)->triangleCount() != 2)
                return false;
    return true;
}

} // namespace

// The three cutter shapes and where their effective ends lie: the requested radii hold at
// the clicked point and at the requested length in every case.
TEST(PerforatorTest, GeometryOfTheThreeShapes)
{
    struct Case
    {
        const char *name;
        Parameters parameters;
        double cosine, sine, baseRadius, topRadius, length, baseBehind;
        std::size_t triangles;
    };
    const double d = std::sqrt(1 + 100.0);
    const double fastD = std::sqrt(81 + 100.0);
    const Case cases[] = {
        {"cylinder", {1, 1, 10}, 1, 0, 1, 1, 12.4, 1.2, 116},
        {"frustum", {2, 1, 10}, 10 / d, 1 / d, 2.24, 0.88, 13.6, 2.4, 116},
        // Closes 1/0.9 mm past the requested length: the far end is the requested apex.
        {"cone closing before the far end", {10, 1, 10}, 10 / fastD, 9 / fastD, 20.8, 0, 12 + 10 + 1 / 0.9, 12, 58},
        // Widens so fast that the extended base would pass the apex 1/0.9 mm behind the point.
        {"cone widening from its apex", {1, 10, 10}, 10 / fastD, 9 / fastD, 0, 20.8, 1 / 0.9 + 10 + 12, 1 / 0.9, 58},
    };
    const Point3d position(1, 2, 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CutterOnObject cutter(c.parameters, position);
        const Perforator &p = cutter.perforator;
        EXPECT_NEAR(p.cosine(), c.cosine, 1e-12);
        EXPECT_NEAR(p.sine(), c.sine, 1e-12);
        EXPECT_NEAR(p.effectiveBaseRadius(), c.baseRadius, 1e-9);
        EXPECT_NEAR(p.effectiveTopRadius(), c.topRadius, 1e-9);
        EXPECT_NEAR(p.effectiveLength(), c.length, 1e-9);
        EXPECT_NEAR(p.basePoint().z, position.z - c.baseBehind, 1e-9);
        EXPECT_NEAR(p.direction().z, c.length, 1e-9);
        // The band is the gap between the larger circle and its inscribed 30-gon.
        const double larger = std::max(c.baseRadius, c.topRadius);
        EXPECT_NEAR(p.bandWidth(), 0.005478 * larger, 1e-6 * larger);
        EXPECT_EQ(p.cutterTriangles().size(), c.triangles);
        EXPECT_TRUE(isClosed(p));
        EXPECT_GT(enclosedVolume(p), 0); // outward faces
        // The true cone passes through the requested radii (the frame's u is radial).
        for (const auto &[along, radius] : {std::make_pair(0.0, c.parameters.baseRadius),
                                            std::make_pair(c.parameters.length, c.parameters.topRadius)}) {
            const Point3d centre = position + Point3d(0, 0, along);
            EXPECT_TRUE(p.containsPoint(centre + p.frameU() * (radius - 0.001)));
            EXPECT_FALSE(p.containsPoint(centre + p.frameU() * (radius + 0.001)));
        }
    }
}

TEST(PerforatorTest, FrameIsRightHandedAndPerpendicular)
{
    for (const Point3d &direction : {Point3d(0, 0, -3), Point3d(1, 2, 3), Point3d(-5, 0.1, 0)}) {
        Perforator p;
        setUp(p, {1, 1, 5, direction});
        EXPECT_FALSE(p.rebuild()); // no object: geometry and frame only
        EXPECT_FALSE(p.hasCutter());
        Point3d axis = direction;
        axis.normalize();
        EXPECT_NEAR(p.frameU().dot(axis), 0, 1e-12);
        EXPECT_NEAR(p.frameV().dot(axis), 0, 1e-12);
        EXPECT_NEAR(p.frameU().cross(p.frameV()).dot(axis), 1, 1e-12);
        EXPECT_NEAR(p.effectiveLength(), 5 + 2.4, 1e-12);
    }
}

// Points of a cylinder of radius 1 from z = -1.2 to 11.2: the band is decided by the
// polygonal mesh, end planes and the apex count as surface.
TEST(PerforatorTest, PointClassification)
{
    CutterOnObject cylinder({1, 1, 10});
    const Perforator &p = cylinder.perforator;
    const double halfStep = 3.141592653 / 30;
    const Point3d u = p.frameU(), v = p.frameV();
    const auto atAngle = [&](double radius, double theta, double z) {
        return u * (radius * std::cos(theta)) + v * (radius * std::sin(theta)) + Point3d(0, 0, z);
    };
    const double polygonMid = std::cos(halfStep); // the polygon edge's midpoint radius
    struct Case
    {
        const char *name;
        Point3d point;
        int expected;
    };
    const Case cases[] = {
        {"on the axis", {0, 0, 5}, 1},
        {"well inside", atAngle(0.9, 0.3, 5), 1},
        {"far outside", atAngle(1.5, 0.3, 5), -1},
        {"beyond the far end", {0, 0, 11.3}, -1},
        {"on the base plane inside the radius", {0.1, 0.2, -1.2}, 0},
        {"on the far plane inside the radius", {0.1, 0.2, 11.2}, 0},
        {"on a side edge", atAngle(1, 0, 5), 0},
        // On the chord between the ring points at angles 0 and 2 · halfStep, off its middle.
        {"on a side triangle", atAngle(1, 0, 5) * 0.7 + atAngle(1, 2 * halfStep, 5) * 0.3, 0},
        {"in the band outside the polygon", atAngle(0.999, halfStep, 5), -1},
        {"just inside the polygon", atAngle(polygonMid - 0.0001, halfStep, 5), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p.classifyPoint(c.point), c.expected);
    }

    CutterOnObject cone({10, 1, 10});
    EXPECT_EQ(cone.perforator.classifyPoint(cone.perforator.apex()), 0);
    EXPECT_EQ(cone.perforator.classifyPoint(cone.perforator.apex() + Point3d(0.001, 0, 0)), -1);
}

TEST(PerforatorTest, TriangleClassification)
{
    CutterOnObject cylinder({1, 1, 10});
    const Perforator &p = cylinder.perforator;
    const auto classify = [&](const Point3d &a, const Point3d &b, const Point3d &c) {
        StlVertex va(a), vb(b), vc(c);
        StlTriangle t;
        t.setVertex(0, &va);
        t.setVertex(1, &vb);
        t.setVertex(2, &vc);
        const int result = p.classifyTriangle(t);
        EXPECT_EQ(p.triangleInside(t), result == 1);
        return result;
    };
    // All three corners on the cutter surface: inside, so it is removed.
    const StlTriangle &side = *p.cutterTriangles().front();
    EXPECT_EQ(classify(side.vertex(0)->position(), side.vertex(1)->position(), side.vertex(2)->position()), 1);
    EXPECT_EQ(classify({0, 0, 1}, {0.5, 0, 1}, {0, 0.5, 2}), 1);
    EXPECT_EQ(classify({0, 0, 1}, {5, 0, 1}, {0, 0.5, 2}), 0);
    EXPECT_EQ(classify({3, 0, 1}, {5, 0, 1}, {3, 2, 2}), -1);
}

TEST(PerforatorTest, SharedCornerVerdictsGiveTheAnswersOfSingleTriangles)
{
    // Pieces share corners, inside, outside and on the cutter surface; a verdict kept
    // from one piece must answer for the next, in either order.
    CutterOnObject cylinder({1, 1, 10});
    const Perforator &p = cylinder.perforator;
    const StlTriangle &side = *p.cutterTriangles().front();
    StlVertex in1(Point3d(0, 0, 1)), in2(Point3d(0.5, 0, 1)), in3(Point3d(0, 0.5, 2));
    StlVertex out1(Point3d(5, 0, 1)), out2(Point3d(3, 2, 2));
    StlVertex on0(side.vertex(0)->position()), on1(side.vertex(1)->position()), on2(side.vertex(2)->position());
    const std::vector<std::array<StlVertex *, 3>> corners = {
        {&in1, &in2, &in3}, {&in1, &in2, &out1}, {&out1, &in3, &in2}, {&out1, &out2, &in1},
        {&on0, &on1, &on2}, {&on0, &on1, &in1}, {&on2, &out2, &on1}, {&in3, &on0, &on2},
    };
    std::vector<StlTriangle> pieces(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i)
        for (int k = 0; k < 3; ++k)
            pieces[i].setVertex(k, corners[i][k]);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "in order");
        Perforator::CornerVerdicts known;
        for (std::size_t n = 0; n < pieces.size(); ++n) {
            const StlTriangle &t = pieces[reversed ? pieces.size() - 1 - n : n];
            EXPECT_EQ(p.triangleInside(t, known), p.triangleInside(t));
        }
    }
    int inside = 0;
    for (const StlTriangle &t : pieces)
        inside += p.triangleInside(t) ? 1 : 0;
    EXPECT_EQ(inside, 4); // the inside triple, the surface triple and the two mixing them
}

TEST(PerforatorTest, SegmentCrossings)
{
    struct Case
    {
        const char *name;
        Parameters parameters;
        Point3d a, b;
        bool crosses;
    };
    const Case cases[] = {
        {"both ends inside", {1, 1, 10}, {0, 0, 1}, {0.5, 0, 2}, false},
        {"one end inside", {1, 1, 10}, {0, 0, 1}, {5, 0, 2}, true},
        {"through the side", {1, 1, 10}, {-5, 0.2, 4}, {5, 0.3, 4}, true},
        {"beside the cylinder", {1, 1, 10}, {-5, 1.5, 4}, {5, 1.5, 4}, false},
        {"below the base", {1, 1, 10}, {-5, 0, -2}, {5, 0, -2}, false},
        {"along the axis through both ends", {1, 1, 10}, {0, 0.1, -3}, {0, 0.2, 14}, true},
        {"through the frustum's side", {2, 1, 10}, {-5, 0.2, 4}, {5, 0.3, 4}, true},
        {"past the cone's apex", {10, 1, 10}, {-5, 0, 11.5}, {5, 0, 11.5}, false},
        {"through the cone near its apex", {10, 1, 10}, {-5, 0, 10.5}, {5, 0, 10.5}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CutterOnObject cutter(c.parameters);
        EXPECT_EQ(cutter.perforator.segmentCrossesCutter(c.a, c.b), c.crosses);
    }
}

// The cell test accepts every cell that holds a point of the cutter and refuses cells
// far from it.
TEST(PerforatorTest, CellsThatMayTouch)
{
    for (const Parameters &parameters : {Parameters{1, 1, 10}, Parameters{2, 0.5, 10}, Parameters{10, 1, 10},
                                         Parameters{1, 10, 10, {1, 1, 0}}}) {
        CutterOnObject cutter(parameters);
        const Perforator &p = cutter.perforator;
        for (const StlTriangle *t : p.cutterTriangles()) {
            Point3d c;
            t->centroid(c);
            for (double size : {0.25, 2.0, 16.0})
                EXPECT_TRUE(p.cellMayTouch(c - Point3d(size * 0.3, size * 0.6, size * 0.1), size));
        }
        EXPECT_FALSE(p.cellMayTouch({40, 40, 40}, 1));
        EXPECT_FALSE(p.cellMayTouch({-60, 0, 0}, 2));
    }
}

// Parameters that make no cutter: nothing is built, the hole is refused with an object
// and the rebuild reports false without one.
TEST(PerforatorTest, RefusedParameters)
{
    const Parameters cases[] = {
        {0, 0, 10}, {-1, 1, 10}, {1, NaN, 10}, {1, 1, 0}, {1, 1, -2}, {1, 1, NaN}, {1, 1, 10, {0, 0, 0}},
        {1, 1, 10, {NaN, 0, 1}}, {std::numeric_limits<double>::infinity(), 1, 10},
    };
    for (const Parameters &c : cases) {
        SCOPED_TRACE(testing::Message() << c.baseRadius << " " << c.topRadius << " " << c.length);
        Perforator alone;
        setUp(alone, c);
        EXPECT_FALSE(alone.hasValidParameters());
        EXPECT_FALSE(alone.rebuild());
        EXPECT_FALSE(alone.hasCutter());

        CutterOnObject onObject(c);
        EXPECT_TRUE(onObject.perforator.rebuild());
        EXPECT_TRUE(onObject.perforator.collidesWithBadEdge());
        EXPECT_FALSE(onObject.perforator.hasCutter());
        EXPECT_EQ(onObject.perforator.cutterShell(), nullptr);
    }
}

// Every rebuild makes a new cutter shell; the old one and its mesh are freed (the leak
// check of the sanitizer build watches the rest).
TEST(PerforatorTest, RebuildReplacesTheCutter)
{
    CutterOnObject cutter({1, 1, 10});
    Perforator &p = cutter.perforator;
    ASSERT_TRUE(p.hasCutter());
    p.setBaseRadius(2);
    EXPECT_FALSE(p.rebuild());
    EXPECT_NEAR(p.effectiveBaseRadius(), 2 + 1.2 * 0.1 * 2, 1e-12);
    EXPECT_EQ(p.cutterTriangles().size(), 116u);
    EXPECT_EQ(p.cutterShell()->object(), &cutter.object);
    p.reset();
    EXPECT_FALSE(p.hasCutter());
    EXPECT_EQ(p.cutterShell(), nullptr);
    EXPECT_EQ(cutter.object.vertices().size(), 0u);
}
