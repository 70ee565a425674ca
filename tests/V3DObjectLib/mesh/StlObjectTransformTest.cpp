/*
 * Moves small meshes with StlObject's translate, rotate, scale, rescale and mirror, then checks
 * the vertices, normals, box, octree cube, area, volume and modified flag left behind. Expected
 * values are worked by hand or recomputed from the triangle corners, so stored values meet an
 * independent result. Some calls refresh the stored box themselves, while rotate leaves that to a
 * later updateBoundingBox. Refused arguments are covered by an ObjectState taken before and after
 * the call and compared exactly. Each table row builds its own object, so no row sees another's
 * transform.
 */
#include "MeshConsistency.h"
#include "ShellEditFixtures.h"
#include "StlShell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Using-declarations make the centre and octree fields readable from the tests. No state or
// behaviour is added, so what runs is StlObject's own code.
class TransformObject : public StlObject
{
public:
    using StlObject::m_centre;
    using StlObject::m_octreeCellSize;
    using StlObject::m_octreeOrigin;
    using StlObject::m_octreeSize;
};

// Compares axis by axis, not by distance. A tolerance of 0 demands equal coordinates, and a NaN in
// the actual point fails because no comparison with NaN holds.
void expectNear(const Point3d &actual, const Point3d &expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The unit normal of the triangle's corners as they stand.
Point3d cornerNormal(const StlTriangle &t)
{
    // Follows the right-hand rule: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and exchanging
    // the last two gives (0,0,-1). The triangle needs some area, since a zero cross product has no
    // direction.
    const Point3d v0 = t.vertex(0)->position();
    Point3d c = (t.vertex(1)->position() - v0).cross(t.vertex(2)->position() - v0);
    c.normalize();
    return c;
}

// Catches a transform that moves corners without turning the stored normal, or that reflects them
// without reversing the winding. There is no isDeleted test here, so deleted triangles still in
// the array are held to the same rule.
void expectStoredNormalsFollowCorners(const StlObject &object)
{
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        SCOPED_TRACE("triangle " + std::to_string(i));
        const StlTriangle *t = object.triangleAt(i);
        // Ends this helper only, before the null normal would be dereferenced; the calling test
        // carries on.
        ASSERT_NE(t->normal(), nullptr);
        expectNear(*t->normal(), cornerNormal(*t), 1e-9);
    }
}

// Area and enclosed volume of the live triangles, straight from the corners, the volume
// taken about the first corner of the first triangle as the object takes it (which
// matters once a deletion opens the mesh).
void measureLive(const StlObject &object, double &area, double &volume)
{
    area = 0;
    volume = 0;
    // Needs at least one triangle. Triangle 0 supplies the reference even when it is itself
    // deleted.
    const Point3d reference = object.triangleAt(0)->vertex(0)->position();
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        const StlTriangle *t = object.triangleAt(i);
        if (t->isDeleted())
            continue;
        const Point3d a = t->vertex(0)->position(), b = t->vertex(1)->position(), c = t->vertex(2)->position();
        area += 0.5 * (b - a).cross(c - a).length();
        // Signed volume of the tetrahedron from the reference to this triangle. For an outward
        // unit cube the faces through the reference add 0 and the six triangles of the other three
        // faces add 1/6 each, giving 1; inward winding gives -1.
        volume += (a - reference).dot((b - a).cross(c - a)) / 6;
    }
}

// What a transform must leave alone when it refuses its arguments.
struct ObjectState
{
    std::vector<Point3d> positions;
    std::vector<Point3d> normals;
    // Holds the index of vertex(1), so a winding reversal that exchanges that corner is noticed
    // even though no vertex has moved.
    std::vector<int> firstCorners;
    Point3d min, max, centre, octreeOrigin;
    double octreeSize, area, volume;
    bool modified;

    // Copies everything by value, so the snapshot keeps the old numbers while the object goes on
    // changing.
    static ObjectState of(const TransformObject &o)
    {
        ObjectState s;
        for (const StlVertex *v : o.vertices())
            s.positions.push_back(v->position());
        for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
            Point3d n;
            o.triangleAt(i)->getNormal(n);
            s.normals.push_back(n);
            s.firstCorners.push_back(o.triangleAt(i)->vertex(1)->index());
        }
        o.getBoundingBox(s.min, s.max);
        s.centre = o.m_centre;
        s.octreeOrigin = o.m_octreeOrigin;
        s.octreeSize = o.m_octreeSize;
        s.area = o.area();
        s.volume = o.volume();
        s.modified = o.isModified();
        return s;
    }

    // Compares without tolerance: a refused call must not even apply a change and undo it, as the
    // rounding would show.
    void expectEqual(const ObjectState &o) const
    {
        EXPECT_EQ(positions, o.positions);
        EXPECT_EQ(normals, o.normals);
        EXPECT_EQ(firstCorners, o.firstCorners);
        EXPECT_EQ(min, o.min);
        EXPECT_EQ(max, o.max);
        EXPECT_EQ(centre, o.centre);
        EXPECT_EQ(octreeOrigin, o.octreeOrigin);
        EXPECT_EQ(octreeSize, o.octreeSize);
        EXPECT_EQ(area, o.area);
        EXPECT_EQ(volume, o.volume);
        EXPECT_EQ(modified, o.modified);
    }
};

} // namespace

TEST(StlObjectTransform, RotateTurnsPointsAboutTheCentre)
{
    struct Case
    {
        const char *name;
        Point3d degrees;
        bool inverse;
        Point3d from, to;
        // The 1e-9 rows leave room for the rounded pi. The last row allows 1e-15 and so requires
        // it: an exact pi would put y about 5.9e-10 away from the expected sine.
        double tolerance;
    };
    // The rounded pi leaves cos(90 degrees) at 2.9e-10 and sin(180 degrees) at 5.9e-10
    // rather than 0.
    const double roundedPi = 3.141592653;
    // The two-angle rows fix the order of the turns. Turning (1,0,0) by 90 about y gives (0,0,-1),
    // and then about x gives (0,1,0); x first would leave the point alone and end at (0,0,-1). The
    // inverse row has to undo x before y to get back to (1,0,0).
    const Case cases[] = {
        {"z by 90", {0, 0, 90}, false, {1, 0, 0}, {0, 1, 0}, 1e-9},
        {"z by 90, inverse", {0, 0, 90}, true, {0, 1, 0}, {1, 0, 0}, 1e-9},
        {"x by 90", {90, 0, 0}, false, {0, 1, 0}, {0, 0, 1}, 1e-9},
        {"y by 90", {0, 90, 0}, false, {0, 0, 1}, {1, 0, 0}, 1e-9},
        {"y then x", {90, 90, 0}, false, {1, 0, 0}, {0, 1, 0}, 1e-9},
        {"y then x, inverse", {90, 90, 0}, true, {0, 1, 0}, {1, 0, 0}, 1e-9},
        {"z by 180", {0, 0, 180}, false, {1, 0, 0}, {std::cos(roundedPi), std::sin(roundedPi), 0}, 1e-15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cube is moved so that its corner vertex sits at `from` from the centre.
        TransformObject o;
        buildFromCorners(o, cubeCorners());
        const Point3d centre{-1, 2, 0.5};
        StlVertex *v = vertexNear(o, {0, 0, 0});
        ASSERT_NE(v, nullptr);
        // With the vertex at the origin and `from` (1,0,0), the shift is (0,2,0.5), which leaves
        // the vertex exactly `from` away from the centre.
        o.translate(centre + c.from - v->position());
        // translate raises the flag too, so it is lowered here to make the later check speak for
        // rotate alone.
        o.setModified(false);
        EXPECT_EQ(o.rotate(c.degrees, &centre, c.inverse), 0);
        expectNear(v->position() - centre, c.to, c.tolerance);
        EXPECT_TRUE(o.isModified());
        expectStoredNormalsFollowCorners(o);
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

TEST(StlObjectTransform, RotatingByTwoAnglesEqualsYThenX)
{
    TransformObject once, twice;
    buildFromCorners(once, sphereCorners(12, 6, 10));
    buildFromCorners(twice, sphereCorners(12, 6, 10));
    const Point3d centre{3, -2, 1};
    once.rotate({90, 90, 0}, &centre);
    twice.rotate({0, 90, 0}, &centre);
    twice.rotate({90, 0, 0}, &centre);
    // Both objects come from the same corners, so equal indices name matching vertices and
    // triangles.
    for (std::size_t i = 0; i < once.vertices().size(); ++i)
        expectNear(once.vertices()[i]->position(), twice.vertices()[i]->position(), 1e-9);
    for (std::uint32_t i = 0; i < once.triangleCount(); ++i)
        expectNear(*once.triangleAt(i)->normal(), *twice.triangleAt(i)->normal(), 1e-12);
}

TEST(StlObjectTransform, RotateTurnsTheNormalsOfDeletedTrianglesTooAndLeavesTheBox)
{
    TransformObject o;
    buildFromCorners(o, cubeCorners());
    StlTriangle *deleted = o.triangleAt(3);
    // The pointer is read again after the removal, so the test relies on the triangle being
    // flagged and not destroyed.
    o.removeTriangle(deleted, true);
    Point3d min, max;
    o.getBoundingBox(min, max);
    o.rotate({30, 45, 60});
    expectNear(*deleted->normal(), cornerNormal(*deleted), 1e-12);
    expectStoredNormalsFollowCorners(o);
    Point3d minAfter, maxAfter;
    o.getBoundingBox(minAfter, maxAfter);
    // rotate keeps the old box to the bit. Code that reads the box after a turn has to call
    // updateBoundingBox first.
    EXPECT_EQ(minAfter, min);
    EXPECT_EQ(maxAfter, max);
    // The callers follow with the box of the turned shells.
    o.updateBoundingBox(true);
    o.getBoundingBox(minAfter, maxAfter);
    // The unit cube's box was 1 wide. Turned off the axes it spans more, so a box that was not
    // refreshed fails here.
    EXPECT_GT(maxAfter.x - minAfter.x, 1.2);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(StlObjectTransform, ScaleSumsAreaAndVolumeOverTheLiveTriangles)
{
    struct Case
    {
        const char *name;
        Point3d factors;
        bool deleteOne;
    };
    // Per-axis factors stretch each face differently, so no single factor can correct the area.
    // With {2, 1, 0.5} the product is 1: the closed sphere keeps its volume while its area
    // changes.
    const Case cases[] = {
        {"inches to millimetres", {25.4, 25.4, 25.4}, false},
        {"uniform, one triangle deleted", {25.4, 25.4, 25.4}, true},
        {"per axis", {2, 1, 0.5}, false},
        {"per axis, one triangle deleted", {2, 1, 0.5}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransformObject o;
        buildFromCorners(o, sphereCorners(24, 12, 10));
        if (c.deleteOne)
            o.removeTriangle(o.triangleAt(5), true);
        // Read before scaling, as the check below needs the old size.
        const double cellSize = o.m_octreeCellSize;
        o.setModified(false);
        EXPECT_EQ(o.scale(c.factors), 0);
        double area, volume;
        measureLive(o, area, volume);
        EXPECT_NEAR(o.area(), area, 1e-9 * area);
        // The tolerance is relative and takes the absolute value, because a negative volume would
        // otherwise make it negative.
        EXPECT_NEAR(o.volume(), volume, 1e-9 * std::fabs(volume));
        // The cell size follows the x factor alone, even for per-axis scaling: {2, 1, 0.5} doubles
        // it.
        EXPECT_DOUBLE_EQ(o.m_octreeCellSize, cellSize * c.factors.x);
        // scale leaves the modified flag down, unlike translate, rotate and rescale.
        EXPECT_FALSE(o.isModified());
        expectStoredNormalsFollowCorners(o);
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

TEST(StlObjectTransform, ScaleOfTheUnitCubeToMillimetres)
{
    TransformObject o;
    buildFromCorners(o, cubeCorners());
    o.scale({25.4, 25.4, 25.4});
    // Six faces of 25.4 * 25.4 = 645.16 make 3870.96, and 25.4 cubed is 16387.064.
    EXPECT_NEAR(o.area(), 3870.96, 1e-9);
    EXPECT_NEAR(o.volume(), 16387.064, 1e-9);
    Point3d min, max;
    o.getBoundingBox(min, max);
    expectNear(max, {25.4, 25.4, 25.4}, 1e-12);
    // The octree cube's edge is the box diagonal, here about 43.99.
    EXPECT_NEAR(o.m_octreeSize, 25.4 * std::sqrt(3.0), 1e-9);
    expectNear(o.shells().front()->boxMax(), {25.4, 25.4, 25.4}, 1e-12);
}

TEST(StlObjectTransform, RescaleKeepsTheMinimumOrTheCentre)
{
    struct Case
    {
        const char *name;
        bool keepMinimum;
        Point3d min, max;
    };
    // The box [1, 2]^3 grows to edge 2. Holding the minimum gives [1, 3]; holding the centre 1.5
    // gives [0.5, 2.5].
    const Case cases[] = {
        {"minimum kept", true, {1, 1, 1}, {3, 3, 3}},
        {"centre kept", false, {0.5, 0.5, 0.5}, {2.5, 2.5, 2.5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransformObject o;
        buildFromCorners(o, cubeCorners({1, 1, 1}));
        EXPECT_EQ(o.rescale({2, 2, 2}, c.keepMinimum), 0);
        Point3d min, max;
        // Read before any refresh, so this is the box that rescale itself stored.
        o.getBoundingBox(min, max);
        expectNear(min, c.min, 1e-12);
        expectNear(max, c.max, 1e-12);
        expectNear(o.m_centre, (c.min + c.max) * 0.5, 1e-12);
        // The vertices moved with the box.
        o.updateBoundingBox(true);
        Point3d vmin, vmax;
        o.getBoundingBox(vmin, vmax);
        expectNear(vmin, c.min, 1e-12);
        expectNear(vmax, c.max, 1e-12);
        EXPECT_NEAR(o.volume(), 8, 1e-9);
        EXPECT_TRUE(o.isModified());
    }
}

TEST(StlObjectTransform, MirrorReversesWindingSoStoredNormalsStayTrue)
{
    TransformObject o;
    // The cube spans z from 1 to 3. Mirroring at z = 0 negates both ends, so the old maximum
    // becomes the new minimum: -3 to -1.
    buildFromCorners(o, cubeCorners({0, 0, 1}, 2));
    const double area = o.area(), volume = o.volume();
    EXPECT_EQ(o.mirror(2, 0), 0);
    Point3d min, max;
    o.getBoundingBox(min, max);
    EXPECT_DOUBLE_EQ(min.z, -3);
    EXPECT_DOUBLE_EQ(max.z, -1);
    EXPECT_DOUBLE_EQ(o.m_centre.z, -2);
    EXPECT_DOUBLE_EQ(o.shells().front()->boxMin().z, -3);
    EXPECT_DOUBLE_EQ(o.shells().front()->boxMax().z, -1);
    for (const StlVertex *v : o.vertices()) {
        EXPECT_LE(v->z, -1);
        EXPECT_GE(v->z, -3);
    }
    expectStoredNormalsFollowCorners(o);
    // Stored area and volume must come through unchanged to the bit. A reflection alone would
    // negate the signed volume; the reversed winding negates it back.
    EXPECT_EQ(o.area(), area);
    EXPECT_EQ(o.volume(), volume);
    double liveArea, liveVolume;
    measureLive(o, liveArea, liveVolume);
    EXPECT_NEAR(liveVolume, volume, 1e-9); // still facing out
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(StlObjectTransform, TranslateMovesAnObjectWithoutTriangles)
{
    TransformObject o;
    // The new vertices are handed to the object; the test does not delete them.
    o.setVertices({new StlVertex(1, 2, 3), new StlVertex(-1, 0, 4)});
    // With no triangles the box is given by hand. Its centre (0, 1, 3.5) must move along with it
    // to (10, 21, 33.5).
    o.setBoundingBox({-1, 0, 3}, {1, 2, 4});
    EXPECT_EQ(o.translate({10, 20, 30}), 0);
    expectNear(o.vertices()[0]->position(), {11, 22, 33}, 0);
    expectNear(o.vertices()[1]->position(), {9, 20, 34}, 0);
    Point3d min, max;
    o.getBoundingBox(min, max);
    expectNear(min, {9, 20, 33}, 0);
    expectNear(max, {11, 22, 34}, 0);
    expectNear(o.m_centre, {10, 21, 33.5}, 0);
    EXPECT_TRUE(o.isModified());
}

TEST(StlObjectTransform, SettingAndGrowingTheBox)
{
    TransformObject o;
    o.setBoundingBox({0, 0, 0}, {2, 4, 4});
    expectNear(o.m_centre, {1, 2, 2}, 0);
    // The diagonal of a 2 x 4 x 4 box is sqrt(4 + 16 + 16) = 6, and the cube's origin lies half of
    // that, 3, below the centre on each axis.
    EXPECT_DOUBLE_EQ(o.m_octreeSize, 6);
    expectNear(o.m_octreeOrigin, {-2, -1, -1}, 0);
    // The first amount is added to the minimum and the second to the maximum, on each axis. The
    // grown box has its middle at (1.5, 2.5, 2.5), yet the stored centre stays at (1, 2, 2).
    o.growBoundingBox(-1, 2);
    Point3d min, max;
    o.getBoundingBox(min, max);
    expectNear(min, {-1, -1, -1}, 0);
    expectNear(max, {4, 6, 6}, 0);
    // The centre stays; the cube follows the diagonal around it.
    expectNear(o.m_centre, {1, 2, 2}, 0);
    const double diagonal = std::sqrt(25.0 + 49 + 49);
    EXPECT_DOUBLE_EQ(o.m_octreeSize, diagonal);
    expectNear(o.m_octreeOrigin, Point3d(1, 2, 2).minusScalar(diagonal / 2), 1e-12);
}

TEST(StlObjectTransform, BadArgumentsChangeNothing)
{
    struct Case
    {
        const char *name;
        std::function<int(TransformObject &)> run;
    };
    // Declared ahead of the table because one lambda captures it by reference and runs later in
    // the loop.
    const Point3d nanCentre{0, Nan, 0};
    // Several rows spoil one component and keep the others valid, so a check of x alone would let
    // them through. Scale factors must be finite and above 0, and the mirror axis must be 0, 1 or
    // 2.
    const Case cases[] = {
        {"translate by NaN", [](TransformObject &o) { return o.translate({Nan, 0, 0}); }},
        {"translate by infinity", [](TransformObject &o) { return o.translate({0, 0, -Inf}); }},
        {"rotate by infinity", [](TransformObject &o) { return o.rotate({0, Inf, 0}); }},
        {"rotate about NaN", [&](TransformObject &o) { return o.rotate({0, 0, 90}, &nanCentre); }},
        {"scale by 0", [](TransformObject &o) { return o.scale({1, 0, 1}); }},
        {"scale by -2", [](TransformObject &o) { return o.scale({-2, -2, -2}); }},
        {"scale by NaN", [](TransformObject &o) { return o.scale({Nan, 1, 1}); }},
        {"rescale by infinity", [](TransformObject &o) { return o.rescale({Inf, 1, 1}, true); }},
        {"rescale by -1", [](TransformObject &o) { return o.rescale({1, -1, 1}, false); }},
        {"mirror on axis 3", [](TransformObject &o) { return o.mirror(3, 0); }},
        {"mirror on axis -1", [](TransformObject &o) { return o.mirror(-1, 0); }},
        {"mirror about NaN", [](TransformObject &o) { return o.mirror(1, Nan); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransformObject o;
        buildFromCorners(o, cubeCorners({1, 2, 3}));
        // Lowered so that a refused call that still raises the flag shows up in the comparison.
        o.setModified(false);
        const ObjectState before = ObjectState::of(o);
        EXPECT_EQ(c.run(o), -1);
        before.expectEqual(ObjectState::of(o));
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}
