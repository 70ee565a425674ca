/*
 * Measures the pieces of the vault, namely its arches, its diagonal ribs and the posts and struts
 * above it, against the circle that vaultCircle returns and the lines and rows of the grid. Each
 * test lays the table out first and then calls a single build method, so the vertex and triangle
 * lists hold that kind alone and can be indexed from zero. Vertices are read in fours, because the
 * centre of each four lies on the line the piece follows.
 */
#include "ArchFixtures.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using SupportGen::ArchCylStructure;

// The default table's vault: radius 14.75 / 0.8660254, its mid-surface springing at the
// edge rows and touching the beams' middle at the crown; a band 100 vertices and 196
// triangles on every even line, each the first one translated.
TEST(ArchCylStructureVault, ArchesStandOnTheEvenLines)
{
    ArchCylStructure table;
    layOutArch(table, 54, 30);
    const SupportGen::ArchVaultCircle circle = table.vaultCircle();
    // The circle spans 30 to 150 degrees, so the springing lies half a radius below the crown:
    // 44.1 - 17.0318 / 2 = 35.584.
    EXPECT_NEAR(circle.radius, 17.0318, 1e-4);
    EXPECT_NEAR(table.springHeight(), 35.584, 1e-3);
    EXPECT_NEAR(circle.centreZ + circle.radius, 44.1, 1e-12);
    EXPECT_EQ(circle.centreY, 1.2 + 15);

    table.buildArches();
    // A band is 25 profiles of 4 vertices; its 24 stretches take 8 triangles each and the two end
    // caps 2 each, 24 * 8 + 4 = 196.
    ASSERT_EQ(table.vertices.size(), 5 * 100u);
    ASSERT_EQ(table.triangles.size(), 5 * 196u);
    const std::vector<Point3d> offsets = expectTranslatedCopies(table.vertices, table.triangles, 0, 0, 5, 100, 196);
    for (std::size_t k = 0; k < offsets.size(); ++k)
        EXPECT_EQ(gridPointOf(table, table.lineX(0) + offsets[k].x, table.rowY(0)), std::to_string(2 * k) + ",0");
    // Profiles of four (inner and outer at x = originX, then at originX + beamWidth) at 30,
    // 35, … 150 degrees; the mid-line's ends lie over the edge rows at the spring height.
    const double inner = circle.radius - 0.4, outer = circle.radius + 0.4;
    for (std::size_t p = 0; p < 25; ++p) {
        for (int corner = 0; corner < 4; ++corner) {
            const StlVertex *v = table.vertices[4 * p + corner];
            const double r = std::hypot(v->y - circle.centreY, v->z - circle.centreZ);
            EXPECT_NEAR(r, corner % 2 ? outer : inner, 1e-9) << p;
            EXPECT_EQ(v->x, corner < 2 ? table.originX : table.originX + table.beamWidth);
            EXPECT_NEAR(std::atan2(v->z - circle.centreZ, v->y - circle.centreY) * 180 / M_PI, 30 + 5.0 * p, 1e-9);
        }
    }
    // The band starts at 30 degrees, where y is largest, so its first profile lies over row 4 and
    // its last, from vertex 4 * 24 = 96, over row 0.
    const Point3d firstMid = centreOf(table.vertices, 0, 4), lastMid = centreOf(table.vertices, 96, 4);
    EXPECT_NEAR(firstMid.y, table.rowY(4), 1e-5);
    EXPECT_NEAR(lastMid.y, table.rowY(0), 1e-5);
    EXPECT_NEAR(firstMid.z, table.springHeight(), 1e-5);
    for (std::size_t k = 0; k < 5; ++k) {
        const LevelSolidReport band = levelSolidOf(table.triangles, 196 * k, 196);
        EXPECT_EQ(band.borderEdges, 0);
        EXPECT_EQ(band.shells, 1u);
        EXPECT_GT(band.volume, 0);
        EXPECT_EQ(band.consistency, "");
    }
}

// The ribs, pass by pass, with their start points and step counts: boxes beamWidth by
// beamHeight centred on the vault's mid-surface over the grid points they cross, each a
// closed solid.
TEST(ArchCylStructureVault, RibsRunOverTheDiagonalsThroughTheEvenPoints)
{
    // A rib moves one row up per step and lineStep lines sideways, so its start, direction and
    // step count fix each grid point it crosses.
    struct Rib
    {
        int line, row, lineStep, steps;
    };
    struct Case
    {
        const char *name;
        double sizeX, sizeY;
        std::vector<Rib> ribs;
    };
    // The step count is the smaller of the rows left to m and the lines left to the side it heads
    // for. With n 8 and m 4 the rib from 6,0 stops after 2 steps at 8,2, while the one from 4,0
    // takes 4 to reach 8,4. With n 4 and m 8 the rib from 0,2 ends at 4,6, short of the last row.
    const Case cases[] = {
        {"defaults",
         54,
         30,
         {{0, 2, 1, 2},
          {6, 0, 1, 2},
          {4, 0, 1, 4},
          {2, 0, 1, 4},
          {0, 0, 1, 4},
          {8, 2, -1, 2},
          {2, 0, -1, 2},
          {4, 0, -1, 4},
          {6, 0, -1, 4},
          {8, 0, -1, 4}}},
        {"m 2", 54, 12, {{6, 0, 1, 2}, {4, 0, 1, 2}, {2, 0, 1, 2}, {0, 0, 1, 2}, {2, 0, -1, 2}, {4, 0, -1, 2}, {6, 0, -1, 2}, {8, 0, -1, 2}}},
        {"n 4, m 8: capped at n", 30, 54,
         {{0, 6, 1, 2}, {0, 4, 1, 4}, {0, 2, 1, 4}, {2, 0, 1, 2}, {0, 0, 1, 4}, {4, 6, -1, 2}, {4, 4, -1, 4},
          {4, 2, -1, 4}, {2, 0, -1, 2}, {4, 0, -1, 4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArchCylStructure table;
        layOutArch(table, c.sizeX, c.sizeY);
        table.buildVaultRibs();
        const SupportGen::ArchVaultCircle circle = table.vaultCircle();
        std::size_t vertex = 0, triangle = 0;
        for (const Rib &rib : c.ribs) {
            SCOPED_TRACE(std::to_string(rib.line) + "," + std::to_string(rib.row));
            ASSERT_LE(vertex + 4 * (rib.steps + 1), table.vertices.size());
            for (int t = 0; t <= rib.steps; ++t) {
                const Point3d centre = centreOf(table.vertices, vertex + 4 * t, 4);
                const double y = table.rowY(rib.row + t);
                EXPECT_NEAR(centre.x, table.lineX(rib.line + rib.lineStep * t), 1e-9) << t;
                EXPECT_NEAR(centre.y, y, 1e-9) << t;
                // On the edge rows the distance from the centre is 14.75 in the default table and
                // this gives the spring height; on the middle row it is 0 and gives the crown.
                EXPECT_NEAR(centre.z, circle.centreZ + std::sqrt(circle.radius * circle.radius -
                                                                 (circle.centreY - y) * (circle.centreY - y)),
                            1e-9)
                    << t;
                // Going round a profile, the first side is the beam height and the second the beam
                // width; equal z at both ends of the second shows the rib climbs without twisting.
                const Point3d c0 = table.vertices[vertex + 4 * t]->position();
                const Point3d c1 = table.vertices[vertex + 4 * t + 1]->position();
                const Point3d c2 = table.vertices[vertex + 4 * t + 2]->position();
                EXPECT_NEAR((c1 - c0).length(), table.beamHeight, 1e-9);
                EXPECT_NEAR((c2 - c1).length(), table.beamWidth, 1e-9);
                EXPECT_NEAR(c2.z, c1.z, 1e-12) << "the width lies level";
            }
            const std::size_t triangles = 8 * rib.steps + 4;
            const LevelSolidReport solid = levelSolidOf(table.triangles, triangle, triangles);
            EXPECT_EQ(solid.borderEdges, 0);
            EXPECT_EQ(solid.shells, 1u);
            EXPECT_GT(solid.volume, 0);
            // Ribs vary in length, so the offsets are carried along instead of computed from an
            // index.
            vertex += 4 * (rib.steps + 1);
            triangle += triangles;
        }
        EXPECT_EQ(vertex, table.vertices.size());
        EXPECT_EQ(triangle, table.triangles.size());
    }
}

// Spandrel posts and struts on rows from the edges inwards while the vault lies a beam
// height below the beams' middle: vertical posts and struts rising towards the crown,
// from the mid-surface to the beams' middle.
TEST(ArchCylStructureVault, SpandrelPostsFillTheGapAboveTheVault)
{
    struct Case
    {
        const char *name;
        double sizeX, sizeY, beamHeight;
        std::set<std::string> posts;  // "line,row"
        std::set<std::string> struts; // "line,row>row"
    };
    std::set<std::string> defaultPosts, defaultStruts;
    for (int i = 1; i <= 7; ++i)
        for (int row : {1, 3})
            defaultPosts.insert(std::to_string(i) + "," + std::to_string(row));
    for (int i : {1, 3, 5, 7})
        for (const char *rows : {",1>2", ",3>2"})
            defaultStruts.insert(std::to_string(i) + rows);
    // In the default table row 1 lies 7.375 from the centre, where the vault is about 1.68 below
    // the beams' middle: enough for a beam height of 0.8, too little for 3, hence no posts in the
    // flat case. With m 2 the only inner row is under the crown, where there is no gap at all.
    const Case cases[] = {
        {"defaults", 54, 30, 0.8, defaultPosts, defaultStruts},
        {"flat vault", 54, 30, 3, {}, {}},
        {"m 2", 54, 12, 0.8, {}, {}},
        {"n 2, m 6: the even row's post has no mirror", 7, 40, 0.8, {"1,1", "1,5", "2,2"}, {"1,1>2", "1,5>4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArchCylStructure table;
        table.beamHeight = c.beamHeight;
        layOutArch(table, c.sizeX, c.sizeY);
        table.buildSpandrelPosts();
        // Keeps the loop below in range, since each pass reads a foot of four vertices and a head
        // of four.
        ASSERT_EQ(table.vertices.size() % 8, 0u);
        const double zT = table.tableHeight - table.thickness - table.beamHeight / 2;
        const SupportGen::ArchVaultCircle circle = table.vaultCircle();
        std::set<std::string> posts, struts;
        std::size_t pieces = 0;
        for (std::size_t first = 0; first < table.vertices.size(); first += 8, ++pieces) {
            const Point3d low = centreOf(table.vertices, first, 4), high = centreOf(table.vertices, first + 4, 4);
            const std::string from = gridPointOf(table, low.x, low.y);
            // A post keeps its y from foot to head; a strut leans along y, and the row its head
            // reaches is recovered from the row spacing.
            if (std::fabs(high.y - low.y) < 1e-9)
                posts.insert(from);
            else
                struts.insert(from + ">" + std::to_string(std::lround((high.y - table.rowY(0)) / table.spaceY)));
            // Struts start on the mid-surface just as posts do, so one formula serves both.
            const double dy = circle.centreY - low.y;
            EXPECT_NEAR(low.z, circle.centreZ + std::sqrt(circle.radius * circle.radius - dy * dy), 1e-9) << from;
            EXPECT_EQ(high.z, zT) << from;
            EXPECT_LE(low.z + table.beamHeight, zT);
            const LevelSolidReport solid = levelSolidOf(table.triangles, 12 * pieces, 12);
            EXPECT_EQ(solid.borderEdges, 0);
            EXPECT_GT(solid.volume, 0);
        }
        EXPECT_EQ(posts, c.posts);
        EXPECT_EQ(struts, c.struts);
        // The sets swallow duplicates, so only the raw piece count can reveal a post or strut that
        // was built twice.
        EXPECT_EQ(pieces, c.posts.size() + c.struts.size()) << "no point built twice";
    }
}
