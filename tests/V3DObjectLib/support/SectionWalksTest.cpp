#include "MeshConsistency.h"
#include "MeshTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Mesh
{
    Mesh(const MeshShape &shape, std::uint32_t surface)
    {
        MeshShapes::addShape(object, shape);
        connectEdges(object);
        for (std::uint32_t i = 0; i < object.triangleCount(); ++i)
            object.triangleAt(i)->setSurfaceNumber(surface);
    }
    StlEdge *edgeBetween(int a, int b) const
    {
        return object.vertexAt(std::uint32_t(a))->edgeTo(object.vertexAt(std::uint32_t(b)));
    }

    TestObject object;
};

// A tube of `segments` quads around the y axis from y = 0 to y = 1, radius 1: ring
// vertex 2i at y = 0 and 2i + 1 at y = 1, angle i · 2π / segments in the x-z plane. Every
// vertical plane y = c between 0 and 1 cuts it in a closed circle.
MeshShape tubeAlongY(int segments)
{
    MeshShape shape;
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * Pi * i / segments;
        shape.positions.push_back({std::cos(a), 0, std::sin(a)});
        shape.positions.push_back({std::cos(a), 1, std::sin(a)});
    }
    for (int i = 0; i < segments; ++i) {
        const int b0 = 2 * i, t0 = 2 * i + 1, b1 = 2 * ((i + 1) % segments), t1 = b1 + 1;
        shape.faces.push_back({b0, b1, t1});
        shape.faces.push_back({b0, t1, t0});
    }
    return shape;
}

// The profile (x_k, z_k) extruded from y = 0 to y = 1: vertex 2k at y = 0, 2k + 1 at y = 1.
MeshShape extrudedProfile(const std::vector<std::pair<double, double>> &profile)
{
    MeshShape shape;
    for (const auto &p : profile) {
        shape.positions.push_back({p.first, 0, p.second});
        shape.positions.push_back({p.first, 1, p.second});
    }
    for (int k = 0; k + 1 < int(profile.size()); ++k) {
        const int a = 2 * k, d = 2 * k + 1, b = 2 * k + 2, c = 2 * k + 3;
        shape.faces.push_back({a, b, c});
        shape.faces.push_back({a, c, d});
    }
    return shape;
}

void expectPoints(const std::vector<Point3d> &actual, const std::vector<Point3d> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-9) << "point " << i;
    }
}

} // namespace

// A surface walk round a closed band ends back at its start point: the plane through a
// point inside one of the tube's long edges crosses every long edge and every diagonal
// once, all on the plane and on the tube.
TEST(SectionWalksTest, SurfaceWalkRoundAClosedBandEndsAtItsStart)
{
    constexpr int Segments = 12;
    Mesh mesh(tubeAlongY(Segments), 1);
    const Point3d v(1, 0.5, 0);
    std::vector<Point3d> points;
    mesh.edgeBetween(0, 1)->traceSurfaceSection(v, {0, 1, 0}, points);
    ASSERT_EQ(points.size(), std::size_t(2 * Segments + 1));
    EXPECT_TRUE(points.front().isSame(v));
    EXPECT_TRUE(points.back().isSame(v));
    for (const Point3d &p : points) {
        EXPECT_NEAR(p.y, 0.5, 1e-12);
        EXPECT_LE(std::hypot(p.x, p.z), 1 + 1e-12);
        EXPECT_GT(std::hypot(p.x, p.z), std::cos(Pi / Segments) - 1e-12);
    }
    EXPECT_EQ(checkMeshConsistency(mesh.object), "");
}

// A start point that is not on its edge never comes back to itself: the walk goes round
// and round until each triangle has been walked three times, then stops.
TEST(SectionWalksTest, SurfaceWalkThatNeverClosesStopsAfterThreeStepsPerTriangle)
{
    constexpr int Segments = 12;
    Mesh mesh(tubeAlongY(Segments), 1);
    std::vector<Point3d> points;
    mesh.edgeBetween(0, 1)->traceSurfaceSection({1.01, 0.5, 0}, {0, 1, 0}, points);
    EXPECT_GT(points.size(), std::size_t(2 * Segments + 1));
    EXPECT_LE(points.size(), std::size_t(3 * 2 * Segments + 1));
}

// A plane through grid lines runs vertex to vertex: from a start at an edge's end, each
// vertex step takes the vertex ahead (along (d.y, -d.x, 0)) and stops at the border.
// Walking plain triangles, the surface walk finds nothing.
TEST(SectionWalksTest, SurfaceWalkFromAVertexFollowsVerticesInThePlane)
{
    Mesh mesh(MeshShapes::grid(4), 1);
    // Corner (i, j) is vertex i + 5j; the plane x = 1 with normal +x walks towards -y.
    const Point3d start(1, 3, 0);
    std::vector<Point3d> points;
    mesh.edgeBetween(1 + 15, 1 + 20)->traceSurfaceSection(start, {1, 0, 0}, points);
    expectPoints(points, {{1, 3, 0}, {1, 2, 0}, {1, 1, 0}, {1, 0, 0}});

    Mesh plain(MeshShapes::grid(4), 0);
    points.clear();
    plain.edgeBetween(1 + 15, 1 + 20)->traceSurfaceSection(start, {1, 0, 0}, points);
    expectPoints(points, {{1, 3, 0}});
}

// A downward walk that would climb over a ridge drops the climbing points and keeps
// those on the far side that lie below the last kept one.
TEST(SectionWalksTest, DownwardWalkDropsTheClimbOverARidge)
{
    Mesh mesh(extrudedProfile({{0, 10}, {1, 8}, {2, 9}, {3, 6}, {4, 4}}), 0);
    std::vector<Point3d> points;
    mesh.edgeBetween(0, 1)->traceDownwardSection({0, 0.5, 10}, {0, 1, 0}, points);
    expectPoints(points, {{0, 0.5, 10}, {0.5, 0.5, 9}, {1, 0.5, 8}, {2.5, 0.5, 7.5}, {3, 0.5, 6},
                          {3.5, 0.5, 5}, {4, 0.5, 4}});

    // Over surface triangles the downward walk does not go.
    Mesh surface(extrudedProfile({{0, 10}, {1, 8}}), 1);
    points.clear();
    surface.edgeBetween(0, 1)->traceDownwardSection({0, 0.5, 10}, {0, 1, 0}, points);
    expectPoints(points, {{0, 0.5, 10}});
}
