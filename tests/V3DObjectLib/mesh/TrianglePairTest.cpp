/*
 * Checks how a triangle meets another triangle, a cube and a cutting plane. Free-standing
 * triangles come from LooseTriangle and are queried through its member t, while the shared-vertex
 * tests build a small mesh with buildMesh and fetch faces by index, because those answers depend
 * on common vertices and not just on equal positions. The larger tests loop over a table of named
 * cases, so a failure reports which geometry broke. Many pair queries run in both directions,
 * which pins down that the answer does not depend on which triangle is asked. Each test builds its
 * own geometry, so their order does not matter.
 */
#include "MeshOperationsFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Ordered comparisons with NaN are false, so these cases pin down that a NaN coordinate ends in no
// crossing, no overlap and no section points.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// (0, 0, 0), (2, 0, 0), (0, 2, 0): normal +z.
struct BaseTriangle : LooseTriangle
{
    // In the plane z = 0 a point belongs to this triangle when x >= 0, y >= 0 and x + y <= 2; the
    // expected results below follow from that sum.
    BaseTriangle() : LooseTriangle({0, 0, 0}, {2, 0, 0}, {0, 2, 0}) {}
};

TEST(TriangleContactTest, SharedVertexCodeNamesTheSharedSlot)
{
    TestObject object;
    // Face 1 shares two vertices with face 0, face 2 none, and face 3 only vertex 2. A single
    // shared vertex gives its slot in the called triangle plus one, so the same vertex yields 3
    // from face 0 and 1 from face 3.
    buildMesh(object, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}, {6, 5, 5}},
              {{0, 1, 2}, {1, 3, 2}, {3, 4, 5}, {2, 4, 5}});
    const StlTriangle &t0 = *object.triangleAt(0);
    EXPECT_EQ(t0.sharedVertexCode(*object.triangleAt(1)), -1); // edge 1-2
    EXPECT_EQ(t0.sharedVertexCode(*object.triangleAt(2)), 0);
    EXPECT_EQ(t0.sharedVertexCode(*object.triangleAt(3)), 3); // vertex 2 is t0's slot 2
    EXPECT_EQ(object.triangleAt(3)->sharedVertexCode(t0), 1);  // and slot 0 of the other
    // A triangle compared with itself has its own code, distinct from the -1 of a shared edge.
    EXPECT_EQ(t0.sharedVertexCode(t0), -2);
}

struct PairCase
{
    const char *name;
    Point3d u0, u1, u2;
    int crosses;
};

TEST(TriangleContactTest, CrossingAndTouchingPairs)
{
    BaseTriangle a;
    // The first two triangles stand in the plane x = 0.5, where the base triangle covers y from 0
    // to 1.5. The first cuts z = 0 from y = 0.2 to 3, which overlaps that range; the second cuts
    // it from y = 2 to 3, which does not. Touching, coplanar and zero-area triangles count as 0,
    // even when the zero-area one runs through the inside.
    const PairCase cases[] = {
        {"pierces the inside", {0.5, 0.2, -1}, {0.5, 0.2, 1}, {0.5, 3, 0}, 1},
        {"pierces the plane beside it", {0.5, 2, -1}, {0.5, 2, 1}, {0.5, 3, 0}, 0},
        {"stands on it along a line", {0.5, 0.2, 0}, {0.5, 1, 0}, {0.5, 0.6, 1}, 0},
        {"touches it at a point", {0.5, 0.5, 0}, {1, 0.5, 1}, {0.5, 1, 1}, 0},
        {"lies on it (coplanar)", {0.5, 0.5, 0}, {3, 0.5, 0}, {0.5, 3, 0}, 0},
        {"is far away", {5, 5, 5}, {6, 5, 5}, {5, 6, 6}, 0},
        {"has no area", {0.5, 0.5, -1}, {0.5, 0.5, 0}, {0.5, 0.5, 1}, 0},
        {"has a NaN corner", {0.5, 0.2, -1}, {NaN, 0.2, 1}, {0.5, 3, 0}, 0},
    };
    for (const PairCase &c : cases) {
        LooseTriangle b(c.u0, c.u1, c.u2);
        EXPECT_EQ(a.t.intersects(b.t), c.crosses) << c.name;
        EXPECT_EQ(b.t.intersects(a.t), c.crosses) << c.name << " (swapped)";
    }
}

TEST(TriangleContactTest, CrossingAtASharedVertexNeedsTheLineToEnterBoth)
{
    // All three share vertex 0 at the origin. The planes of 0 and 1 meet along the x
    // axis, which leaves the origin into both triangles; triangle 2 lies on the other
    // side of the origin.
    TestObject object;
    buildMesh(object, {{0, 0, 0}, {1, -1, 0}, {1, 1, 0}, {1, 0, -1}, {1, 0, 1}, {-1, 0, -1}, {-1, 0, 1}},
              {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}});
    const StlTriangle &flat = *object.triangleAt(0);
    EXPECT_EQ(flat.intersectsAtSharedVertex(*object.triangleAt(1), 0), 1);
    EXPECT_EQ(object.triangleAt(1)->intersectsAtSharedVertex(flat, 0), 1);
    EXPECT_EQ(flat.intersectsAtSharedVertex(*object.triangleAt(2), 0), 0);
    // Slot 1 of the flat triangle holds mesh vertex 1, which face 1 (0, 3, 4) does not use, so the
    // answer is 0 although the two do cross at slot 0.
    EXPECT_EQ(flat.intersectsAtSharedVertex(*object.triangleAt(1), 1), 0); // slot 1 is not shared
}

struct SharedVertexCase
{
    const char *name;
    Point3d u1, u2; // the other two corners of a triangle on the flat one's vertex 0
    int crosses;
};

TEST(TriangleContactTest, SharedVertexPairsNearAndFarFromTheCrossingLine)
{
    // The flat triangle (0, 0, 0), (1, -1, 0), (1, 1, 0) against triangles on its
    // vertex 0; the cases put the other triangle's far edge clearly beside the line where
    // the planes meet, on it, and just across it.
    const SharedVertexCase cases[] = {
        {"folded through", {1, 0, -1}, {1, 0, 1}, 1},
        {"a neighbour of a convex cap", {-1, 1, -0.1}, {-1, -1, -0.1}, 0},
        {"far edge ending on the flat one", {0.5, 0, 0}, {0.5, 0, 1}, 0},
        {"far edge ending just across it", {0.5, 0, -0.01}, {0.5, 0, 1}, 1},
        {"far edge ending just short of it", {0.5, 0, 1e-7}, {0.5, 0, 1}, 0},
        {"far edge beyond the flat one's far edge", {2, 0, -1}, {2, 0, 1}, 1},
        {"on the other side of the vertex", {-1, 0, -1}, {-1, 0, 1}, 0},
    };
    for (const SharedVertexCase &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject object;
        // Both faces list index 0 first, so the common vertex sits in slot 0 of each and both
        // calls below can pass 0. The far edge c.u1-c.u2 decides the result: from z = -0.01 to 1
        // it passes through the flat plane, from 1e-7 to 1 it stays above it.
        buildMesh(object, {{0, 0, 0}, {1, -1, 0}, {1, 1, 0}, c.u1, c.u2}, {{0, 1, 2}, {0, 3, 4}});
        const StlTriangle &flat = *object.triangleAt(0), &other = *object.triangleAt(1);
        EXPECT_EQ(flat.intersectsAtSharedVertex(other, 0), c.crosses);
        EXPECT_EQ(other.intersectsAtSharedVertex(flat, 0), c.crosses);
    }
}

struct CoplanarCase
{
    const char *name;
    Point3d u0, u1, u2;
    bool overlaps;
};

TEST(TriangleContactTest, CoplanarOverlaps)
{
    BaseTriangle a;
    // The raised corner lies 2.5 further along x than the first one, so its height is 2.5 * tilt,
    // about 0.087.
    const double tilt = std::tan(2 * 3.141592653 / 180); // a slope of two degrees
    // Winding must not matter, and shared borders are no overlap. The two parallel cases bracket
    // the height tolerance: 0.000001 still counts as the same plane, 0.001 does not.
    const CoplanarCase cases[] = {
        {"overlapping", {0.5, 0.5, 0}, {3, 0.5, 0}, {0.5, 3, 0}, true},
        {"overlapping, wound the other way", {0.5, 0.5, 0}, {0.5, 3, 0}, {3, 0.5, 0}, true},
        {"inside, wound the other way", {0.2, 0.2, 0}, {0.2, 0.6, 0}, {0.6, 0.2, 0}, true},
        {"touching along an edge", {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, false},
        {"touching at a corner", {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, false},
        {"beside it", {3, 3, 0}, {4, 3, 0}, {3, 4, 0}, false},
        {"parallel, 0.000001 above", {0.5, 0.5, 1e-6}, {3, 0.5, 1e-6}, {0.5, 3, 1e-6}, true},
        {"parallel, 0.001 above", {0.5, 0.5, 0.001}, {3, 0.5, 0.001}, {0.5, 3, 0.001}, false},
        {"tilted by two degrees", {0.5, 0.5, 0}, {3, 0.5, 2.5 * tilt}, {0.5, 3, 0}, false},
    };
    for (const CoplanarCase &c : cases) {
        LooseTriangle b(c.u0, c.u1, c.u2);
        EXPECT_EQ(a.t.isCoplanarOverlap(b.t), c.overlaps) << c.name;
        EXPECT_EQ(b.t.isCoplanarOverlap(a.t), c.overlaps) << c.name << " (swapped)";
    }
}

TEST(TriangleContactTest, NearCoplanarityHasTheCallersLimits)
{
    BaseTriangle a;
    const double tilt = std::tan(2 * 3.141592653 / 180);
    LooseTriangle tilted({0.5, 0.5, 0}, {3, 0.5, 2.5 * tilt}, {0.5, 3, 0});
    // The second argument is the smallest accepted cosine between the normals, the third the
    // largest accepted distance. The tilted triangle rises only 0.087, below 0.1, so the angle
    // alone decides: two degrees pass a limit of five and fail a limit of one.
    EXPECT_TRUE(a.t.isNearlyCoplanar(tilted.t, std::cos(5 * 3.141592653 / 180), 0.1));
    EXPECT_FALSE(a.t.isNearlyCoplanar(tilted.t, std::cos(1 * 3.141592653 / 180), 0.1));
    LooseTriangle raised({0.5, 0.5, 0.05}, {3, 0.5, 0.05}, {0.5, 3, 0.05});
    EXPECT_TRUE(a.t.isNearlyCoplanar(raised.t, 0.999, 0.1));
    EXPECT_FALSE(a.t.isNearlyCoplanar(raised.t, 0.999, 0.01));
    // This one lies in the same plane but starts at x + y = 6, which shows that matching planes
    // are not enough without an overlap.
    LooseTriangle apart({3, 3, 0}, {4, 3, 0}, {3, 4, 0});
    EXPECT_FALSE(a.t.isNearlyCoplanar(apart.t, 0.999, 0.1));
}

TEST(TriangleContactTest, BoundingBoxesOverlapWithSlack)
{
    BaseTriangle a;
    // The y and z ranges overlap in both pairs, so only the gap in x counts: 5e-7 is within the
    // slack, 0.1 is not.
    LooseTriangle near({2 + 5e-7, 0, 0}, {3, 0, 0}, {3, 1, 0});
    LooseTriangle off({2.1, 0, 0}, {3, 0, 0}, {3, 1, 0});
    EXPECT_TRUE(a.t.boxesOverlap(near.t));
    EXPECT_FALSE(a.t.boxesOverlap(off.t));
}

struct BoxCase
{
    const char *name;
    Point3d p0, p1, p2;
    bool overlaps;
};

TEST(TriangleContactTest, TriangleAgainstTheUnitCube)
{
    // Several cases isolate one reason for rejection. The plane x + y + z = 3.2 misses the corner
    // (1, 1, 1), whose sum is 3, although the triangle's bounding box covers the cube; at 2.9 the
    // plane cuts that corner off. The edge beside the cube follows x + y = 2.3, beyond the 2
    // reached at the vertical cube edge.
    const BoxCase cases[] = {
        {"inside", {0.2, 0.2, 0.5}, {0.8, 0.2, 0.5}, {0.2, 0.8, 0.5}, true},
        {"far away", {2, 2, 2}, {3, 2, 2}, {2, 3, 2}, false},
        {"0.00005 outside a face", {1.00005, 0.2, 0.2}, {1.00005, 0.8, 0.2}, {1.00005, 0.2, 0.8}, true},
        {"0.001 outside a face", {1.001, 0.2, 0.2}, {1.001, 0.8, 0.2}, {1.001, 0.2, 0.8}, false},
        {"spanning the cube", {-5, -5, 0.5}, {5, -5, 0.5}, {0, 5, 0.5}, true},
        {"plane beyond the far corner", {3.2, 0, 0}, {0, 3.2, 0}, {0, 0, 3.2}, false},
        {"plane through the far corner's region", {2.9, 0, 0}, {0, 2.9, 0}, {0, 0, 2.9}, true},
        // Box and plane both meet the cube; only the edge (0.8, 1.5)-(1.5, 0.8) keeps it out.
        {"beside a vertical cube edge", {0.8, 1.5, 0.5}, {1.5, 0.8, 0.5}, {1.5, 1.5, 0.5}, false},
        {"NaN corner", {NaN, 0.2, 0.5}, {0.8, 0.2, 0.5}, {0.2, 0.8, 0.5}, false},
    };
    for (const BoxCase &c : cases) {
        LooseTriangle tri(c.p0, c.p1, c.p2);
        EXPECT_EQ(tri.t.overlapsBox({0, 0, 0}, 1), c.overlaps) << c.name;
    }
}

TEST(TriangleContactTest, PlaneSectionCountsAndOrdersThePoints)
{
    BaseTriangle a;
    Point3d out[2];

    // The arguments are a point on the plane, its normal and room for two points; the return value
    // says how many were found. Asserting the count first keeps the checks below from reading
    // entries that were not filled.
    ASSERT_EQ(a.t.planeSection({0.5, 0, 0}, {1, 0, 0}, out), 2);
    // Ordered along n x plane normal = (0, 0, 1) x (1, 0, 0) = +y.
    EXPECT_DOUBLE_EQ(out[0].y, 0);
    // The plane x = 0.5 leaves through edge 1, where x + y = 2, hence y = 1.5.
    EXPECT_DOUBLE_EQ(out[1].y, 1.5);
    // Reversing the plane normal keeps the same two points but swaps their order.
    ASSERT_EQ(a.t.planeSection({0.5, 0, 0}, {-1, 0, 0}, out), 2);
    EXPECT_DOUBLE_EQ(out[0].y, 1.5);
    EXPECT_DOUBLE_EQ(out[1].y, 0);

    // Through vertex 0 and the opposite edge.
    ASSERT_EQ(a.t.planeSection({0, 0, 0}, {1, -1, 0}, out), 2);
    // The plane x = y passes through vertex 0 and crosses edge 1 at (1, 1, 0); these checks accept
    // the two points in either order.
    EXPECT_TRUE(out[0].isSame({1, 1, 0}) || out[1].isSame({1, 1, 0}));
    EXPECT_TRUE(out[0].isSame({0, 0, 0}) || out[1].isSame({0, 0, 0}));
    // Along edge 0: both of its vertices.
    EXPECT_EQ(a.t.planeSection({0, 0, 0}, {0, 1, 0}, out), 2);
    // Through vertex 0 only.
    EXPECT_EQ(a.t.planeSection({0, 0, 0}, {1, 1, 0}, out), 1);
    // The other two vertices lie on the same side of x + y = 0, so the section is this single
    // point.
    EXPECT_TRUE(out[0].isSame({0, 0, 0}));
    // Containing the triangle, and missing it.
    EXPECT_EQ(a.t.planeSection({0, 0, 0}, {0, 0, 1}, out), 0);
    EXPECT_EQ(a.t.planeSection({5, 0, 0}, {1, 0, 0}, out), 0);
    EXPECT_EQ(a.t.planeSection({NaN, 0, 0}, {1, 0, 0}, out), 0);
}

} // namespace
