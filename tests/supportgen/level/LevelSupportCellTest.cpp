#include "LevelFixtures.h"
#include "LevelSupport.h"
#include "LevelSupportCell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using SupportGen::LevelSupport;
using SupportGen::LevelSupportCell;
using SupportGen::LevelSupportCellParams;

namespace {

constexpr std::size_t ColumnTriangles = 80;
constexpr std::size_t ColumnVertices = 42;
constexpr std::size_t PrismTriangles = 12;
constexpr std::size_t PrismVertices = 8;

// A cell at (x, y) in a big table, its head at 20 and the braces' top at 30.
LevelSupportCellParams cellParams(double spaceX, double spaceY)
{
    LevelSupportCellParams p;
    p.bottomRadius = 0.8;
    p.topRadius = 0.6;
    p.spaceX = spaceX;
    p.spaceY = spaceY;
    p.beamWidth = 0.5;
    p.beamHeight = 0.8;
    p.braceTopZ = 30;
    p.originX = 1.0;
    p.originY = -100;
    p.sizeX = 200;
    p.sizeY = 200;
    return p;
}

void place(LevelSupportCell &cell, double x, double y)
{
    cell.x = x;
    cell.y = y;
    cell.bottom = Point3d(x, y, 0);
    cell.top = Point3d(x, y, 20);
}

// The centre of a prism's upper rectangle, its vertices 4 … 7.
Point3d upperCentre(const std::vector<StlVertex *> &vertices, std::size_t prismFirst)
{
    Point3d sum;
    for (std::size_t i = 4; i < 8; ++i)
        sum += vertices[prismFirst + i]->position();
    return sum / 4;
}

} // namespace

// An inner cell of a 7 x 7 grid: the column, the post and eight braces.
TEST(LevelSupportCell, InnerCellHasAColumnAPostAndEightBraces)
{
    LevelSupport table;
    table.sizeY = table.sizeX = 54;
    table.spaceX = table.spaceY = 9;
    ASSERT_TRUE(table.generate(false, false));
    ASSERT_EQ(table.lineCountX, 7);
    ASSERT_EQ(table.lineCountY, 7);
    const LevelSupportCell &inner = table.cells[1][1];
    EXPECT_EQ(inner.vertices.size(), ColumnVertices + 9 * PrismVertices);
    EXPECT_EQ(inner.triangles.size(), ColumnTriangles + 9 * PrismTriangles);
}

// The corner cell (lines 0 and 0) gets its post and the braces towards +X, +X+Y and +Y.
TEST(LevelSupportCell, CornerCellBracesTowardsTheTableOnly)
{
    LevelSupport table;
    ASSERT_TRUE(table.generate(false, false));
    const LevelSupportCell &corner = table.cells[0][0];
    ASSERT_EQ(corner.triangles.size(), ColumnTriangles + 4 * PrismTriangles);
    const Point3d targets[] = {{corner.x, corner.y, 0},
                               {corner.x + table.spaceX, corner.y, 0},
                               {corner.x + table.spaceX, corner.y + table.spaceY, 0},
                               {corner.x, corner.y + table.spaceY, 0}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const Point3d centre = upperCentre(corner.vertices, ColumnVertices + k * PrismVertices);
        EXPECT_NEAR(centre.x, targets[k].x, 1e-9);
        EXPECT_NEAR(centre.y, targets[k].y, 1e-9);
        EXPECT_NEAR(centre.z, 45 - 0.5 - 0.8 + 0.002, 1e-9);
    }
}

// A crossing 0.001 outside the table still gets a brace; 0.0011 outside it does not.
TEST(LevelSupportCell, BracesReachCrossingsUpToAThousandthOutside)
{
    struct Case
    {
        double spaceX;
        std::size_t prisms;
    };
    // The cell at x = 1.25 in a table from x = 1: the -x crossing at 0.999 or 0.9989.
    for (const Case &c : {Case{0.251, 9}, Case{0.2511, 6}}) {
        SCOPED_TRACE(c.spaceX);
        LevelSupportCell cell;
        place(cell, 1.25, 0);
        cell.build(cellParams(c.spaceX, 1.0));
        EXPECT_EQ(cell.triangles.size(), ColumnTriangles + c.prisms * PrismTriangles);
    }
}

// Each piece alone is a closed solid facing out; so is the column as a prism (equal
// radii), whose last side is a sliver of unwelded ring vertices 1e-9 apart.
TEST(LevelSupportCell, ColumnPostAndBracesAreClosedSolids)
{
    struct Case
    {
        const char *name;
        double topRadius;
    };
    for (const Case &c : {Case{"frustum", 0.6}, Case{"prism", 0.8}}) {
        SCOPED_TRACE(c.name);
        LevelSupportCell cell;
        place(cell, 10, 0);
        LevelSupportCellParams p = cellParams(7, 6);
        p.topRadius = c.topRadius;
        cell.build(p);
        ASSERT_EQ(cell.triangles.size(), ColumnTriangles + 9 * PrismTriangles);
        const LevelSolidReport column = levelSolidOf(cell.triangles, 0, ColumnTriangles);
        EXPECT_EQ(column.borderEdges, 0);
        EXPECT_EQ(column.consistency, "");
        // A frustum of regular 20-gons: h / 3 · k (R² + Rr + r²), k = 10 sin 18°.
        const double k = 10 * std::sin(M_PI / 10);
        EXPECT_NEAR(column.volume, 20.0 / 3 * k * (0.64 + 0.8 * c.topRadius + c.topRadius * c.topRadius), 1e-6);
        EXPECT_LT(cell.vertices[20]->position().distance(cell.vertices[0]->position()), 1e-8);
        EXPECT_LT(cell.vertices[20]->y, cell.vertices[0]->y);
        for (std::size_t k = 0; k < 9; ++k) {
            SCOPED_TRACE(k);
            const LevelSolidReport prism = levelSolidOf(cell.triangles, ColumnTriangles + k * PrismTriangles, PrismTriangles);
            EXPECT_EQ(prism.borderEdges, 0);
            EXPECT_GT(prism.volume, 0);
        }
    }
}

// Braces that would not rise to the beams are refused rather than built inside out.
TEST(LevelSupportCell, BracesThatDoNotRiseAreRefused)
{
    LevelSupportCell cell;
    place(cell, 10, 0);
    LevelSupportCellParams p = cellParams(7, 6);
    p.braceTopZ = 20;
    EXPECT_THROW(cell.build(p), std::domain_error);
}
