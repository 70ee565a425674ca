/*
 * Checks how an arched table settles its grid, which settings it turns down, how many triangles it
 * predicts and in what order the finished mesh lists its pieces. Case tables feed loops that set
 * the fields of a fresh ArchCylStructure, so no case inherits the spacings or beam width that a
 * layout rewrote in another. The grid test stops after layOutArch, while the others run generate
 * and read the shared vertices and triangles lists.
 */
#include "ArchFixtures.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using SupportGen::ArchCylStructure;

// The grid: a beam wider than half a spacing narrows to 0.3 of it (or, past 35 spacings,
// the spacing widens to three beams), then both interval counts are made even, at least
// 2, and the spacings refitted; no cells.
TEST(ArchCylStructureGrid, LayoutFitsTheBeamAndEvenCounts)
{
    struct Case
    {
        const char *name;
        double sizeX, sizeY, spaceX, beamWidth;
        double expectBeamWidth;
        int n, m;
        double expectSpaceX, expectSpaceY;
    };
    // Lines run between beam centres, so a spacing is the size less one beam, divided by the
    // count: (54 - 0.5) / 8 = 6.6875. On 20 spacings the beam of 2 narrows to 0.3 * 3 = 0.9. On 40
    // it stays 2 and the spacing goes to 6, then refits to 118 / 20 = 5.9.
    const Case cases[] = {
        {"defaults", 54, 30, 7, 0.5, 0.5, 8, 4, 6.6875, 7.375},
        {"wide beam on 20 spacings", 60, 30, 3, 2, 0.9, 20, 4, 59.1 / 20, 29.1 / 4},
        {"wide beam on 40 spacings", 120, 30, 3, 2, 2, 20, 4, 118.0 / 20, 7},
        {"n 6", 40, 30, 7, 0.5, 0.5, 6, 4, 39.5 / 6, 7.375},
        {"shorter than a spacing", 7, 5, 7, 0.5, 0.5, 2, 2, 3.25, 2.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArchCylStructure table;
        table.spaceX = c.spaceX;
        table.beamWidth = c.beamWidth;
        // Validation comes before the layout, while spaceX and beamWidth still hold the values as
        // set.
        EXPECT_EQ(table.validate(), "");
        layOutArch(table, c.sizeX, c.sizeY);
        EXPECT_DOUBLE_EQ(table.beamWidth, c.expectBeamWidth);
        EXPECT_EQ(table.lineCountX, c.n + 1);
        EXPECT_EQ(table.lineCountY, c.m + 1);
        EXPECT_EQ(table.cellCountX, c.n / 2 + 1);
        EXPECT_EQ(table.cellCountY, c.m / 2 + 1);
        EXPECT_DOUBLE_EQ(table.spaceX, c.expectSpaceX);
        EXPECT_DOUBLE_EQ(table.spaceY, c.expectSpaceY);
        EXPECT_TRUE(table.cells.empty());
        EXPECT_NEAR(table.lineX(c.n), table.originX + table.sizeX - table.beamWidth / 2, 1e-9);
    }
}

// The arched table's own refusals, judged on the beam width and spacings the layout will
// fit; a refused table builds nothing.
TEST(ArchCylStructureGrid, ValidateRefusesTablesTheVaultCannotStandIn)
{
    struct Case
    {
        const char *name;
        void (*set)(ArchCylStructure &);
        const char *refusal;
    };
    // The z -0.1 case depends on the refit: at beam 0.9 the half span is 14.55 and the vault rises
    // 8.40, but at the unfitted 2 it would be 14 and 8.08, leaving the underside above the
    // platform. The 3.5 deep table is the reverse, too shallow for two beams of 2 but not for two
    // of 0.9.
    const Case cases[] = {
        {"defaults", [](ArchCylStructure &) {}, ""},
        {"100 x 70 at 20: the spring below the platform",
         [](ArchCylStructure &t) { t.sizeX = 100, t.sizeY = 70, t.tableHeight = 20; }, "height"},
        {"the ring beam's underside at z -0.1 with the refitted beam",
         [](ArchCylStructure &t) { t.sizeX = t.sizeY = 30, t.spaceX = t.spaceY = 3, t.beamWidth = 2, t.tableHeight = 10; },
         "height"},
        {"a table the refitted beam fits",
         [](ArchCylStructure &t) { t.sizeY = 3.5, t.spaceX = 3, t.beamWidth = 2; }, ""},
        {"0.8 deep", [](ArchCylStructure &t) { t.sizeY = 0.8; }, "size"},
        {"0.8 deep, solid: within two beams", [](ArchCylStructure &t) { t.sizeY = 0.8, t.holeSize = 0; }, "size"},
        {"1.01 deep, solid", [](ArchCylStructure &t) { t.sizeY = 1.01, t.holeSize = 0; }, ""},
        {"narrower than a beam", [](ArchCylStructure &t) { t.sizeX = 0.4, t.holeSize = 0; }, "size"},
        {"no beam height", [](ArchCylStructure &t) { t.beamHeight = 0; }, "value"},
        {"rim 0.005", [](ArchCylStructure &t) { t.rimWidth = 0.005; }, "plate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArchCylStructure table;
        c.set(table);
        EXPECT_EQ(table.validate(), c.refusal);
        EXPECT_EQ(table.generate(true, true), !*c.refusal);
        if (*c.refusal) {
            EXPECT_TRUE(table.triangles.empty());
            EXPECT_TRUE(table.vertices.empty());
        }
    }
}

// The estimate counts every piece generate(true, …) makes, vault included.
TEST(ArchCylStructureGrid, EstimateCountsWhatIsBuilt)
{
    struct Case
    {
        const char *name;
        double sizeX, sizeY, spaceX, beamHeight, holeSize;
    };
    // The refitted beam case has over 35 spacings of 0.9, so its spacing widens to 3 * 0.5 = 1.5
    // and the estimate has to follow.
    const Case cases[] = {{"default solid", 54, 30, 7, 0.8, 0},     {"default perforated", 54, 30, 7, 0.8, 1},
                          {"n 2, m 2", 7, 5, 7, 0.8, 0},             {"n 6", 40, 30, 7, 0.8, 0},
                          {"n 8, m 8", 60, 54, 7, 0.8, 0},           {"n 10, m 6", 72, 40, 7, 0.8, 0},
                          {"flat vault", 54, 30, 7, 3, 0},           {"m 2", 54, 12, 7, 0.8, 1},
                          {"refitted beam", 60, 30, 0.9, 0.8, 0},    {"deep grid", 80, 70, 2, 0.8, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArchCylStructure table;
        table.sizeX = c.sizeX;
        table.sizeY = c.sizeY;
        table.spaceX = c.spaceX;
        table.beamHeight = c.beamHeight;
        table.holeSize = c.holeSize;
        // Taken before generate, so the estimate has to work from the settings as given and not
        // from a finished layout.
        const double estimate = table.estimateTriangles();
        ASSERT_TRUE(table.generate(true, true)) << table.validate();
        EXPECT_EQ(estimate, double(table.triangles.size()));
    }
}

// generate lays the pieces out in order: columns, knee braces, the ring beam, arches,
// ribs, edge posts, spandrel posts and struts, the beams and the top. Each group's
// triangles use only its own vertices, each piece is a closed solid and each kind has
// its own top.
TEST(ArchCylStructureGrid, GenerateOrdersThePiecesByKind)
{
    ArchCylStructure table;
    table.holeSize = 0;
    ASSERT_TRUE(table.generate(true, false));
    const double zS = table.springHeight(), zB = zS - 0.4, plate = table.tableHeight - table.thickness;
    struct Group
    {
        const char *kind;
        std::size_t pieces, vertices, triangles;
        double top;
    };
    std::vector<Group> groups = {{"columns", 6, 42, 80, zS},         {"knee braces", 24, 8, 12, zB},
                                 {"ring beam", 1, 16, 32, zS - 0.008}, {"arches", 5, 100, 196, 44.1 + 0.4}};
    // Ribs differ in length, so each is a group of its own: 2 steps give 12 vertices and 20
    // triangles, 4 steps give 20 and 36. The top of -1 switches off the height check below.
    for (int steps : {2, 2, 4, 4, 4, 2, 2, 4, 4, 4})
        groups.push_back({"rib", 1, std::size_t(4 * (steps + 1)), std::size_t(8 * steps + 4), -1});
    groups.push_back({"edge posts", 24, 8, 12, plate});
    groups.push_back({"spandrel posts and struts", 22, 8, 12, 44.1});
    groups.push_back({"beams", 14, 8, 12, plate});
    groups.push_back({"top", 1, 8, 12, table.tableHeight});
    std::size_t vertex = 0, triangle = 0;
    for (const Group &g : groups) {
        SCOPED_TRACE(g.kind);
        // Asserted before any indexing, so a mesh that is too short ends the test instead of
        // reading past the lists.
        ASSERT_LE(vertex + g.pieces * g.vertices, table.vertices.size());
        ASSERT_LE(triangle + g.pieces * g.triangles, table.triangles.size());
        for (std::size_t p = 0; p < g.pieces; ++p) {
            const std::size_t v0 = vertex + p * g.vertices, t0 = triangle + p * g.triangles;
            for (std::size_t t = t0; t < t0 + g.triangles; ++t)
                for (int corner = 0; corner < 3; ++corner) {
                    // Compared by pointer, so a triangle that borrows a vertex from another piece
                    // fails even where the positions coincide.
                    const StlVertex *v = table.triangles[t]->vertex(corner);
                    EXPECT_TRUE(std::find(table.vertices.begin() + long(v0),
                                          table.vertices.begin() + long(v0 + g.vertices), v) !=
                                table.vertices.begin() + long(v0 + g.vertices))
                        << "piece " << p << " triangle " << t - t0;
                }
            const LevelSolidReport solid = levelSolidOf(table.triangles, t0, g.triangles);
            EXPECT_EQ(solid.borderEdges, 0) << p;
            EXPECT_GT(solid.volume, 0) << p;
            Point3d min, max;
            boundsOf(table.vertices, v0, g.vertices, min, max);
            if (g.top >= 0)
                EXPECT_NEAR(max.z, g.top, 1e-9) << p;
        }
        vertex += g.pieces * g.vertices;
        triangle += g.pieces * g.triangles;
    }
    // Both cursors must end exactly at the list sizes, otherwise something was built that no group
    // accounts for.
    EXPECT_EQ(vertex, table.vertices.size());
    EXPECT_EQ(triangle, table.triangles.size());
}
