#include "MeshConsistency.h"
#include "ShelledMesh.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The 4 x 4 grid facing down at z = 10; square (i, j) holds triangles 2 (i + 4 j) and
// 2 (i + 4 j) + 1.
MeshShape ceiling()
{
    MeshShape shape = MeshShapes::reversed(MeshShapes::grid(4));
    for (Point3d &p : shape.positions)
        p.z = 10;
    return shape;
}

int triangleOf(int i, int j, int k)
{
    return 2 * (i + 4 * j) + k;
}

// A normal of the given z, leaning towards +y.
Point3d normalWithZ(double z)
{
    return {0, std::sqrt(1 - z * z), z};
}

// Each region's boundary: its triangles' edges whose neighbour lies outside it or is missing.
std::set<StlEdge *> boundaryOf(const std::vector<StlTriangle *> &region)
{
    const std::set<StlTriangle *> in(region.begin(), region.end());
    std::set<StlEdge *> edges;
    for (StlTriangle *t : region)
        for (int slot = 0; slot < 3; ++slot) {
            StlTriangle *g = t->edge(slot)->neighbourInShell(t);
            if (!g || !in.count(g))
                edges.insert(t->edge(slot));
        }
    return edges;
}

} // namespace

// Every marked, live triangle facing down at least a little (normal z up to -0.018) that
// is free or already in the surface joins a region; the others are left out. Every
// triangle ends unmarked and outside any pass.
TEST(SurfaceRegionTest, CollectsTheMarkedRegions)
{
    constexpr std::uint32_t Id = 2;
    ShelledMesh mesh(ceiling());
    // Region one: squares (0, 0), (1, 0); region two: squares (3, 2), (3, 3).
    const std::vector<int> first{triangleOf(0, 0, 0), triangleOf(0, 0, 1), triangleOf(1, 0, 0), triangleOf(1, 0, 1)};
    const std::vector<int> second{triangleOf(3, 2, 0), triangleOf(3, 2, 1), triangleOf(3, 3, 0),
                                  triangleOf(3, 3, 1)};
    struct Left {
        std::string name;
        int triangle;
    };
    // Marked triangles that stay out, each beside a region.
    const Left leftOut[] = {
        {"another surface's triangle", triangleOf(2, 0, 0)},
        {"normal z above -0.018", triangleOf(0, 1, 1)},
        {"deleted", triangleOf(2, 2, 1)},
    };
    for (int t : first)
        mesh.triangle(t)->setMarked(true);
    for (int t : second)
        mesh.triangle(t)->setMarked(true);
    for (const Left &l : leftOut)
        mesh.triangle(l.triangle)->setMarked(true);
    mesh.triangle(first[1])->setNormal(normalWithZ(-0.05));
    mesh.triangle(second[0])->setSurfaceNumber(Id);
    mesh.triangle(triangleOf(2, 0, 0))->setSurfaceNumber(3);
    mesh.triangle(triangleOf(0, 1, 1))->setNormal(normalWithZ(-0.01));
    mesh.removeTriangle(mesh.triangle(triangleOf(2, 2, 1)), false);

    std::vector<std::vector<StlTriangle *>> regions;
    std::vector<std::vector<StlEdge *>> boundaries;
    EXPECT_EQ(mesh.collectSurfaceTriangles(regions, boundaries, Id), 0);

    ASSERT_EQ(regions.size(), 2u);
    ASSERT_EQ(boundaries.size(), 2u);
    for (std::size_t r = 0; r < 2; ++r) {
        SCOPED_TRACE(r == 0 ? "first region" : "second region");
        const std::vector<int> &expected = r == 0 ? first : second;
        std::set<StlTriangle *> expectedSet;
        for (int t : expected)
            expectedSet.insert(mesh.triangle(t));
        EXPECT_EQ(regions[r].size(), expected.size());
        EXPECT_EQ(std::set<StlTriangle *>(regions[r].begin(), regions[r].end()), expectedSet);
        EXPECT_EQ(regions[r].front(), mesh.triangle(expected.front()));
        EXPECT_EQ(boundaries[r].size(), boundaryOf(regions[r]).size());
        EXPECT_EQ(std::set<StlEdge *>(boundaries[r].begin(), boundaries[r].end()), boundaryOf(regions[r]));
        for (const StlTriangle *t : regions[r])
            EXPECT_EQ(t->surfaceNumber(), Id);
    }
    for (const Left &l : leftOut) {
        SCOPED_TRACE(l.name);
        EXPECT_NE(mesh.triangle(l.triangle)->surfaceNumber(), Id);
    }
    EXPECT_EQ(mesh.triangle(triangleOf(2, 0, 0))->surfaceNumber(), 3u);
    // The deleted triangle keeps its mark for an undo; the shell counts live marks only.
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
        EXPECT_EQ(mesh.triangleAt(i)->isMarked(), mesh.triangleAt(i)->isDeleted()) << i;
        EXPECT_EQ(mesh.triangleAt(i)->passState(), 0) << i;
    }
    EXPECT_EQ(mesh.shell()->markedCount(), 0);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Nothing marked: no region, nothing changed.
TEST(SurfaceRegionTest, CollectsNothingUnmarked)
{
    ShelledMesh mesh(ceiling());
    std::vector<std::vector<StlTriangle *>> regions;
    std::vector<std::vector<StlEdge *>> boundaries;
    mesh.collectSurfaceTriangles(regions, boundaries, 1);
    EXPECT_TRUE(regions.empty());
    EXPECT_TRUE(boundaries.empty());
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
        EXPECT_EQ(mesh.triangleAt(i)->surfaceNumber(), 0u);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// The surface-id forms of the octree queries: heights and crossings of one surface's
// live triangles only; -1 and false without an octree.
TEST(SurfaceRegionTest, AnswersSurfaceIdQueries)
{
    for (bool octree : {true, false}) {
        SCOPED_TRACE(octree ? "octree" : "no octree");
        ShelledMesh mesh(ceiling(), octree);
        for (int k = 0; k < 2; ++k)
            mesh.triangle(triangleOf(1, 1, k))->setSurfaceNumber(5);
        const Point3d inside(1.5, 1.4, 0), outside(2.5, 1.5, 0);
        EXPECT_EQ(mesh.lowestSurfaceHeightAt(inside, 5), octree ? 10 : -1);
        EXPECT_EQ(mesh.lowestSurfaceHeightAt(inside, 4), -1);
        EXPECT_EQ(mesh.lowestSurfaceHeightAt(outside, 5), -1);
        Point3d hit;
        EXPECT_EQ(mesh.segmentHitOnSurface(5, {1.5, 1.4, 0}, {1.5, 1.4, 20}, 2, hit), octree);
        if (octree) {
            EXPECT_NEAR(hit.z, 8, 1e-9);
        }
        EXPECT_FALSE(mesh.segmentHitOnSurface(5, {2.5, 1.5, 0}, {2.5, 1.5, 20}, 2, hit));
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}
