#include "MeshOctree.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

// The closed unit cube with a mesh octree over the cube [-0.5, 1.5]^3 holding its
// triangles.
class CubeWithOctree : public TestObject
{
public:
    CubeWithOctree()
    {
        buildCube(*this);
        m_octreeOrigin = Point3d(-0.5, -0.5, -0.5);
        m_octreeSize = 2;
        m_octreeCellSize = 0.25;
        m_octree = new MeshOctree;
        std::deque<StlTriangle *> all;
        for (std::uint32_t i = 0; i < triangleCount(); ++i)
            all.push_back(triangleAt(i));
        EXPECT_EQ(insertTrianglesIntoOctree(all), 0);
    }

    void dropOctree() { deleteOctree(); }
};

TEST(StlObjectRayQueriesTest, PointInsideACube)
{
    CubeWithOctree cube;
    struct Case
    {
        const char *name;
        Point3d point;
        int inside;
    };
    const Case cases[] = {
        // Straight below the top face's diagonal: a vertical ray would run along the
        // shared edge and meet neither of its triangles.
        {"the centre", {0.5, 0.5, 0.5}, 1},
        {"under a face corner", {0.25, 0.25, 0.25}, 1},
        {"near the centre", {0.5, 0.45, 0.5}, 1},
        {"near a corner", {0.05, 0.9, 0.1}, 1},
        {"above the cube", {0.5, 0.5, 2}, 0},
        {"below the cube", {0.5, 0.4, -1}, 0},
        {"beside the cube", {1.2, 0.5, 0.5}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cube.isPointInside(c.point), c.inside);
    }

    cube.setOctreeBusy(true);
    EXPECT_EQ(cube.isPointInside(Point3d(0.5, 0.45, 0.5)), 0);
    cube.setOctreeBusy(false);
    cube.dropOctree();
    EXPECT_EQ(cube.isPointInside(Point3d(0.5, 0.45, 0.5)), 0);
}

TEST(StlObjectRayQueriesTest, RayHitPointsCountAPointMetTwiceOnce)
{
    std::unique_ptr<StlTriangle> repeated;
    CubeWithOctree cube;
    // A repeated top facet: the ray meets both copies at one point.
    const StlTriangle *top = cube.triangleAt(2);
    repeated = std::make_unique<StlTriangle>(nullptr, top->vertex(0), top->vertex(1), top->vertex(2));
    cube.insertTriangleRangeIntoOctree({repeated.get()});

    std::vector<Point3d> points;
    EXPECT_EQ(cube.rayHitPoints(Point3d(0.5, 0.45, -1), Point3d(0, 0, 1), points), 2);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(points[0] == Point3d(0.5, 0.45, 0) || points[1] == Point3d(0.5, 0.45, 0));
    EXPECT_TRUE(points[0] == Point3d(0.5, 0.45, 1) || points[1] == Point3d(0.5, 0.45, 1));
    EXPECT_EQ(cube.isPointInside(Point3d(0.5, 0.45, 0.5)), 1); // still one distinct hit

    // Pointing away from the cube: nothing ahead.
    std::vector<Point3d> none;
    EXPECT_EQ(cube.rayHitPoints(Point3d(0.5, 0.45, -1), Point3d(0, 0, -1), none), 0);

    TestObject bare;
    EXPECT_EQ(bare.rayHitPoints(Point3d(), Point3d(0, 0, 1), none), 0);
    EXPECT_EQ(bare.insertTrianglesIntoOctree({}), 1);
    EXPECT_EQ(bare.insertVerticesIntoOctree({}), 1);
}

TEST(StlObjectRayQueriesTest, VerticesGoIntoTheOctree)
{
    CubeWithOctree cube;
    StlVertex extra(0.3, 0.3, 0.3);
    EXPECT_EQ(cube.insertVerticesIntoOctree({&extra}), 0);
    EXPECT_EQ(cube.findVertex(Point3d(0.3, 0.3, 0.3)), &extra);
}

} // namespace
