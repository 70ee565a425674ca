#include "ArchFixtures.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using SupportGen::ArchCylStructure;

namespace {

// Footprints with n and m as their names say (the default spacings 7 and 6, beam 0.5).
struct Footprint
{
    const char *name;
    double sizeX, sizeY;
};

} // namespace

// Columns stand on every fourth line of both X edges and on the last line, and on every
// fourth row strictly inside the Y edges; each is the corner column translated in plan,
// from the platform to the spring height, and each grid point gets at most one.
TEST(ArchCylStructurePerimeter, ColumnsStandOnEveryFourthEdgePoint)
{
    struct Case
    {
        Footprint footprint;
        std::vector<std::string> points; // in output order
    };
    const Case cases[] = {
        {{"defaults, n 8, m 4", 54, 30}, {"0,0", "0,4", "4,0", "4,4", "8,0", "8,4"}},
        {{"n 6", 40, 30}, {"0,0", "0,4", "4,0", "4,4", "6,0", "6,4"}},
        {{"n 2, m 2", 7, 5}, {"0,0", "0,2", "2,0", "2,2"}},
        {{"n 8, m 8", 60, 54}, {"0,0", "0,8", "4,0", "4,8", "8,0", "8,8", "0,4", "8,4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.footprint.name);
        ArchCylStructure table;
        layOutArch(table, c.footprint.sizeX, c.footprint.sizeY);
        table.buildColumns();
        ASSERT_EQ(table.vertices.size(), 42 * c.points.size());
        ASSERT_EQ(table.triangles.size(), 80 * c.points.size());
        const std::vector<Point3d> offsets =
            expectTranslatedCopies(table.vertices, table.triangles, 0, 0, c.points.size(), 42, 80);
        std::vector<std::string> points;
        for (const Point3d &offset : offsets)
            points.push_back(gridPointOf(table, table.lineX(0) + offset.x, table.rowY(0) + offset.y));
        EXPECT_EQ(points, c.points);
        Point3d min, max;
        boundsOf(table.vertices, 0, 42, min, max);
        EXPECT_NEAR((min.x + max.x) / 2, table.lineX(0), 1e-6);
        EXPECT_EQ(min.z, 0);
        EXPECT_EQ(max.z, table.springHeight());
    }
}

// The knee braces, pass by pass (+x, -x, +y, -y), each reach 1 then 2, template first:
// one brace from each column towards each neighbouring column along its edge, none from
// a far-end column whose edge has n (or m) ≡ 2 mod 4. Each rises to zB at 45 degrees or
// starts on the platform.
TEST(ArchCylStructurePerimeter, KneeBracesReachTowardsTheNeighbouringColumns)
{
    struct Case
    {
        Footprint footprint;
        double spaceX;
        std::vector<std::string> braces; // "line,row direction" for reach 1; reach 2 follows each pass
    };
    const Case cases[] = {
        {{"defaults", 54, 30},
         7,
         {"0,0 +x", "0,4 +x", "4,0 +x", "4,4 +x", "|", "4,0 -x", "4,4 -x", "8,0 -x", "8,4 -x", "|", "0,0 +y", "8,0 +y",
          "|", "0,4 -y", "8,4 -y", "|"}},
        {{"n 6", 40, 30},
         7,
         {"0,0 +x", "0,4 +x", "4,0 +x", "4,4 +x", "|", "4,0 -x", "4,4 -x", "|", "0,0 +y", "6,0 +y", "|", "0,4 -y",
          "6,4 -y", "|"}},
        {{"n 2, m 2", 7, 5}, 7, {"0,0 +x", "0,2 +x", "|", "0,0 +y", "2,0 +y", "|"}},
        {{"n 2 on long spacings: clamped", 54, 30}, 20, {"0,0 +x", "0,4 +x", "|", "0,0 +y", "2,0 +y", "|", "0,4 -y", "2,4 -y", "|"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.footprint.name);
        ArchCylStructure table;
        table.spaceX = c.spaceX;
        layOutArch(table, c.footprint.sizeX, c.footprint.sizeY);
        table.buildKneeBraces();
        // Each pass lists its braces of reach 1, then the same ones of reach 2.
        std::vector<std::string> expected;
        std::vector<std::string> pass;
        for (const std::string &brace : c.braces) {
            if (brace != "|") {
                pass.push_back(brace);
                continue;
            }
            for (int g = 1; g <= 2; ++g)
                for (const std::string &b : pass)
                    expected.push_back(b + " " + std::to_string(g));
            pass.clear();
        }
        ASSERT_EQ(table.vertices.size(), 8 * expected.size());
        ASSERT_EQ(table.triangles.size(), 12 * expected.size());
        const double zB = table.springHeight() - table.beamHeight / 2;
        std::vector<std::string> braces;
        for (std::size_t b = 0; b < expected.size(); ++b) {
            const Point3d low = centreOf(table.vertices, 8 * b, 4), high = centreOf(table.vertices, 8 * b + 4, 4);
            const Point3d step = high - low;
            const bool alongX = std::fabs(step.x) > 1e-9;
            const double space = alongX ? table.spaceX : table.spaceY;
            const long reach = std::lround(std::fabs(alongX ? step.x : step.y) / space);
            const std::string direction = std::string((alongX ? step.x : step.y) > 0 ? "+" : "-") + (alongX ? "x" : "y");
            braces.push_back(gridPointOf(table, low.x, low.y) + " " + direction + " " + std::to_string(reach));
            EXPECT_NEAR(high.z, zB, 1e-9);
            EXPECT_NEAR(low.z, std::max(zB - reach * space, 0.0), 1e-9);
            const LevelSolidReport solid = levelSolidOf(table.triangles, 12 * b, 12);
            EXPECT_EQ(solid.borderEdges, 0);
            EXPECT_GT(solid.volume, 0);
        }
        EXPECT_EQ(braces, expected);
    }
    // The clamped table's long braces start on the platform.
    ArchCylStructure clamped;
    clamped.spaceX = 20;
    layOutArch(clamped, 54, 30);
    clamped.buildKneeBraces();
    EXPECT_EQ(centreOf(clamped.vertices, 8 * 2, 4).z, 0);
    EXPECT_GT(centreOf(clamped.vertices, 0, 4).z, 0);
}

// The ring beam is the frame solid round the table from 1.01 to 0.01 beam heights below
// the spring height, where the columns end.
TEST(ArchCylStructurePerimeter, RingBeamHangsJustBelowTheSpringHeight)
{
    for (const Footprint &f : {Footprint{"defaults", 54, 30}, Footprint{"square", 20, 20}}) {
        SCOPED_TRACE(f.name);
        ArchCylStructure table;
        layOutArch(table, f.sizeX, f.sizeY);
        table.buildRingBeam();
        ASSERT_EQ(table.vertices.size(), 16u);
        ASSERT_EQ(table.triangles.size(), 32u);
        Point3d min, max;
        boundsOf(table.vertices, 0, 16, min, max);
        EXPECT_EQ(min.x, table.originX);
        EXPECT_EQ(max.y, table.originY + table.sizeY);
        EXPECT_NEAR(min.z, table.springHeight() - 1.01 * table.beamHeight, 1e-9);
        EXPECT_NEAR(max.z, table.springHeight() - 0.01 * table.beamHeight, 1e-9);
        // The inner eight first: the first vertex is the inner box's corner.
        EXPECT_EQ(table.vertices[0]->x, table.originX + table.beamWidth);
        const LevelSolidReport solid = levelSolidOf(table.triangles);
        EXPECT_EQ(solid.borderEdges, 0);
        EXPECT_EQ(solid.shells, 1u);
        EXPECT_GT(solid.volume, 0);
    }
}

// One post on every perimeter grid point, each once, from the ring beam's top up to the
// plate's underside.
TEST(ArchCylStructurePerimeter, EdgePostsStandOnEveryPerimeterPointOnce)
{
    for (const Footprint &f : {Footprint{"defaults", 54, 30}, Footprint{"n 2, m 2", 7, 5}}) {
        SCOPED_TRACE(f.name);
        ArchCylStructure table;
        layOutArch(table, f.sizeX, f.sizeY);
        table.buildEdgePosts();
        const int n = table.lineCountX - 1, m = table.lineCountY - 1;
        const std::size_t posts = std::size_t(2 * n + 2 * m);
        ASSERT_EQ(table.vertices.size(), 8 * posts);
        const std::vector<Point3d> offsets = expectTranslatedCopies(table.vertices, table.triangles, 0, 0, posts, 8, 12);
        std::set<std::string> points;
        for (const Point3d &offset : offsets)
            points.insert(gridPointOf(table, table.lineX(0) + offset.x, table.rowY(0) + offset.y));
        std::set<std::string> perimeter;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= m; ++j)
                if (i == 0 || i == n || j == 0 || j == m)
                    perimeter.insert(std::to_string(i) + "," + std::to_string(j));
        EXPECT_EQ(points, perimeter);
        Point3d min, max;
        boundsOf(table.vertices, 0, 8, min, max);
        EXPECT_NEAR(min.z, table.springHeight() - 0.01 * table.beamHeight, 1e-9);
        EXPECT_EQ(max.z, table.tableHeight - table.thickness);
        EXPECT_NEAR(max.x - min.x, table.beamWidth, 1e-12);
        const LevelSolidReport solid = levelSolidOf(table.triangles, 0, 12);
        EXPECT_EQ(solid.borderEdges, 0);
        EXPECT_GT(solid.volume, 0);
    }
}
