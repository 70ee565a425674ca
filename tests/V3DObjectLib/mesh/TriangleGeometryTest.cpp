#include "MeshOperationsFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The right triangle (0, 0, 0), (1, 0, 0), (0, 1, 0), normal +z.
struct UnitTriangle : LooseTriangle
{
    UnitTriangle() : LooseTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}) {}
};

struct LocateCase
{
    Point3d p;
    int code;
};

TEST(TriangleGeometryTest, LocatePointGivesCornerEdgeInsideAndOutsideCodes)
{
    UnitTriangle tri;
    const LocateCase cases[] = {
        {{0, 0, 0}, 1},
        {{1, 0, 0}, 2},
        {{0, 1, 0}, 3},
        {{1 + 1e-7, 0, 0}, 2},          // fuzzy equality with a corner
        {{0.5, 0, 0}, 4},               // midpoint of edge 0
        {{0.5, 0.5, 0}, 5},             // midpoint of edge 1
        {{0, 0.5, 0}, 6},               // midpoint of edge 2
        {{0.25, 0.25, 0}, 0},           // inside
        {{0.5, 0.00005, 0}, 0},         // close to edge 0, but inside
        {{0.5, -0.001, 0}, -1},         // just outside edge 0
        {{1.5, 0, 0}, -1},              // on edge 0's line beyond its end
        {{2, 2, 0}, -1},
        {{NaN, 0.25, 0}, -1},
    };
    for (const LocateCase &c : cases)
        EXPECT_EQ(tri.t.locatePoint(c.p), c.code) << c.p.x << ", " << c.p.y;
}

TEST(TriangleGeometryTest, ContainmentTestsKeepTheirBoundaries)
{
    UnitTriangle tri;
    EXPECT_TRUE(tri.t.containsPoint({0.5, 0, 0}));
    EXPECT_FALSE(tri.t.containsPoint({0.5, -1e-9, 0}));
    EXPECT_EQ(tri.t.outsideEdge({0.5, -1e-7, 0}), 0); // within 1e-6 counts as on it
    EXPECT_EQ(tri.t.outsideEdge({0.5, -0.01, 0}), 1);
    EXPECT_EQ(tri.t.outsideEdge({0.7, 0.7, 0}), 2);
    EXPECT_EQ(tri.t.outsideEdge({-0.1, 0.5, 0}), 3);
    EXPECT_NE(tri.t.outsideEdge({NaN, 0, 0}), 0);
    EXPECT_TRUE(tri.t.containsProjection({0.2, 0.2, 5}));
    EXPECT_FALSE(tri.t.containsProjection({0.8, 0.8, 5}));
    EXPECT_TRUE(tri.t.containsXY({0.2, 0.2, -3}));
    EXPECT_FALSE(tri.t.containsXY({-0.2, 0.2, 0}));
    EXPECT_TRUE(tri.t.containsAlongParallel({0.2, 0.2, 0}));
    EXPECT_FALSE(tri.t.containsAlongParallel({0.8, 0.8, 0}));

    // A triangle in the plane x = 0, seen along x.
    LooseTriangle side({0, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_TRUE(side.t.containsAlongAxis(0, {7, 0.2, 0.2}));
    EXPECT_FALSE(side.t.containsAlongAxis(0, {7, 0.8, 0.8}));
}

TEST(TriangleGeometryTest, NearestAndFarthestElements)
{
    UnitTriangle tri;
    EXPECT_EQ(tri.t.nearestVertex({0.9, 0.1, 0}), &tri.b);
    EXPECT_EQ(tri.t.farthestVertex({0.9, 0.1, 0}), &tri.c);
    EXPECT_EQ(tri.t.nearestEdge({0.5, -0.2, 0}), 0);
    EXPECT_EQ(tri.t.nearestEdge({0.6, 0.6, 0}), 1);
    EXPECT_EQ(tri.t.nearestEdge({-0.3, 0.4, 0}), 2);
    // Projecting outside every edge: all distances are huge and edge 0 keeps the tie.
    EXPECT_EQ(tri.t.nearestEdge({-1, -3, 0}), 0);
}

struct DistanceCase
{
    Point3d p;
    double squared;
};

TEST(TriangleGeometryTest, SquaredDistanceCoversEveryRegion)
{
    UnitTriangle tri;
    const DistanceCase cases[] = {
        {{0.25, 0.25, 2}, 4},    // above the inside
        {{0.25, 0.25, 0}, 0},    // in the plane, inside
        {{-1, -1, 0}, 2},        // in the plane, beyond v0
        {{-1, -1, 1}, 3},        // beyond v0
        {{2, -1, 1}, 3},         // beyond v1
        {{-1, 2, 1}, 3},         // beyond v2
        {{0.5, -1, 1}, 2},       // beyond edge 0
        {{1, 1, 1}, 1.5},        // beyond edge 1
        {{-1, 0.5, 1}, 2},       // beyond edge 2
        {{3, -1, 1}, 6},         // beyond v1, past edge 1 as well
        {{-1, 3, 1}, 6},         // beyond v2, past edge 1 as well
    };
    for (const DistanceCase &c : cases)
        EXPECT_NEAR(tri.t.squaredDistanceToPoint(c.p), c.squared, 1e-12) << c.p.x << ", " << c.p.y << ", " << c.p.z;
}

TEST(TriangleGeometryTest, DegenerateTriangleAnswersWithoutDividingByZero)
{
    LooseTriangle line({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    Point3d n(9, 9, 9);
    line.t.getNormal(n);
    EXPECT_EQ(n.squaredLength(), 0);
    EXPECT_EQ(line.t.computeNormal(), 0);
    EXPECT_EQ(line.t.area(), 0);
    // The distance falls back to the distance from v0, also for points "in" the plane
    // that a zero normal cannot define.
    EXPECT_DOUBLE_EQ(line.t.squaredDistanceToPoint({0, 3, 0}), 9);
    EXPECT_DOUBLE_EQ(line.t.squaredDistanceToPoint({0, 0, 2}), 4);
    EXPECT_EQ(line.t.heightAt(0.5, 0), -1);
    Point3d hit;
    EXPECT_FALSE(line.t.intersectLine({0.5, 0, 5}, {0, 0, -1}, hit));
    EXPECT_FALSE(line.t.rayHits({0.5, 0, 5}, {0, 0, -1}));
    EXPECT_TRUE(line.t.lineWithin({1, 0.05, 5}, {0.1, 0, -1}, 0.1));
    EXPECT_FALSE(line.t.lineWithin({1, 2, 5}, {0.1, 0, -1}, 0.1));
    EXPECT_EQ(line.t.capVertex(1), -1);
}

TEST(TriangleGeometryTest, HeightsOverTheTriangle)
{
    // Rising along x: z = x.
    LooseTriangle slope({0, 0, 0}, {1, 0, 1}, {0, 1, 0});
    EXPECT_DOUBLE_EQ(slope.t.heightAt(0.25, 0.25), 0.25);
    EXPECT_EQ(slope.t.heightAt(1, 0), 1);       // a corner gives its own z exactly
    EXPECT_DOUBLE_EQ(slope.t.heightAt(0.5, 0), 0.5); // on edge 0
    EXPECT_EQ(slope.t.heightAt(0.8, 0.8), -1);
    EXPECT_EQ(slope.t.heightAt(NaN, 0.2), -1);

    LooseTriangle wall({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    EXPECT_EQ(wall.t.heightAt(0.2, 0), -1);

    double out = 0;
    EXPECT_TRUE(slope.t.heightAbove({0.25, 0.25, 0}, out));
    EXPECT_DOUBLE_EQ(out, 0.25);
    EXPECT_FALSE(slope.t.heightAbove({0.25, 0.25, 1}, out));
    EXPECT_FALSE(slope.t.heightAbove({0.8, 0.8, 0}, out));
    EXPECT_FALSE(wall.t.heightAbove({0.2, 0, -1}, out));

    EXPECT_TRUE(slope.t.heightAlongAxis(2, {0.25, 0.25}, out));
    EXPECT_DOUBLE_EQ(out, 0.25);
    EXPECT_FALSE(slope.t.heightAlongAxis(2, {0.8, 0.8}, out));
    EXPECT_FALSE(wall.t.heightAlongAxis(2, {0.2, 0}, out));
}

TEST(TriangleGeometryTest, HeightAlongAxisOnASharedEdgeDependsOnTheFacing)
{
    // Two pairs of triangles sharing the ridge (1, y, 1): a roof whose second side comes
    // down to x = 2 (both sides face +z), or a fold whose second side goes back up over
    // x < 1 (it faces -z). A vertical ray through the ridge crosses the roof (both sides
    // report the one height, which the caller merges) but only touches the fold
    // (neither side reports it).
    for (bool fold : {false, true}) {
        TestObject object;
        const double farX = fold ? 0 : 2;
        const double farZ = fold ? 2 : 0;
        buildMesh(object, {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}, {farX, 0, farZ}, {farX, 1, farZ}},
                  {{0, 1, 2}, {0, 2, 3}, {1, 4, 5}, {1, 5, 2}});
        double out = 0;
        EXPECT_EQ(object.triangleAt(0)->heightAlongAxis(2, {1, 0.25}, out), !fold) << "fold " << fold;
        EXPECT_DOUBLE_EQ(out, 1);
        EXPECT_EQ(object.triangleAt(3)->heightAlongAxis(2, {1, 0.25}, out), !fold) << "fold " << fold;
        EXPECT_DOUBLE_EQ(out, 1);
    }
}

TEST(TriangleGeometryTest, SegmentsLinesAndRays)
{
    UnitTriangle tri;
    Point3d hit;
    EXPECT_TRUE(tri.t.intersectSegment({0.2, 0.2, 1}, {0, 0, -2}, hit));
    EXPECT_DOUBLE_EQ(hit.z, 0);
    EXPECT_FALSE(tri.t.intersectSegment({0.2, 0.2, 1}, {0, 0, -0.5}, hit)); // stops short
    EXPECT_TRUE(tri.t.intersectLine({0.2, 0.2, 1}, {0, 0, 0.5}, hit));      // lines run both ways
    EXPECT_FALSE(tri.t.intersectLine({0.8, 0.8, 1}, {0, 0, 1}, hit));
    EXPECT_FALSE(tri.t.intersectLine({0.2, 0.2, 1}, {1, 0, 0}, hit)); // parallel to the plane

    EXPECT_TRUE(tri.t.segmentHitsLowered(0.5, {0.2, 0.2, 0}, {0.2, 0.2, -1}, hit));
    EXPECT_DOUBLE_EQ(hit.z, -0.5);
    EXPECT_FALSE(tri.t.segmentHitsLowered(0.5, {0.2, 0.2, 0}, {0.2, 0.2, 1}, hit));

    EXPECT_TRUE(tri.t.rayHits({0.2, 0.2, 1}, {0, 0, -1}));
    EXPECT_FALSE(tri.t.rayHits({0.2, 0.2, 1}, {0, 0, 1}));  // away from the plane
    EXPECT_FALSE(tri.t.rayHits({0.2, 0.2, 0}, {0, 0, -1})); // starts on the plane
    EXPECT_FALSE(tri.t.rayHits({0.8, 0.8, 1}, {0, 0, -1}));
    EXPECT_FALSE(tri.t.rayHits({0.5, 0, 1}, {0, 0, -1}));   // through an edge is no hit
    EXPECT_FALSE(tri.t.rayHits({NaN, 0.2, 1}, {0, 0, -1}));
}

TEST(TriangleGeometryTest, SegmentInPlaneMeetsTheTriangle)
{
    UnitTriangle tri;
    Point3d hit;
    EXPECT_TRUE(tri.t.meetsSegmentInPlane({0.2, 0.2, 0}, {5, 0, 0}, hit));
    EXPECT_DOUBLE_EQ(hit.x, 0.2);
    EXPECT_TRUE(tri.t.meetsSegmentInPlane({-1, 0.25, 0}, {2, 0, 0}, hit));
    EXPECT_NEAR(hit.x, 0, 1e-12);
    EXPECT_NEAR(hit.y, 0.25, 1e-12);
    EXPECT_FALSE(tri.t.meetsSegmentInPlane({-1, 2, 0}, {2, 0, 0}, hit));
}

TEST(TriangleGeometryTest, LineWithinAlongAnAxisAndObliquely)
{
    UnitTriangle tri;
    // Along z, the line of sight meets the triangle, passes near an edge, or misses.
    EXPECT_TRUE(tri.t.lineWithin({0.2, 0.2, 9}, {0, 0, -1}, 0.01));
    EXPECT_TRUE(tri.t.lineWithin({0.5, -0.05, 9}, {0, 0, -1}, 0.1));
    EXPECT_FALSE(tri.t.lineWithin({0.5, -0.5, 9}, {0, 0, -1}, 0.1));
    // Along x the triangle is seen edge-on, as the segment y in [0, 1] at z = 0.
    EXPECT_TRUE(tri.t.lineWithin({5, 0.5, 0.05}, {1, 0, 0}, 0.1));
    EXPECT_FALSE(tri.t.lineWithin({5, 0.5, 0.5}, {1, 0, 0}, 0.1));
    // Oblique: through the inside, past a corner, and far away.
    EXPECT_TRUE(tri.t.lineWithin({0.2, 0.2, 1}, {0.3, 0.1, -1}, 0.01));
    EXPECT_TRUE(tri.t.lineWithin({1.05, -0.05, 1}, {0.1, 0.1, -1}, 0.2));
    EXPECT_FALSE(tri.t.lineWithin({3, 3, 1}, {0.1, 0.1, -1}, 0.2));
    // Parallel to the plane: too high, crossing the triangle, or beside it.
    EXPECT_FALSE(tri.t.lineWithin({0.2, -5, 1}, {0.1, 1, 0}, 0.5));
    EXPECT_TRUE(tri.t.lineWithin({0.2, -5, 0.1}, {0.1, 1, 0}, 0.5)); // near vertex 1
    EXPECT_TRUE(tri.t.lineWithin({0.3, -5, 0.1}, {0.01, 1, 0}, 0.2)); // over the middle
    EXPECT_FALSE(tri.t.lineWithin({3, -5, 0.1}, {0.001, 1, 0}, 0.5));
}

TEST(TriangleGeometryTest, MeasuresAndCaps)
{
    LooseTriangle tri({0, 0, 0}, {4, 0, 1}, {0, 2, -1});
    Point3d c;
    tri.t.centroid(c);
    EXPECT_DOUBLE_EQ(c.x, 4.0 / 3);
    EXPECT_DOUBLE_EQ(c.y, 2.0 / 3);
    EXPECT_DOUBLE_EQ(c.z, 0);
    Point3d min;
    Point3d max;
    tri.t.bounds(min, max);
    EXPECT_EQ(min.z, -1);
    EXPECT_EQ(max.x, 4);
    double range[2];
    tri.t.rangeAlong(1, range);
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[1], 2);
    Point2D across0;
    Point2D across1;
    tri.t.rangesAcross(2, across0, across1); // x then y
    EXPECT_EQ(across1.x, 4);
    EXPECT_EQ(across1.y, 2);
    Point3d boxMin(1, 1, 1);
    Point3d boxMax(2, 2, 2);
    tri.t.extendBox(boxMin, boxMax);
    EXPECT_EQ(boxMin.x, 0);
    EXPECT_EQ(boxMax.x, 4);
    EXPECT_EQ(boxMin.z, -1);

    LooseTriangle equilateral({0, 0, 0}, {1, 0, 0}, {0.5, std::sqrt(3.0) / 2, 0});
    EXPECT_EQ(equilateral.t.capVertex(10), -1);
    EXPECT_NEAR(equilateral.t.minSquaredHeight(), 0.75, 1e-12);
    // A needle: vertex 1 lies 0.995 from the line of its long opposite edge, vertex 0
    // 10 from its short one.
    LooseTriangle needle({0, 0, 0}, {10, 0, 0}, {10, 1, 0});
    EXPECT_EQ(needle.t.capVertex(2), 1);
    EXPECT_EQ(needle.t.capVertex(0.5), -1);
    EXPECT_FALSE(needle.t.hasCoincidentVertices());
    LooseTriangle doubled({0, 0, 0}, {1, 0, 0}, {1, 1e-7, 0});
    EXPECT_TRUE(doubled.t.hasCoincidentVertices());
}

TEST(TriangleGeometryTest, FlipTwiceRestoresTheTriangleAndTheCreaseFollows)
{
    TestObject object;
    buildGrid(object);
    StlTriangle *t = object.triangleAt(0);
    StlEdge *shared = t->edge(2); // the diagonal, shared with triangle 1
    ASSERT_EQ(shared->kind(), EdgeKind::Regular);

    StlVertex *vertices[3] = {t->vertex(0), t->vertex(1), t->vertex(2)};
    StlEdge *edges[3] = {t->edge(0), t->edge(1), t->edge(2)};
    Point3d before;
    t->getNormal(before);

    t->flipOrientation();
    EXPECT_EQ(t->vertex(1), vertices[2]);
    EXPECT_EQ(t->edge(0), edges[2]);
    EXPECT_TRUE(t->isInverted());
    EXPECT_EQ(t->normal()->z, -before.z);
    EXPECT_EQ(shared->kind(), EdgeKind::Crease);

    t->flipOrientation();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t->vertex(i), vertices[i]);
        EXPECT_EQ(t->edge(i), edges[i]);
    }
    EXPECT_FALSE(t->isInverted());
    EXPECT_EQ(t->normal()->z, before.z);
    EXPECT_EQ(shared->kind(), EdgeKind::Regular);
}

TEST(TriangleGeometryTest, SliverVertexLooksAtTheNeighbours)
{
    // A thin triangle (vertex 2 is 0.01 off edge 0) beside a flat neighbour and beside a
    // steep one.
    for (bool steep : {false, true}) {
        TestObject object;
        const double z = steep ? 1 : 0;
        buildMesh(object, {{0, 0, 0}, {1, 0, 0}, {0.5, 0.01, 0}, {0.5, -1, z}}, {{0, 1, 2}, {1, 0, 3}});
        EXPECT_EQ(object.triangleAt(0)->sliverVertex(0.9, 0.1), steep ? 2 : -1) << "steep " << steep;
    }
}

} // namespace
