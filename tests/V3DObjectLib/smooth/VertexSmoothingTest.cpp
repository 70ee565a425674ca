#include "SmoothingFixtures.h"


#include <gtest/gtest.h>

namespace {

// Vertex 0 at (1, 0, 0) and its four neighbours on the unit circle of the yz plane, whose
// mean is the origin; the two triangles between the neighbours close the fan into a
// solid, which gives vertex 0 fewer triangles than the object has.
void buildFanAroundOne(TestObject &o)
{
    buildMesh(o, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, -1}},
              {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 4, 3}, {1, 3, 2}});
}

// A point of the tilted plane z = 0.5x + 0.25y.
Point3d onTiltedPlane(double x, double y)
{
    return {x, y, 0.5 * x + 0.25 * y};
}

} // namespace

TEST(VertexSmoothingTest, UniformStepGoesSixTenthsOfTheWayAndLaterVerticesSeeTheMove)
{
    TestObject o;
    buildFanAroundOne(o);
    runEntry(o, 0);
    EXPECT_TRUE(o.vertexAt(0)->position().isWithin({0.4, 0, 0}, 1e-12));
    // Vertex 1 is smoothed after vertex 0 moved: its neighbours (0.4, 0, 0), (0, 0, 1),
    // (0, -1, 0) and (0, 0, -1) average (0.1, -0.25, 0).
    EXPECT_TRUE(o.vertexAt(1)->position().isWithin({0.06, 0.25, 0}, 1e-12));
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(VertexSmoothingTest, CotangentStepFlattensTheApexOfASquarePyramid)
{
    // At the apex (0, 0, 1) every angle opposite a spoke has cotangent 1/√3 and the fan
    // has area 2√3: the step 3 / (8√3) × (4 × 2/√3) × (0, 0, -1) reaches the base plane.
    TestObject o;
    buildMesh(o, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
              {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 4, 3}, {1, 3, 2}});
    runEntry(o, 1);
    EXPECT_TRUE(o.vertexAt(0)->position().isWithin({0, 0, 0}, 1e-12));
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(VertexSmoothingTest, FlatFanKeepsItsInnerVertexUnderCotangentsButNotUnderTheMean)
{
    // The cotangent weights reproduce a plane exactly, wherever the vertex sits in its
    // fan; the plain mean pulls it to the centre of its neighbours. A lone triangle gives
    // the object more triangles than the fan, as a valid vertex needs.
    const std::vector<Point3d> positions{onTiltedPlane(0.3, -0.2), onTiltedPlane(2, 0),     onTiltedPlane(1, 1.5),
                                         onTiltedPlane(-0.5, 2),   onTiltedPlane(-2, 0.2),   onTiltedPlane(-1, -1.8),
                                         onTiltedPlane(1.2, -1.6), {10, 10, 10},             {11, 10, 10},
                                         {10, 11, 10}};
    const std::vector<std::array<int, 3>> faces{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5},
                                                {0, 5, 6}, {0, 6, 1}, {7, 8, 9}};
    struct Case
    {
        const char *name;
        int entry;
        bool stays;
    };
    const Case cases[] = {{"cotangent", 1, true}, {"uniform", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject o;
        buildMesh(o, positions, faces);
        runEntry(o, c.entry);
        EXPECT_EQ(o.vertexAt(0)->position().isWithin(positions[0], 1e-9), c.stays);
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

TEST(VertexSmoothingTest, CotangentStepSkipsTheEdgeBesideASliver)
{
    // Triangle 1 is a sliver: its corner 2 lies on the edge from 0 to 1, so the angle
    // there has no finite cotangent. Every other triangle is sound.
    TestObject o;
    buildMesh(o, {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0.2}, {1, -1, 0.3}},
              {{0, 1, 3}, {1, 0, 2}, {2, 0, 4}, {1, 2, 4}});
    runEntry(o, 1);
    EXPECT_TRUE(allFinite(o));
    EXPECT_EQ(checkMeshConsistency(o), "");
}
