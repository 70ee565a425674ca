#include "LevelFixtures.h"
#include "LevelSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using SupportGen::LevelSupport;

namespace {

// Records of the default table's beams, which come before the plate's.
constexpr std::size_t BeamTriangles = 11 * 12;
constexpr std::size_t BeamVertices = 11 * 8;

// The plate's records: the table's own after its beams.
std::vector<StlTriangle *> plateTriangles(const LevelSupport &table)
{
    const std::size_t beams = 12 * std::size_t(table.lineCountX + table.lineCountY);
    return {table.triangles.begin() + beams, table.triangles.end()};
}

// Pairs of vertices at one place (StlVertex::isAt), found by a sort along x.
std::size_t coincidentPairs(std::vector<StlVertex *> vertices)
{
    std::sort(vertices.begin(), vertices.end(), [](const StlVertex *a, const StlVertex *b) { return a->x < b->x; });
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        for (std::size_t j = i + 1; j < vertices.size() && vertices[j]->x - vertices[i]->x <= 1e-6; ++j)
            pairs += vertices[i]->isAt(*vertices[j]) ? 1 : 0;
    return pairs;
}

} // namespace

// The default plate: 35 holes a row, margins 0.75 and 0.0611, a 0.6 frame; 12 rows of
// lower chevrons, 11 of upper ones, 12 odd and 11 even rows of webs make 22834 triangles
// over 19480 vertices, to which come 59 faces (118 triangles) closed for missing
// neighbours: a right-hand end on each of the 23 chevron rows, and the tops of the last
// (odd) row's 35 webs and its upper wedge.
TEST(LevelSupportPlate, DefaultPlateLayout)
{
    LevelSupport table;
    ASSERT_TRUE(table.generate(true, true));
    EXPECT_EQ(table.holeCountX, 35);
    EXPECT_NEAR(table.holeMarginX, 0.75, 1e-12);
    EXPECT_NEAR(table.holeMarginY, (30 - 23 * (0.5 / 0.8660254 + 0.5 * 0.577350269189 + 0.5 * 0.8660254)) / 2,
                1e-12);
    EXPECT_NEAR(table.holeMarginY, 0.06106, 1e-5);
    EXPECT_DOUBLE_EQ(table.holeFrameWidth, 0.6);
    EXPECT_EQ(table.vertices.size() - BeamVertices, 19480u);
    EXPECT_EQ(table.triangles.size() - BeamTriangles, 22834u + 118);
    // Unwelded, neighbouring pieces keep their own vertices at the places they share.
    EXPECT_GT(coincidentPairs({table.vertices.begin() + BeamVertices, table.vertices.end()}), 10000u);
}

// Welded, the plate keeps one vertex per place and is closed: for every kind of last row
// (the heights step through a whole pair of row pitches), narrow tables without a hole,
// and fine holes.
TEST(LevelSupportPlate, WeldedPlateIsClosed)
{
    struct Case
    {
        double sizeX, sizeY, holeSize, rimWidth;
    };
    std::vector<Case> cases;
    for (double sizeY = 4.0; sizeY < 6.7; sizeY += 0.2)
        cases.push_back({5.0, sizeY, 1.0, 0.5});
    cases.push_back({2.0, 4.3, 1.0, 0.5}); // no hole fits along X
    cases.push_back({1.6, 3.1, 1.0, 0.5});
    cases.push_back({6.0, 5.0, 0.3, 0.2});
    cases.push_back({6.0, 5.0, 0.05, 0.4});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sizeX << " x " << c.sizeY << " hole " << c.holeSize);
        LevelSupport table;
        table.sizeX = c.sizeX;
        table.sizeY = c.sizeY;
        table.holeSize = c.holeSize;
        table.rimWidth = c.rimWidth;
        ASSERT_TRUE(table.generate(true, false)) << table.validate();
        const std::vector<StlTriangle *> plate = plateTriangles(table);
        const LevelSolidReport report = levelSolidOf(plate);
        EXPECT_EQ(report.borderEdges, 0);
        EXPECT_EQ(report.consistency, "");
        EXPECT_GT(report.volume, 0);
        const std::size_t beamVertices = 8 * std::size_t(table.lineCountX + table.lineCountY);
        EXPECT_EQ(coincidentPairs({table.vertices.begin() + beamVertices, table.vertices.end()}), 0u);
        EXPECT_TRUE(std::none_of(plate.begin(), plate.end(), [](const StlTriangle *t) { return t->isDeleted(); }));
    }
}

// A table narrower than two beams and one hole pitch: no hole; every row still gets one
// lower chevron, one upper chevron and one web with its wedges, and no row of even webs.
TEST(LevelSupportPlate, NarrowTableBuildsOnePieceOfEachKindPerRow)
{
    LevelSupport table;
    table.sizeX = 2.0;
    table.sizeY = 5.0;
    ASSERT_TRUE(table.generate(true, true));
    EXPECT_EQ(table.holeCountX, 0);
    EXPECT_NEAR(table.holeMarginX, 1.0, 1e-12);
    // Under the limit 5.6 go two rows of lower chevrons, odd webs and upper chevrons and
    // one (empty) row of even webs. Pieces: 2 · 20 + 2 undersides + 2 · 20 + 2 · (8 + 8) +
    // the frame's 32; closed faces: on the lower chevrons two right-hand ends, two tops and
    // the second row's underside, on the upper chevrons the right-hand ends, the sides
    // towards a web and the tops.
    EXPECT_EQ(table.triangles.size() - 12 * std::size_t(table.lineCountX + table.lineCountY),
              2 * 20 + 2 + 2 * 20 + 2 * 16 + 32 + 2 * (5 + 6));
    EXPECT_EQ(table.estimateTriangles(), double(borrowedTriangles(table).size()));
}
