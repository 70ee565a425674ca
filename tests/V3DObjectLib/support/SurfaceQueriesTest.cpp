#include "MeshConsistency.h"
#include "MeshTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double Pi = 3.14159265358979323846;

// A small mesh built from a shape, edges connected, triangles outside any shell.
struct Mesh
{
    explicit Mesh(const MeshShape &shape)
    {
        MeshShapes::addShape(object, shape);
        connectEdges(object);
    }
    StlTriangle *triangle(int i) const { return object.triangleAt(std::uint32_t(i)); }
    StlVertex *vertex(int i) const { return object.vertexAt(std::uint32_t(i)); }
    StlEdge *edgeBetween(int a, int b) const { return vertex(a)->edgeTo(vertex(b)); }

    TestObject object;
};

// Two triangles folding along the edge (0, 0, 0)-(1, 0, slope·1): vertex 0 and 1 the
// edge, vertex 2 on the -y side and 3 on the +y side, at heights `side2` and `side3`
// above the edge's line there.
MeshShape foldAlongEdge(double slopeDegrees, double side2, double side3)
{
    const double rise = std::tan(slopeDegrees * Pi / 180);
    MeshShape shape;
    shape.positions = {{0, 0, 0}, {1, 0, rise}, {0.5, -1, 0.5 * rise + side2}, {0.5, 1, 0.5 * rise + side3}};
    shape.faces = {{0, 2, 1}, {0, 1, 3}};
    return shape;
}

// The flat fan of six triangles around vertex 0 at the origin; ring vertex 1 + i lies
// at 60·i degrees.
MeshShape hexagonFan()
{
    MeshShape shape;
    shape.positions.push_back({0, 0, 0});
    for (int i = 0; i < 6; ++i)
        shape.positions.push_back({std::cos(i * Pi / 3), std::sin(i * Pi / 3), 0});
    for (int i = 0; i < 6; ++i)
        shape.faces.push_back({0, 1 + i, 1 + (i + 1) % 6});
    return shape;
}

} // namespace

// The downward sum starts at a normal z of -0.5 exactly; a triangle without a normal is
// not downward.
TEST(SurfaceQueriesTest, DownwardZSumFromHalfDown)
{
    struct Case
    {
        std::string name;
        double normalZ;
        double expected;
    };
    const std::vector<Case> cases = {
        {"straight down", -1, 6},
        {"exactly -0.5", -0.5, 6},
        {"just above -0.5", -0.4999, -1},
        {"level", 0, -1},
        {"no normal", std::nan(""), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MeshShape shape;
        shape.positions = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}};
        shape.faces = {{0, 1, 2}};
        Mesh mesh(shape);
        if (!std::isnan(c.normalZ))
            mesh.triangle(0)->setNormal({0, std::sqrt(1 - c.normalZ * c.normalZ), c.normalZ});
        else
            mesh.triangle(0)->setNormal({std::nan(""), std::nan(""), std::nan("")});
        EXPECT_EQ(mesh.triangle(0)->downwardZSum(), c.expected);
    }
}

// A valley edge is nearly level (at most 5 degrees) with two surface triangles whose far
// vertices both lie at least 0.001 above its line.
TEST(SurfaceQueriesTest, HorizontalValley)
{
    struct Case
    {
        std::string name;
        double slope, side2, side3;
        bool secondInSurface;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"4.9 degrees between rising surface triangles", 4.9, 0.5, 0.5, true, true},
        {"5.1 degrees", 5.1, 0.5, 0.5, true, false},
        {"level, one side 0.0011 up", 0, 0.5, 0.0011, true, true},
        {"level, one side only 0.0009 up", 0, 0.5, 0.0009, true, false},
        {"level, one side dips", 0, 0.5, -0.002, true, false},
        {"one side not in a surface", 0, 0.5, 0.5, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh(foldAlongEdge(c.slope, c.side2, c.side3));
        mesh.triangle(0)->setSurfaceNumber(1);
        mesh.triangle(1)->setSurfaceNumber(c.secondInSurface ? 2 : 0);
        EXPECT_EQ(mesh.edgeBetween(0, 1)->isHorizontalValley(), c.expected);
    }
    // Too short an edge is no valley.
    MeshShape tiny = foldAlongEdge(0, 0.5, 0.5);
    tiny.positions[1] = {0.03, 0, 0};
    Mesh mesh(tiny);
    mesh.triangle(0)->setSurfaceNumber(1);
    mesh.triangle(1)->setSurfaceNumber(1);
    EXPECT_FALSE(mesh.edgeBetween(0, 1)->isHorizontalValley());
}

// The edge queries over the two triangles of one edge, by surface number and deletion.
TEST(SurfaceQueriesTest, EdgeQueriesByMembership)
{
    struct Case
    {
        std::string name;
        std::uint32_t surface0, surface1;
        bool deleted1;
        int liveInShell;
        int outsideOfOne; // triangle index outside surface 1, -1 none
        bool notOutlineOfOne;
        int firstSurface, firstPlain; // triangle indices, -1 none
    };
    const std::vector<Case> cases = {
        {"both plain", 0, 0, false, 0, -1, true, -1, 0},
        {"one in surface 1", 1, 0, false, 1, 1, false, 0, 1},
        {"both in surface 1", 1, 1, false, 2, -1, true, 0, -1},
        {"surfaces 1 and 2", 1, 2, false, 1, 1, false, 0, -1},
        {"second deleted", 1, 1, true, 1, -1, true, 0, -1},
        {"only the second in surface 1", 0, 1, false, 0, 0, false, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh(foldAlongEdge(0, -0.5, 0.5));
        mesh.triangle(0)->setSurfaceNumber(c.surface0);
        mesh.triangle(1)->setSurfaceNumber(c.surface1);
        mesh.triangle(1)->setDeleted(c.deleted1);
        const StlEdge *e = mesh.edgeBetween(0, 1);
        const auto indexOf = [&](const StlTriangle *t) { return t ? t->index() : -1; };
        EXPECT_EQ(e->liveSurfaceTrianglesOfShell(nullptr), c.liveInShell);
        EXPECT_EQ(indexOf(e->triangleOutsideSurface(1)), c.outsideOfOne);
        EXPECT_EQ(e->isNotSurfaceOutline(1), c.notOutlineOfOne);
        EXPECT_EQ(indexOf(e->firstSurfaceTriangleExcept(nullptr)), c.firstSurface);
        EXPECT_EQ(indexOf(e->firstPlainTriangleExcept(nullptr)), c.firstPlain);
    }
}

// connectEdges makes the edge from the first triangle that uses it (1 to 0 in triangle
// 0), so it runs along triangle 0's winding and against triangle 1's.
TEST(SurfaceQueriesTest, RunsWithSurfaceTriangle)
{
    Mesh mesh(foldAlongEdge(0, 0, 0));
    StlEdge *e = mesh.edgeBetween(0, 1);
    ASSERT_EQ(e->vertex(0), mesh.vertex(1));
    mesh.triangle(0)->setSurfaceNumber(1);
    mesh.triangle(1)->setSurfaceNumber(2);
    EXPECT_TRUE(e->runsWithSurfaceTriangle(1));
    EXPECT_FALSE(e->runsWithSurfaceTriangle(2));
    EXPECT_TRUE(e->runsWithSurfaceTriangle(3)); // no triangle of that surface
}

// The wall tests look at plain triangles only: strictly below, more than 0.001 below,
// and the last over deleted triangles too.
TEST(SurfaceQueriesTest, PlainNeighbourBelow)
{
    struct Case
    {
        std::string name;
        double drop; // of vertex 2 below the edge
        bool surface, deleted;
        bool below, clearlyBelow, anyClearlyBelow;
    };
    const std::vector<Case> cases = {
        {"level", 0, false, false, false, false, false},
        {"just below", 0.0005, false, false, true, false, false},
        {"clearly below", 0.01, false, false, true, true, true},
        {"clearly below, deleted", 0.01, false, true, false, false, true},
        {"clearly below, in a surface", 0.01, true, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh(foldAlongEdge(0, -c.drop, 0.5));
        mesh.triangle(0)->setSurfaceNumber(c.surface ? 1 : 0);
        mesh.triangle(0)->setDeleted(c.deleted);
        const StlEdge *e = mesh.edgeBetween(0, 1);
        EXPECT_EQ(e->hasPlainNeighbourBelow(), c.below);
        EXPECT_EQ(e->hasPlainNeighbourClearlyBelow(), c.clearlyBelow);
        EXPECT_EQ(e->hasAnyPlainNeighbourClearlyBelow(), c.anyClearlyBelow);
    }
}

// On the fan, the neighbours of triangle 0 are triangles 1 and 5; gap filling counts the
// steep or surface ones, and the rim cleaning clears the edges towards surface triangles.
TEST(SurfaceQueriesTest, NeighbourCountsAndRimCleaning)
{
    Mesh mesh(hexagonFan());
    // The fan faces up (normal z 1): only surface membership counts, until the limit
    // lies above 1.
    mesh.triangle(1)->setSurfaceNumber(1);
    mesh.triangle(5)->setSurfaceNumber(1);
    StlTriangle *t = mesh.triangle(0);
    EXPECT_EQ(t->countSteepOrSurfaceNeighbours(0.5), 2);
    EXPECT_EQ(mesh.triangle(3)->countSteepOrSurfaceNeighbours(0.5), 0);
    EXPECT_EQ(mesh.triangle(3)->countSteepOrSurfaceNeighbours(1.5), 2);
    // At 0.5 only triangle 0 has two such neighbours; at 1.5 every triangle has.
    EXPECT_EQ(mesh.triangle(1)->countNeighboursWithTwo(0.5), 1);
    EXPECT_EQ(mesh.triangle(3)->countNeighboursWithTwo(1.5), 2);

    for (int slot = 0; slot < 3; ++slot)
        t->edge(slot)->setState(2);
    t->clearSurfaceSideEdges();
    EXPECT_EQ(mesh.edgeBetween(0, 2)->state(), 0); // towards triangle 1
    EXPECT_EQ(mesh.edgeBetween(0, 1)->state(), 0); // towards triangle 5
    EXPECT_EQ(mesh.edgeBetween(1, 2)->state(), 2); // the fan's rim
    EXPECT_EQ(checkMeshConsistency(mesh.object), "");
}

// A vertex is the lowest of its surface unless a live surface triangle around it
// reaches more than 0.0001 below it.
TEST(SurfaceQueriesTest, LowestOfSurface)
{
    struct Case
    {
        std::string name;
        double ringZ;
        bool deleted, surface;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"level", 0, false, true, true},
        {"ring just below", -0.00005, false, true, true},
        {"ring below", -0.001, false, true, false},
        {"ring below, deleted", -0.001, true, true, true},
        {"ring below, plain", -0.001, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MeshShape shape = hexagonFan();
        for (std::size_t i = 1; i < shape.positions.size(); ++i)
            shape.positions[i].z = c.ringZ;
        Mesh mesh(shape);
        for (int i = 0; i < 6; ++i) {
            mesh.triangle(i)->setSurfaceNumber(c.surface ? 1 : 0);
            mesh.triangle(i)->setDeleted(c.deleted);
        }
        EXPECT_EQ(mesh.vertex(0)->isLowestOfSurface(), c.expected);
    }
}

// The outline step from the fan's centre, arriving along the edge from ring vertex 1
// (at 0 degrees): counter-clockwise candidates win with the smallest turn, else the
// sharpest clockwise one; with one candidate besides the incoming edge, its far vertex.
TEST(SurfaceQueriesTest, NextOutlineVertex)
{
    struct Case
    {
        std::string name;
        std::vector<int> outlineRing; // ring vertices whose spoke is an outline edge
        std::uint32_t surface;
        int expected; // vertex index, -1 for none
    };
    const std::vector<Case> cases = {
        {"one other outline edge", {1, 4}, 1, 4},
        {"counter-clockwise ones win, smallest turn", {1, 3, 4, 5}, 1, 3},
        {"clockwise only: the sharpest turn", {1, 5, 6}, 1, 5},
        {"only the incoming edge", {1}, 1, 1},
        {"another surface", {1, 3}, 2, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh(hexagonFan());
        for (int i = 0; i < 6; ++i)
            mesh.triangle(i)->setSurfaceNumber(1);
        for (int v : c.outlineRing)
            mesh.edgeBetween(0, v)->setState(2);
        StlEdge *incoming = mesh.edgeBetween(0, 1);
        StlEdge *edge = incoming;
        const StlVertex *next = mesh.vertex(0)->nextOutlineVertex(c.surface, edge);
        EXPECT_EQ(next ? next->index() : -1, c.expected);
        EXPECT_EQ(edge, next ? mesh.edgeBetween(0, c.expected) : incoming);
    }
}
