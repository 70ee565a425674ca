#include "SliceFixtures.h"

#include "ContourGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A grid of 1 mm cells over (0, 0)–(10, 10): lines at −0.5, 0.5 … 10.5.
void buildGrid(ContourGrid &grid, double cell = 1, double low = 0, double high = 10)
{
    grid.cellSize = cell;
    grid.setMinimum(low, low);
    grid.setMaximum(high, high);
    grid.build();
}

void rasterise(ContourGrid &grid, SliceContour *contour)
{
    std::unique_ptr<SliceContour> owned(contour);
    grid.rasterise(owned->points);
}

// Every node against the obvious answer.
void expectInsideNodes(const ContourGrid &grid, const std::function<bool(double, double)> &inside)
{
    int wrong = 0;
    for (std::int32_t r = 0; r < grid.ny; ++r)
        for (std::int32_t c = 0; c < grid.nx; ++c)
            wrong += (grid.insideAt(r, c) != 0) != inside(grid.columnLineX(c), grid.rowLineY(r));
    EXPECT_EQ(wrong, 0);
}

std::deque<StlVertex *> collected(const ContourGrid &grid)
{
    std::deque<StlVertex *> vertices;
    grid.collectVertices(vertices);
    return vertices;
}

// Vertices that the test received from collectVertices are its own to delete.
struct OwnedVertices
{
    std::deque<StlVertex *> list;
    ~OwnedVertices()
    {
        for (StlVertex *v : list)
            delete v;
    }
};

double distanceToLine(double value, double origin, double cell)
{
    const double q = (value - origin) / cell;
    return std::fabs(q - std::round(q)) * cell;
}

} // namespace

TEST(ContourGrid, BuildLeavesHalfACellOfMarginAndEmptyCells)
{
    struct Case
    {
        const char *name;
        double cell, low, high;
        std::int32_t lines;
        double widenedMin, widenedMax;
    };
    const Case cases[] = {
        {"whole cells", 1, 0, 10, 12, -0.5, 10.5},
        {"a part cell", 0.3, 0, 1, 5, -0.15, 1.05},
        {"a point", 2, 5, 5, 2, 4, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t columns = 0, rows = 0;
        ContourGrid::lineCountsFor(c.low, c.low, c.high, c.high, c.cell, columns, rows);
        EXPECT_EQ(columns, c.lines);
        EXPECT_EQ(rows, c.lines);
        ContourGrid grid;
        buildGrid(grid, c.cell, c.low, c.high);
        EXPECT_EQ(grid.nx, c.lines);
        EXPECT_EQ(grid.ny, c.lines);
        EXPECT_NEAR(grid.minX, c.widenedMin, 1e-12);
        EXPECT_NEAR(grid.maxY, c.widenedMax, 1e-12);
        expectInsideNodes(grid, [](double, double) { return false; });
        int used = 0;
        for (std::int32_t r = 0; r < grid.ny; ++r)
            for (std::int32_t col = 0; col < grid.nx; ++col)
                used += grid.rowCell(r, col).vertex || grid.rowCell(r, col).hasCrossing()
                        || grid.columnCell(col, r).vertex || grid.columnCell(col, r).hasCrossing();
        EXPECT_EQ(used, 0);
        EXPECT_TRUE(collected(grid).empty());
    }
    // A grid too large for 32-bit line numbers is told before anything is allocated.
    std::int64_t columns = 0, rows = 0;
    ContourGrid::lineCountsFor(0, 0, 1e6, 1, 1e-4, columns, rows);
    EXPECT_GT(columns, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(rows, 10002);
}

TEST(ContourGrid, SquareBetweenLinesFillsItsInsideNodesAndMakesAVertexPerCrossing)
{
    ContourGrid grid;
    buildGrid(grid);
    grid.z = 4.5;
    rasterise(grid, squareRing(2.2, 3.3, 6.6, 7.7, true));
    expectInsideNodes(grid, [](double x, double y) { return x > 2.2 && x < 6.6 && y > 3.3 && y < 7.7; });
    OwnedVertices vertices{collected(grid)};
    // Five column lines (2.5 … 6.5) and five row lines (3.5 … 7.5), each crossed twice.
    EXPECT_EQ(vertices.list.size(), 20u);
    for (const StlVertex *v : vertices.list) {
        EXPECT_DOUBLE_EQ(v->z, 4.5);
        const bool onSide = std::fabs(v->x - 2.2) < 1e-5 || std::fabs(v->x - 6.6) < 1e-5
                            || std::fabs(v->y - 3.3) < 1e-5 || std::fabs(v->y - 7.7) < 1e-5;
        const bool onLine = distanceToLine(v->x, grid.minX, 1) < 1e-9 || distanceToLine(v->y, grid.minY, 1) < 1e-9;
        EXPECT_TRUE(onSide && onLine) << v->x << ", " << v->y;
    }
    // Row crossings come first, row by row and right to left; then the columns' from the top down.
    for (std::size_t i = 1; i < 10; ++i) {
        const StlVertex *a = vertices.list[i - 1], *b = vertices.list[i];
        EXPECT_TRUE(a->y < b->y || (a->y == b->y && a->x > b->x)) << i;
    }
    for (std::size_t i = 11; i < 20; ++i) {
        const StlVertex *a = vertices.list[i - 1], *b = vertices.list[i];
        EXPECT_TRUE(a->x < b->x || (a->x == b->x && a->y > b->y)) << i;
    }
    // Cells hand their vertices out and keep pointing at them until a reset.
    EXPECT_EQ(collected(grid).size(), 20u);
    grid.reset();
    EXPECT_TRUE(collected(grid).empty());
    expectInsideNodes(grid, [](double, double) { return false; });
}

TEST(ContourGrid, HoleAfterItsOuterContourClearsItsNodes)
{
    ContourGrid grid;
    buildGrid(grid);
    grid.fillValue = 1;
    rasterise(grid, squareRing(1.2, 1.2, 8.8, 8.8, true));
    grid.fillValue = 0;
    rasterise(grid, squareRing(3.2, 3.2, 6.8, 6.8, false));
    auto within = [](double x, double y, double a, double b) { return x > a && x < b && y > a && y < b; };
    expectInsideNodes(grid, [&](double x, double y) { return within(x, y, 1.2, 8.8) && !within(x, y, 3.2, 6.8); });
    OwnedVertices vertices{collected(grid)};
    EXPECT_EQ(vertices.list.size(), 4u * 8 + 4u * 4);
}

TEST(ContourGrid, PointOnAGridLineIsMovedOffIt)
{
    ContourGrid grid;
    buildGrid(grid);
    // Every corner on a node: the sides lie on lines 3, 7 (x = 2.5, 6.5) and 4, 8.
    rasterise(grid, squareRing(2.5, 3.5, 6.5, 7.5, true));
    OwnedVertices vertices{collected(grid)};
    ASSERT_FALSE(vertices.list.empty());
    for (const StlVertex *v : vertices.list) {
        // One coordinate is the line's, the other the crossing, 1e-6 off the nearest line.
        const double offX = distanceToLine(v->x, grid.minX, 1), offY = distanceToLine(v->y, grid.minY, 1);
        const double crossingOff = std::max(offX, offY);
        EXPECT_LT(std::min(offX, offY), 1e-9);
        EXPECT_NEAR(crossingOff, 1e-6, 1e-9) << v->x << ", " << v->y;
    }
    // The nodes inside the moved square, each side 1e-6 up.
    expectInsideNodes(grid, [](double x, double y) {
        return x > 2.5 + 1e-6 && x < 6.5 + 1e-6 && y > 3.5 + 1e-6 && y < 7.5 + 1e-6;
    });
}

TEST(ContourGrid, ContoursThatCannotCrossChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char *name;
        SliceContour *contour;
    };
    const Case cases[] = {
        {"two points", makeContour({{1.2, 1.2}, {8.8, 8.8}})},
        {"a spike inside one cell", makeContour({{2.6, 2.2}, {3.0, 2.8}, {3.4, 2.2}, {2.6, 2.2}})},
        {"a point that is not a number", makeContour({{1.2, 1.2}, {8.8, 1.2}, {nan, 8.8}, {1.2, 1.2}})},
        {"an infinite point", makeContour({{1.2, 1.2}, {8.8, 1.2}, {8.8, inf}, {1.2, 1.2}})},
        {"a point off the grid", makeContour({{1.2, 1.2}, {80, 1.2}, {8.8, 8.8}, {1.2, 1.2}})},
        {"a point below the grid", makeContour({{1.2, -3}, {8.8, 1.2}, {8.8, 8.8}, {1.2, -3}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ContourGrid grid;
        buildGrid(grid);
        rasterise(grid, c.contour);
        expectInsideNodes(grid, [](double, double) { return false; });
        EXPECT_TRUE(collected(grid).empty());
    }
}

TEST(ContourGrid, DestroyingTheGridLeavesCollectedVerticesAlone)
{
    OwnedVertices vertices;
    {
        ContourGrid grid;
        buildGrid(grid);
        rasterise(grid, squareRing(2.2, 2.2, 4.4, 4.4, true));
        grid.collectVertices(vertices.list);
    }
    ASSERT_EQ(vertices.list.size(), 8u);
    for (const StlVertex *v : vertices.list)
        EXPECT_TRUE(v->x >= 2.2 - 1e-6 && v->x <= 4.4 + 1e-6);
}

namespace {

// The grid's nodes and cells outside its touched region, tested one by one: what the
// passes that skip them rely on.
std::string untouchedStateOutsideRegion(const ContourGrid &grid)
{
    const ContourGrid::Region &r = grid.touched();
    int dirty = 0;
    for (std::int32_t row = 0; row < grid.ny; ++row)
        for (std::int32_t column = 0; column < grid.nx; ++column) {
            if (row >= r.lowRow && row <= r.highRow && column >= r.lowColumn && column <= r.highColumn)
                continue;
            dirty += grid.insideAt(row, column) != 0 || grid.rowCell(row, column).vertex
                     || grid.rowCell(row, column).hasCrossing() || grid.columnCell(column, row).vertex
                     || grid.columnCell(column, row).hasCrossing();
        }
    return dirty == 0 ? "" : std::to_string(dirty) + " nodes or cells changed outside the region";
}

// Cells still holding a crossing anywhere: rasterise turns every crossing it keeps into a
// vertex, which is what lets reset clear only the cells given one.
int crossingsLeft(const ContourGrid &grid)
{
    int left = 0;
    for (std::int32_t row = 0; row < grid.ny; ++row)
        for (std::int32_t column = 0; column < grid.nx; ++column)
            left += grid.rowCell(row, column).hasCrossing() + grid.columnCell(column, row).hasCrossing();
    return left;
}

// collectVertices' order, walking the whole grid.
std::deque<StlVertex *> everyVertexInOrder(const ContourGrid &grid)
{
    std::deque<StlVertex *> out;
    for (std::int32_t row = 0; row < grid.ny; ++row)
        for (std::int32_t column = grid.nx - 2; column >= 0; --column)
            if (StlVertex *v = grid.rowCell(row, column).vertex)
                out.push_back(v);
    for (std::int32_t column = 0; column < grid.nx; ++column)
        for (std::int32_t row = grid.ny - 2; row >= 0; --row)
            if (StlVertex *v = grid.columnCell(column, row).vertex)
                out.push_back(v);
    return out;
}

} // namespace

TEST(ContourGrid, TouchedRegionHoldsAllThatContoursChange)
{
    struct Case
    {
        const char *name;
        std::vector<SliceContour *> rings; // rasterised in order, the fill value 1 then 0 for clockwise ones
    };
    const Case cases[] = {
        {"a star in a corner", {starRing(2.1, 2.3, 1.9, 0.7, 7, true)}},
        {"two stars apart", {starRing(2.1, 2.3, 1.5, 0.7, 5, true), starRing(16.4, 15.2, 2.8, 1.1, 9, true)}},
        {"a star with a hole", {starRing(9, 9, 7.7, 5.3, 11, true), starRing(9.2, 8.9, 3.1, 2.2, 6, false)}},
        {"a ring within one column strip", {makeContour({{3.7, 1.2}, {4.3, 1.3}, {4.2, 8.8}, {3.7, 1.2}})}},
        {"a ring within one row strip", {makeContour({{1.2, 5.7}, {15.3, 6.0}, {8.8, 6.3}, {1.2, 5.7}})}},
        {"an open star", {starRing(10, 6, 3.9, 1.2, 6, true, true)}},
        // The second square's right side crosses rows in the cells of the first's: those
        // cells are given a second vertex.
        {"two squares sharing cells", {squareRing(2.2, 2.2, 6.4, 6.4, true), squareRing(4.3, 4.3, 6.6, 8.6, true)}},
        {"the whole grid", {squareRing(0.01, 0.01, 17.99, 17.99, true)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ContourGrid grid;
        buildGrid(grid, 1, 0, 18);
        for (SliceContour *ring : c.rings) {
            grid.fillValue = ring->counterClockwise ? 1 : 0;
            rasterise(grid, ring);
        }
        EXPECT_EQ(untouchedStateOutsideRegion(grid), "");
        EXPECT_EQ(crossingsLeft(grid), 0);
        OwnedVertices vertices{collected(grid)};
        EXPECT_EQ(vertices.list, everyVertexInOrder(grid));
        // A reset clears the whole grid, and the next layer starts from an empty region.
        grid.reset();
        EXPECT_TRUE(grid.touched().isEmpty());
        expectInsideNodes(grid, [](double, double) { return false; });
        EXPECT_TRUE(everyVertexInOrder(grid).empty());
        rasterise(grid, squareRing(12.2, 12.2, 13.4, 13.4, true));
        EXPECT_EQ(untouchedStateOutsideRegion(grid), "");
        OwnedVertices second{collected(grid)};
        EXPECT_EQ(second.list.size(), 4u);
    }
}
