#include "LevelFixtures.h"
#include "LevelSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using SupportGen::LevelSupport;

// The default 54 x 30 table: 6 intervals of 53.5 / 6 along X, 3 of 29.5 / 3 along Y.
TEST(LevelSupportGrid, DefaultTableLaysOutSevenByFourLinesAndThreeByTwoCells)
{
    LevelSupport table;
    ASSERT_TRUE(table.generate(true, false));
    EXPECT_EQ(table.lineCountX, 7);
    EXPECT_EQ(table.lineCountY, 4);
    EXPECT_EQ(table.cellCountX, 3);
    EXPECT_EQ(table.cellCountY, 2);
    EXPECT_DOUBLE_EQ(table.spaceX, 53.5 / 6);
    EXPECT_DOUBLE_EQ(table.spaceY, 29.5 / 3);
    ASSERT_EQ(table.cells.size(), 2u);
    ASSERT_EQ(table.cells[1].size(), 3u);
    // Cell (i, j) stands on the crossing of lines 3j and 3i, its column head at 31.901.
    const SupportGen::LevelSupportCell &cell = table.cells[1][2];
    EXPECT_NEAR(cell.x, 1.2 + 0.25 + 6 * table.spaceX, 1e-12);
    EXPECT_NEAR(cell.y, 1.2 + 0.25 + 3 * table.spaceY, 1e-12);
    EXPECT_NEAR(cell.top.z, 31.901, 1e-9);
    EXPECT_EQ(cell.bottom.z, 0);
    EXPECT_EQ(table.tableOrigin().x, 1.2);
    EXPECT_EQ(table.tableSize().y, 30.0);
}

// The interval count is L / spacing truncated, then brought to a multiple of three.
TEST(LevelSupportGrid, IntervalCountsAreMultiplesOfThree)
{
    struct Case
    {
        double quotient; // (size - beamWidth) / spacing
        int intervals;
    };
    const Case cases[] = {{4.5, 3}, {5.2, 6}, {6.7, 6}, {7.9, 6}, {8.1, 9}, {0.4, 3}, {3.0, 3}, {12.5, 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quotient);
        LevelSupport table;
        table.spaceX = 2.0;
        table.sizeX = table.beamWidth + c.quotient * 2.0;
        table.layoutGrid();
        EXPECT_EQ(table.lineCountX, c.intervals + 1);
        EXPECT_EQ(table.cellCountX, c.intervals / 3 + 1);
        EXPECT_DOUBLE_EQ(table.spaceX, c.quotient * 2.0 / c.intervals);
    }
}

// The beams on the last lines end flush with the table's edges.
TEST(LevelSupportGrid, LastBeamsEndAtTheTableEdges)
{
    for (const double sizeX : {54.0, 40.3, 7.7}) {
        SCOPED_TRACE(sizeX);
        LevelSupport table;
        table.sizeX = sizeX;
        table.sizeY = 0.8 * sizeX;
        ASSERT_TRUE(table.generate(false, false));
        // Beams parallel to X first, then parallel to Y, 8 vertices each.
        Point3d min, max;
        const std::size_t lastAlongY = table.vertices.size() - 8;
        boundsOf(table.vertices, lastAlongY, 8, min, max);
        EXPECT_NEAR(max.x, table.originX + table.sizeX, 1e-9);
        const std::size_t lastAlongX = 8 * (table.lineCountY - 1);
        boundsOf(table.vertices, lastAlongX, 8, min, max);
        EXPECT_NEAR(max.y, table.originY + table.sizeY, 1e-9);
    }
}

// generate starts from the spacing in the member, which the last layout adjusted: 53.5 / 6
// into a 39.5 table makes 3 intervals, where the 7 set at first would make 6.
TEST(LevelSupportGrid, SecondGenerationStartsFromTheAdjustedSpacing)
{
    LevelSupport table;
    ASSERT_TRUE(table.generate(false, false));
    table.sizeX = 40.0;
    ASSERT_TRUE(table.generate(false, false));
    EXPECT_EQ(table.lineCountX, 4);
    EXPECT_DOUBLE_EQ(table.spaceX, 39.5 / 3);
    table.spaceX = 7.0;
    ASSERT_TRUE(table.generate(false, false));
    EXPECT_EQ(table.lineCountX, 7);
}

// The column's head lies 1.2 spacings under the braces' top, never below 1.0.
TEST(LevelSupportGrid, ColumnHeadFollowsTheLargerSpacingDownToOne)
{
    struct Case
    {
        const char *name;
        double tableHeight;
        double columnTop;
    };
    const Case cases[] = {{"default", 45.0, 43.701 - 1.2 * 29.5 / 3}, {"height 10", 10.0, 1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LevelSupport table;
        table.tableHeight = c.tableHeight;
        ASSERT_TRUE(table.generate(false, false));
        for (const auto &row : table.cells)
            for (const auto &cell : row)
                EXPECT_NEAR(cell.top.z, c.columnTop, 1e-9);
    }
}

// Borrowing leaves the records with the table; taking hands them over, and a later clear
// frees nothing taken.
TEST(LevelSupportGrid, CollectingBorrowsOrTakesTheRecords)
{
    LevelSupport table;
    ASSERT_TRUE(table.generate(true, false));
    const std::vector<StlTriangle *> first = borrowedTriangles(table);
    EXPECT_EQ(borrowedTriangles(table), first);
    EXPECT_EQ(borrowedVertices(table), borrowedVertices(table));
    // Cells first, row by row, then the beams and the plate.
    EXPECT_EQ(first.front(), table.cells[0][0].triangles.front());
    EXPECT_EQ(first.back(), table.triangles.back());

    std::vector<StlTriangle *> taken;
    std::vector<StlVertex *> takenVertices;
    table.collectTriangles(taken, true);
    table.collectVertices(takenVertices, true);
    EXPECT_EQ(taken, first);
    EXPECT_TRUE(borrowedTriangles(table).empty());
    EXPECT_TRUE(borrowedVertices(table).empty());
    EXPECT_EQ(table.cells.size(), 2u); // the grid stays until the next clear
    table.clear();
    for (StlTriangle *t : taken)
        delete t;
    for (StlVertex *v : takenVertices)
        delete v;
}

// The estimate counts from the layouts what generate then makes, plate closings and
// braces beyond the end cells included.
TEST(LevelSupportGrid, EstimateCountsWhatIsBuilt)
{
    struct Case
    {
        const char *name;
        double sizeX, sizeY, holeSize, rimWidth, space;
    };
    const Case cases[] = {{"default solid", 54, 30, 0, 0.5, 7},   {"default perforated", 54, 30, 1, 0.5, 7},
                          {"fine holes", 20, 11, 0.3, 0.2, 5},    {"narrow", 2.0, 1.7, 1, 0.5, 7},
                          {"dense grid", 12, 9, 0, 0.5, 0.2},     {"no hole fits", 1.6, 1.3, 1, 0.5, 0.7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LevelSupport table;
        table.sizeX = c.sizeX;
        table.sizeY = c.sizeY;
        table.holeSize = c.holeSize;
        table.rimWidth = c.rimWidth;
        table.spaceX = table.spaceY = c.space;
        const double estimate = table.estimateTriangles();
        ASSERT_TRUE(table.generate(true, true)) << table.validate();
        EXPECT_EQ(estimate, double(borrowedTriangles(table).size()));
    }
}

// The refusals, each judged on the value the layout will use.
TEST(LevelSupportGrid, ValidateNamesWhatRefusesATable)
{
    struct Case
    {
        const char *name;
        void (*set)(LevelSupport &);
        const char *refusal;
    };
    const Case cases[] = {
        {"defaults", [](LevelSupport &) {}, ""},
        {"solid defaults", [](LevelSupport &t) { t.holeSize = 0; }, ""},
        {"not a number", [](LevelSupport &t) { t.originX = std::nan(""); }, "value"},
        {"infinite hole", [](LevelSupport &t) { t.holeSize = HUGE_VAL; }, "value"},
        {"no spacing", [](LevelSupport &t) { t.spaceY = 0; }, "value"},
        {"no beam height", [](LevelSupport &t) { t.beamHeight = 0; }, "value"},
        {"negative radius", [](LevelSupport &t) { t.topRadius = -0.6; }, "value"},
        {"no thickness", [](LevelSupport &t) { t.thickness = 0; }, "value"},
        {"as narrow as a beam", [](LevelSupport &t) { t.sizeY = 0.5; }, "size"},
        {"within two frames", [](LevelSupport &t) { t.sizeX = 1.2; }, "size"},
        {"solid within two frames", [](LevelSupport &t) { t.sizeX = 1.2, t.holeSize = 0; }, ""},
        {"braces falling", [](LevelSupport &t) { t.tableHeight = 2; }, "height"},
        {"braces rising 0.009", [](LevelSupport &t) { t.tableHeight = 2.308; }, "height"},
        {"braces rising 0.011", [](LevelSupport &t) { t.tableHeight = 2.31; }, ""},
        {"rise below a beam height", [](LevelSupport &t) { t.tableHeight = 2.8; }, ""},
        {"rim 0.005", [](LevelSupport &t) { t.rimWidth = 0.005; }, "plate"},
        {"rim 0.005 solid", [](LevelSupport &t) { t.rimWidth = 0.005, t.holeSize = 0; }, ""},
        {"countless cells", [](LevelSupport &t) { t.spaceX = 1e-300; }, "plate"},
        {"endless table", [](LevelSupport &t) { t.sizeX = 1e12, t.holeSize = 1e-6, t.rimWidth = 0.01; }, "plate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LevelSupport table;
        c.set(table);
        EXPECT_EQ(table.validate(), c.refusal);
        if (*c.refusal) {
            EXPECT_FALSE(table.generate(true, true));
            EXPECT_TRUE(table.triangles.empty());
            EXPECT_TRUE(table.cells.empty());
        }
    }
}

namespace {

// A table whose layout builds half the table and then fails.
class FailingLevelSupport : public LevelSupport
{
public:
    void layoutGrid() override
    {
        LevelSupport::layoutGrid();
        buildCells();
        buildBeams();
        throw std::runtime_error("failed half way");
    }
};

} // namespace

TEST(LevelSupportGrid, FailedGenerationLeavesNothingBuilt)
{
    FailingLevelSupport table;
    EXPECT_THROW(table.generate(true, false), std::runtime_error);
    EXPECT_TRUE(table.cells.empty());
    EXPECT_TRUE(table.triangles.empty());
    EXPECT_TRUE(table.vertices.empty());
}
