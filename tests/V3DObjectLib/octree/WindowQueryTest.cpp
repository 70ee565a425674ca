#include "MeshShapes.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

// The window query of the mesh octree against a scan of every live triangle.

namespace {

// Looking straight down, a triangle and a rectangle of the xy plane meet unless an axis of
// one separates them (the rectangle's two, or a normal of a triangle side).
bool triangleMeetsRectangle(const StlTriangle &t, double x0, double y0, double x1, double y1)
{
    const Point3d p[3] = {t.vertex(0)->position(), t.vertex(1)->position(), t.vertex(2)->position()};
    const double rect[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (std::max({p[0].x, p[1].x, p[2].x}) < x0 || std::min({p[0].x, p[1].x, p[2].x}) > x1)
        return false;
    if (std::max({p[0].y, p[1].y, p[2].y}) < y0 || std::min({p[0].y, p[1].y, p[2].y}) > y1)
        return false;
    for (int k = 0; k < 3; ++k) {
        const Point3d &a = p[k], &b = p[(k + 1) % 3], &c = p[(k + 2) % 3];
        const double nx = -(b.y - a.y), ny = b.x - a.x;
        const double side = nx * (c.x - a.x) + ny * (c.y - a.y);
        bool allOutside = true;
        for (const auto &r : rect)
            allOutside = allOutside && (nx * (r[0] - a.x) + ny * (r[1] - a.y)) * side < 0;
        if (allOutside)
            return false;
    }
    return true;
}

bool scanFinds(const StlObject &object, double x0, double y0, double x1, double y1)
{
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        const StlTriangle *t = object.triangleAt(i);
        if (!t->isDeleted() && triangleMeetsRectangle(*t, x0, y0, x1, y1))
            return true;
    }
    return false;
}

} // namespace

TEST(OctreeWindowQuery, AgreesWithAScanOfTheTriangles)
{
    // A sparse ring of cubes leaves most windows empty and deep octree cells to prune.
    MeshShape shape;
    for (int i = 0; i < 12; ++i)
        MeshShapes::append(shape, MeshShapes::box({i * 4.0, (i % 3) * 5.0, 0}, {i * 4.0 + 1, (i % 3) * 5.0 + 1, 1}));
    StlObject object;
    MeshShapes::buildImported(object, shape);
    Point3d corners[4];
    EXPECT_FALSE(object.octreeWindowQuery(corners, {0, 0, 1})) << "no octree";
    object.rebuildOctree();

    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(-2, 50), y(-2, 14), size(0.05, 3);
    int hits = 0;
    for (int n = 0; n < 400; ++n) {
        const double x0 = x(random), y0 = y(random), x1 = x0 + size(random), y1 = y0 + size(random);
        corners[0] = {x0, y0, 3};
        corners[1] = {x1, y0, 3};
        corners[2] = {x1, y1, 3};
        corners[3] = {x0, y1, 3};
        const bool expected = scanFinds(object, x0, y0, x1, y1);
        hits += expected;
        ASSERT_EQ(object.octreeWindowQuery(corners, {0, 0, 1}), expected) << x0 << ", " << y0 << " to " << x1 << ", " << y1;
        // The prism runs both ways: seen from below the same.
        ASSERT_EQ(object.octreeWindowQuery(corners, {0, 0, -2}), expected);
    }
    EXPECT_GT(hits, 20);
    EXPECT_LT(hits, 380);

    // Refused inputs find nothing.
    corners[0] = {0.5, 0.5, 3};
    corners[1] = {0.6, 0.5, 3};
    corners[2] = {0.6, 0.6, 3};
    corners[3] = {0.5, 0.6, 3};
    ASSERT_TRUE(object.octreeWindowQuery(corners, {0, 0, 1}));
    EXPECT_FALSE(object.octreeWindowQuery(corners, {0, 0, 0}));
    corners[2].x = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(object.octreeWindowQuery(corners, {0, 0, 1}));
}
