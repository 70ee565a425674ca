/*
 * Checks the MeshShapes generators against figures worked out by hand. A shape is plain data
 * (positions and faces) until addShape puts it into an object; connectEdges, computeAreaAndVolume
 * and buildShells then supply what the tests measure. The facet generators are checked as records,
 * and the sphere also by reading it back as binary STL. The last test compares buildTorus, which
 * makes its own edges, with the same torus joined by connectEdges.
 */
#include "MemoryStream.h"
#include "MeshShapes.h"
#include "MeshTestSupport.h"
#include "StlFixtureWriter.h"
#include "StlShell.h"
#include "TorusMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

constexpr double Pi = 3.141592653589793;

// Goes by the kind stored in each edge, so the edges have to be joined before the call. Each
// comparison adds 0 or 1.
std::size_t borderEdgeCount(const StlObject &object)
{
    std::size_t border = 0;
    for (std::uint32_t i = 0; i < object.edgeCount(); ++i)
        border += object.edgeArray()[i]->kind() == EdgeKind::Border;
    return border;
}

TEST(MeshShapesTest, EachShapeBuildsWhatItSays)
{
    struct Case
    {
        const char *name;
        MeshShape shape;
        std::size_t vertices, triangles, borderEdges, shells;
        double area, volume; // volume only for closed shapes
        double tolerance;    // relative: the round shapes are approximations
    };
    // The counts follow from the construction. A unit cube less one triangle has area 6 - 0.5 =
    // 5.5 and three border edges. Nested cubes of sides 3 and 1 have area 54 + 6 = 60, and volume
    // 27 - 1 = 26 with the inner one inverted or 27 + 1 = 28 without. A sphere of 24 rings and 48
    // segments has 23 circles of 48 vertices and two poles. The subdivided cube has 6 x 9 + 2 = 56
    // vertices.
    const Case cases[] = {
        {"cube of side 2 at (1, 1, 1)", MeshShapes::cube(2, {1, 1, 1}), 8, 12, 0, 1, 24, 8, 1e-12},
        {"box", MeshShapes::box({-1, 0, 0}, {1, 2, 3}), 8, 12, 0, 1, 2 * (2 * 2 + 2 * 3 + 2 * 3), 12, 1e-12},
        {"cube missing a triangle", MeshShapes::cubeWithHole(1), 8, 11, 3, 1, 5.5, 0, 1e-12},
        {"cube missing its bottom", MeshShapes::cubeWithHole(2), 8, 10, 4, 1, 5, 0, 1e-12},
        {"nested cubes, inner inverted", MeshShapes::nestedCubes(3, 1, true), 16, 24, 0, 2, 60, 26, 1e-12},
        {"nested cubes, both outward", MeshShapes::nestedCubes(3, 1, false), 16, 24, 0, 2, 60, 28, 1e-12},
        {"sphere", MeshShapes::sphere({1, 2, 3}, 10, 24, 48), 2 + 23 * 48, 2 * 48 * 23, 0, 1, 4 * Pi * 100,
         4 * Pi * 1000 / 3, 0.01},
        {"overlapping spheres", MeshShapes::overlappingSpheres(1, 1, 24, 48), 2 * (2 + 23 * 48), 4 * 48 * 23, 0, 2,
         8 * Pi, 8 * Pi / 3, 0.01},
        {"torus", MeshShapes::torus(72, 36), 72 * 36, 2 * 72 * 36, 0, 1, 4 * Pi * Pi * 50 * 20,
         2 * Pi * Pi * 50 * 400, 0.01},
        {"grid", MeshShapes::grid(3), 16, 18, 12, 1, 9, 0, 1e-12},
        {"subdivided cube", MeshShapes::subdividedCube(6, 3), 6 * 9 + 2, 12 * 9, 0, 1, 216, 216, 1e-12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject o;
        EXPECT_EQ(MeshShapes::addShape(o, c.shape), 0);
        // Has to come before borderEdgeCount, which reads the edge kinds.
        connectEdges(o);
        o.computeAreaAndVolume();
        o.buildShells(false);
        EXPECT_EQ(o.vertexCount(), c.vertices);
        EXPECT_EQ(o.triangleCount(), c.triangles);
        EXPECT_EQ(borderEdgeCount(o), c.borderEdges);
        EXPECT_EQ(o.m_shells.size(), c.shells);
        EXPECT_NEAR(o.area(), c.area, c.area * c.tolerance);
        // An open surface encloses no volume, so the 0 in the rows with border edges is not
        // compared with anything.
        if (c.borderEdges == 0) {
            EXPECT_NEAR(o.volume(), c.volume, c.volume * c.tolerance);
        }
    }
}

TEST(MeshShapesTest, ReversedShapesTurnTheVolumeAndAppendedOnesFollow)
{
    TestObject o;
    MeshShapes::addShape(o, MeshShapes::cube());
    // The result is the index of the first vertex added: 0 in an empty object, 8 after the first
    // cube. Vertex 7 of the second cube is therefore vertex 15 of the object.
    EXPECT_EQ(MeshShapes::addShape(o, MeshShapes::reversed(MeshShapes::cube(2))), 8);
    EXPECT_EQ(o.vertexAt(8 + 7)->position(), Point3d(2, 2, 2));
    o.computeAreaAndVolume();
    // The volume is signed by the winding: the unit cube adds 1 and the reversed cube of side 2
    // takes away 8, which gives -7.
    EXPECT_NEAR(o.volume(), 1 - 8, 1e-12);
}

TEST(MeshShapesTest, ShapesInAShellAreListedThere)
{
    TestObject o;
    auto *shell = new StlShell(&o);
    o.m_shells.push_back(shell);
    // A 2 x 2 grid has 2 x 4 = 8 triangles. They must be listed in the shell in the same order as
    // in the object's array.
    MeshShapes::addShape(o, MeshShapes::grid(2), shell);
    ASSERT_EQ(shell->triangles().size(), 8u);
    EXPECT_EQ(shell->triangleCount(), 8u);
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
        EXPECT_EQ(o.triangleAt(i)->shell(), shell);
        EXPECT_EQ(shell->triangles()[i], o.triangleAt(i));
    }
}

TEST(MeshShapesTest, ImpossibleShapesAreRefused)
{
    // The hole is one or two missing triangles, so 0 and 3 lie just outside the range on either
    // side.
    EXPECT_THROW(MeshShapes::cubeWithHole(0), std::invalid_argument);
    EXPECT_THROW(MeshShapes::cubeWithHole(3), std::invalid_argument);
    EXPECT_THROW(MeshShapes::sphere({}, 1, 1, 8), std::invalid_argument);
    EXPECT_THROW(MeshShapes::torus(2, 8), std::invalid_argument);
    EXPECT_THROW(MeshShapes::grid(0), std::invalid_argument);
}

TEST(MeshShapesTest, FacetsListTheCornersOfEachTriangleWithAZeroNormal)
{
    const MeshShape cube = MeshShapes::cube(2, {1, 0, 0});
    const std::vector<StlFacetRecord> facets = MeshShapes::cubeFacets(2, {1, 0, 0});
    ASSERT_EQ(facets.size(), 12u);
    for (std::size_t f = 0; f < facets.size(); ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(facets[f][0], 0.0f);
        EXPECT_EQ(facets[f][1], 0.0f);
        EXPECT_EQ(facets[f][2], 0.0f);
        for (int c = 0; c < 3; ++c) {
            const Point3d &p = cube.positions[std::size_t(cube.faces[f][std::size_t(c)])];
            // A record holds the normal in entries 0 to 2 and corner c from entry 3 + 3c, so
            // corner 2 fills 9 to 11. The coordinates are small whole numbers, which float holds
            // exactly, so they can be compared without a tolerance.
            EXPECT_EQ(Point3d(facets[f][3 + 3 * c], facets[f][4 + 3 * c], facets[f][5 + 3 * c]), p);
        }
    }
}

TEST(MeshShapesTest, UvSphereFacetsReadAsAClosedSphereOfRadiusFifty)
{
    const std::vector<StlFacetRecord> facets = MeshShapes::uvSphereFacets(24, 13);
    ASSERT_EQ(facets.size(), 2u * 24 * 12);
    for (const StlFacetRecord &f : facets)
        for (int c = 1; c <= 3; ++c)
            ASSERT_NEAR(Point3d(f[3 * c], f[3 * c + 1], f[3 * c + 2]).length(), 50, 1e-4);

    MemoryStream stream(binaryStl(facets));
    StlObject o;
    ASSERT_EQ(o.readBinaryStl(stream), 1);
    EXPECT_EQ(o.triangleCount(), facets.size());
    o.computeAreaAndVolume();
    // The corners lie on the sphere and the flat facets cut inside it, so the volume falls a
    // little short of 4/3 pi 50^3; hence the 3 percent.
    EXPECT_NEAR(o.volume(), 4 * Pi * 125000 / 3, 0.03 * 4 * Pi * 125000 / 3);
}

// The benchmarks' torus, built with its edges in place, is the torus shape joined by the
// plain edge build.
TEST(MeshShapesTest, BuiltTorusIsTheTorusShapeWithItsEdges)
{
    const int rings = 12, segments = 8;
    const std::unique_ptr<StlObject> built = buildTorus<StlObject>(rings, segments);
    TestObject plain;
    MeshShapes::addShape(plain, MeshShapes::torus(rings, segments));
    connectEdges(plain);

    // The loops below index both objects by the same numbers, so unequal counts must end the test
    // here.
    ASSERT_EQ(built->triangleCount(), plain.triangleCount());
    ASSERT_EQ(built->edgeCount(), plain.edgeCount());
    for (std::uint32_t t = 0; t < plain.triangleCount(); ++t)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "triangle " << t << " corner " << c);
            EXPECT_EQ(built->triangleAt(t)->vertex(c)->position(), plain.triangleAt(t)->vertex(c)->position());
            const StlEdge *e = built->triangleAt(t)->edge(c);
            ASSERT_NE(e, nullptr);
            // Edge c runs from corner c to the next one, so edge 2 closes the triangle from corner
            // 2 back to corner 0.
            EXPECT_TRUE(e->hasVertex(built->triangleAt(t)->vertex(c)));
            EXPECT_TRUE(e->hasVertex(built->triangleAt(t)->vertex((c + 1) % 3)));
        }
    for (std::uint32_t i = 0; i < built->edgeCount(); ++i) {
        const StlEdge *e = built->edgeArray()[i];
        // The torus is closed, so every edge joins two triangles and the second one can be
        // dereferenced below.
        EXPECT_EQ(e->kind(), EdgeKind::Regular);
        EXPECT_TRUE(e->firstTriangle()->isConsistentAcross(e, *e->secondTriangle()));
    }
}

} // namespace
