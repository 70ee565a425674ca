#include "LevelFixtures.h"
#include "LevelSupport.h"
#include "MeshShapes.h"
#include "OwnedRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

using SupportGen::LevelSupport;

namespace {

// Records made by a test, freed with it.
struct Records
{
    std::vector<StlTriangle *> triangles;
    std::vector<StlVertex *> vertices;
    ~Records()
    {
        SupportGen::deleteRecords(triangles);
        SupportGen::deleteRecords(vertices);
    }
    StlVertex *vertex(double x, double y, double z)
    {
        vertices.push_back(new StlVertex(x, y, z));
        return vertices.back();
    }
};

// A box of the mesh shapes as records: its 8 corners, 12 triangles.
void addBox(Records &records, const Point3d &min, const Point3d &max)
{
    const MeshShape box = MeshShapes::box(min, max);
    const std::size_t first = records.vertices.size();
    for (const Point3d &p : box.positions)
        records.vertex(p.x, p.y, p.z);
    for (const auto &f : box.faces)
        records.triangles.push_back(new StlTriangle(nullptr, records.vertices[first + f[0]], records.vertices[first + f[1]],
                                                    records.vertices[first + f[2]]));
}

} // namespace

// Four beams parallel to X of 54 x 0.5 and seven parallel to Y of 0.5 x 30, all 0.8 high
// under the plate's underside at 44.5; each a closed box.
TEST(LevelSupportPieces, DefaultTableHasElevenBeamsUnderThePlate)
{
    LevelSupport table;
    ASSERT_TRUE(table.generate(false, false));
    ASSERT_EQ(table.triangles.size(), 11 * 12u);
    ASSERT_EQ(table.vertices.size(), 11 * 8u);
    for (std::size_t b = 0; b < 11; ++b) {
        SCOPED_TRACE(b);
        Point3d min, max;
        boundsOf(table.vertices, 8 * b, 8, min, max);
        const Point3d size = max - min;
        EXPECT_NEAR(size.x, b < 4 ? 54.0 : 0.5, 1e-9);
        EXPECT_NEAR(size.y, b < 4 ? 0.5 : 30.0, 1e-9);
        EXPECT_NEAR(size.z, 0.8, 1e-9);
        EXPECT_NEAR(max.z, 44.5, 1e-9);
        const LevelSolidReport beam = levelSolidOf(table.triangles, 12 * b, 12);
        EXPECT_EQ(beam.borderEdges, 0);
        EXPECT_NEAR(beam.volume, size.x * size.y * size.z, 1e-9);
    }
}

// The solid plate reaches 0.001 into the beams: z 44.499 to 45 over the whole table.
TEST(LevelSupportPieces, SolidPlateCoversTheTable)
{
    LevelSupport table;
    table.holeSize = 0.9999e-6;
    ASSERT_TRUE(table.generate(true, false));
    ASSERT_EQ(table.triangles.size(), 12 * 12u);
    Point3d min, max;
    boundsOf(table.vertices, 11 * 8, 8, min, max);
    EXPECT_NEAR(min.z, 44.499, 1e-9);
    EXPECT_EQ(max.z, 45.0);
    EXPECT_EQ(min.x, 1.2);
    EXPECT_EQ(max.y, 31.2);
    const LevelSolidReport plate = levelSolidOf(table.triangles, 11 * 12, 12);
    EXPECT_EQ(plate.borderEdges, 0);
    EXPECT_NEAR(plate.volume, 54 * 30 * 0.501, 1e-9);

    LevelSupport perforated;
    perforated.holeSize = 1e-6;
    perforated.sizeX = 6;
    perforated.sizeY = 4;
    ASSERT_TRUE(perforated.generate(true, true));
    EXPECT_GT(perforated.holeCountX, 0);
    EXPECT_GT(perforated.triangles.size(), 1000u);
    LevelSupport none;
    ASSERT_TRUE(none.generate(false, false));
    EXPECT_EQ(none.triangles.size(), 11 * 12u);
}

// The frame: 16 vertices (inner eight first) and 32 triangles, a closed ring.
TEST(LevelSupportPieces, FrameIsAClosedRing)
{
    LevelSupport table;
    Records records;
    std::vector<StlVertex *> frame;
    table.addFrame(Point3d(1, 2, 3), Point3d(10, 6, 0.5), 0.6, 0.8, records.triangles, frame);
    records.vertices = frame;
    ASSERT_EQ(frame.size(), 16u);
    ASSERT_EQ(records.triangles.size(), 32u);
    EXPECT_EQ(frame[0]->position(), Point3d(1.6, 2.8, 3));
    EXPECT_EQ(frame[8]->position(), Point3d(1, 2, 3));
    EXPECT_EQ(frame[15]->position(), Point3d(1, 8, 3.5));
    const LevelSolidReport ring = levelSolidOf(records.triangles);
    EXPECT_EQ(ring.borderEdges, 0);
    EXPECT_NEAR(ring.volume, (60 - 8.8 * 4.4) * 0.5, 1e-9);
}

// A sloped beam is beamWidth wide and beamHeight thick measured vertically; ends within
// 0.0001 in plan give a square post; a slanted beam must rise.
TEST(LevelSupportPieces, SlopedBeamRisesOrStandsAsAPost)
{
    LevelSupport table;
    struct Case
    {
        const char *name;
        Point3d a, b;
        double volume; // beamWidth · beamHeight · horizontal run, or the post's
    };
    const Case cases[] = {{"slanted", {0, 0, 1}, {3, 4, 6}, 0.5 * 0.8 * 5},
                          {"post", {2, 2, 1}, {2.00009, 1.99991, 6}, 0.5 * 0.5 * 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Records records;
        table.addSlopedBeam(c.a, c.b, records.vertices, records.triangles);
        ASSERT_EQ(records.vertices.size(), 8u);
        ASSERT_EQ(records.triangles.size(), 12u);
        const LevelSolidReport beam = levelSolidOf(records.triangles);
        EXPECT_EQ(beam.borderEdges, 0);
        EXPECT_NEAR(beam.volume, c.volume, 1e-9);
    }
    Records post;
    table.addSlopedBeam({2, 2, 1}, {2.00009, 1.99991, 6}, post.vertices, post.triangles);
    Point3d min, max;
    boundsOf(post.vertices, 0, 4, min, max);
    EXPECT_NEAR(max.x - min.x, 0.5, 1e-12);
    EXPECT_NEAR(max.y - min.y, 0.5, 1e-12);
    for (const Point3d &b : {Point3d(3, 4, 1), Point3d(3, 4, 0.5)}) {
        Records refused;
        EXPECT_THROW(table.addSlopedBeam({0, 0, 1}, b, refused.vertices, refused.triangles), std::domain_error);
        EXPECT_TRUE(refused.triangles.empty());
    }
}

// The weld merges every pair StlVertex::isAt accepts into the first in (x, y, z) order.
TEST(LevelSupportPieces, WeldMergesVerticesWithinAMillionth)
{
    struct Case
    {
        const char *name;
        std::vector<Point3d> points;
        std::size_t kept;
    };
    const Case cases[] = {
        {"0.9e-6 apart", {{1, 2, 3}, {1 + 0.9e-6, 2, 3}}, 1},
        {"1.1e-6 apart", {{1, 2, 3}, {1 + 1.1e-6, 2, 3}}, 2},
        // A vertex of another y sorts between the two copies of one place.
        {"interleaved copies", {{1 + 1e-14, 2, 3}, {1 + 0.5e-14, 1, 3}, {1, 2, 3}}, 2},
        {"diagonal 0.7e-6 per axis", {{1, 2, 3}, {1 + 0.7e-6, 2 + 0.7e-6, 3}}, 1},
        {"diagonal 0.8e-6 per axis", {{1, 2, 3}, {1 + 0.8e-6, 2 + 0.8e-6, 3}}, 2},
        {"chain", {{0, 0, 0}, {0.6e-6, 0, 0}, {1.2e-6, 0, 0}}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Records records;
        for (const Point3d &p : c.points)
            records.vertex(p.x, p.y, p.z);
        std::vector<StlVertex *> welded = records.vertices;
        LevelSupport::weldVertices(welded);
        records.vertices = welded;
        ASSERT_EQ(welded.size(), c.kept);
        for (std::size_t i = 0; i < welded.size(); ++i) {
            EXPECT_EQ(welded[i]->index(), int(i));
            if (i > 0)
                EXPECT_LE(welded[i - 1]->x, welded[i]->x);
        }
    }
}

// Two boxes side by side: their four shared corners become one vertex each; the triangles
// of both boxes name them, and none turns degenerate.
TEST(LevelSupportPieces, WeldJoinsTwoBoxesAtTheirSharedFace)
{
    Records records;
    addBox(records, {0, 0, 0}, {1, 1, 1});
    addBox(records, {1, 0, 0}, {2, 1, 1});
    std::vector<StlVertex *> welded = records.vertices;
    LevelSupport::weldVertices(welded);
    records.vertices = welded;
    ASSERT_EQ(welded.size(), 12u);
    for (const StlTriangle *t : records.triangles) {
        EXPECT_FALSE(t->isDeleted());
        for (int k = 0; k < 3; ++k)
            EXPECT_NE(std::find(welded.begin(), welded.end(), t->vertex(k)), welded.end());
    }
    // The two boxes now share the four corners: both walls at x = 1 use the same vertices.
    std::set<const StlVertex *> leftWall, rightWall;
    for (std::size_t i = 0; i < 24; ++i)
        for (int k = 0; k < 3; ++k)
            if (records.triangles[i]->vertex(k)->x == 1)
                (i < 12 ? leftWall : rightWall).insert(records.triangles[i]->vertex(k));
    EXPECT_EQ(leftWall, rightWall);
    EXPECT_EQ(leftWall.size(), 4u);
}
