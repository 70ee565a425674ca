/*
 * Takes a SupportBlock through its whole life: parameters are set and clamped, the box and the
 * diamond width size two node grids, nodes receive links, panels and pillars, and marks then
 * decide what is deleted and what is collected or exported. The width has to be set before the
 * grids are made, because row pitch, grid size and node positions all follow from it. Point lookup
 * turns a position into a grid cell, and picking and marking are checked on top of that. Each test
 * builds its own block or fixture, but triangle records come from one static pool, so the clearing
 * test compares counts before and after.
 */
#include "ScaffoldFixtures.h"

#include "ColumnFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>

using namespace SupportGen;

namespace {

// NaN fails every ordered comparison, so a setter that only asked whether a value is <= 0 would
// store it. Infinity passes a plain "greater than zero" test. Both therefore need their own cases
// beside zero and the negatives.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// Row pitch is the height of an equilateral triangle over the diamond width: 2 * sqrt(3) / 2 =
// 1.7320508. The teeth half width is the smaller of the teeth base width and a third of the pitch,
// here min(1.0, 0.57735), and the interval is twice that, 1.1547.
TEST(SupportBlockTest, WidthDerivesRowPitchAndTeethInterval)
{
    SupportBlock block;
    EXPECT_EQ(block.kind(), 3);
    block.setBaseDiamondWidth(2.0);
    block.setTeethBaseWidth(1.0);
    EXPECT_NEAR(block.rowPitch(), 1.7320508, 1e-7);
    EXPECT_NEAR(block.teethHalfWidth(), 0.57735, 1e-5);
    EXPECT_NEAR(block.teethInterval(), 1.1547, 1e-4);
    // The interval is derived, so its setter reports success and changes nothing. A caller cannot
    // tell from the return value that 5.0 was ignored.
    EXPECT_EQ(block.setTeethInterval(5.0), 0);
    EXPECT_NEAR(block.teethInterval(), 1.1547, 1e-4);
    // A narrow base is narrower than a third of the row pitch.
    block.setTeethBaseWidth(0.25);
    // With a base of 0.25, below h / 3 = 0.57735, the base itself becomes the half width, giving 2
    // * 0.25 = 0.5.
    EXPECT_DOUBLE_EQ(block.teethInterval(), 0.5);
}

// These values are what a block uses when the caller sets nothing, so changing one changes the
// geometry of every block left at its defaults. The base height starts at -1, a value the computed
// height in the later test replaces.
TEST(SupportBlockTest, UnsetParametersStartAtTheRecordsScaffoldValues)
{
    const SupportBlock block;
    EXPECT_EQ(block.thickness(), 0.5);
    EXPECT_EQ(block.diamondHeight(), 3.5);
    EXPECT_EQ(block.slopeAngle(), 45.0);
    EXPECT_EQ(block.linkWidth(), 1.0);
    EXPECT_EQ(block.beamWidth(), 1.5);
    EXPECT_EQ(block.teethTipInside(), 0.1);
    EXPECT_EQ(block.teethHeight(), 1.3);
    EXPECT_EQ(block.teethTipWidth(), 0.3);
    EXPECT_EQ(block.teethBaseWidth(), 1.0);
    EXPECT_EQ(block.baseDiamondWidth(), 1.0);
    EXPECT_EQ(block.baseHeight(), -1.0);
}

// The order matters because the tip depth limit is a quarter of the teeth height after that height
// was corrected: 0.01 becomes 0.1 first, then 0.5 is cut to 0.1 / 4 = 0.025. Checked the other way
// round, the depth would be cut to 0.01 / 4 = 0.0025.
TEST(SupportBlockTest, ValidateParametersClampsInOrder)
{
    SupportBlock block;
    block.setBaseDiamondWidth(2.0);
    block.setTeethHeight(0.01);
    block.setTeethTipInside(0.5);
    block.setTeethTipWidth(1.0);
    block.setLinkWidth(2.0);
    EXPECT_EQ(block.validateParameters(), 0);
    EXPECT_DOUBLE_EQ(block.teethHeight(), 0.1);
    EXPECT_DOUBLE_EQ(block.teethTipInside(), 0.025);
    EXPECT_DOUBLE_EQ(block.teethTipWidth(), block.rowPitch() * 0.25);
    // With h = 1.7320508 the tip width limit above is 0.4330 and the link width limit is 2 *
    // 1.7320508 / 3.1 = 1.1174, so both requested values are cut.
    EXPECT_DOUBLE_EQ(block.linkWidth(), 2 * block.rowPitch() / 3.1);

    // Values inside the limits stay.
    block.setTeethHeight(0.011);
    // The limit follows the new height: 0.011 / 4 = 0.00275, and 0.001 lies below it. The height
    // 0.011 itself is kept although 0.01 was replaced, which pins the threshold between the two.
    block.setTeethTipInside(0.001);
    block.setTeethTipWidth(0.1);
    block.setLinkWidth(0.4);
    block.validateParameters();
    EXPECT_DOUBLE_EQ(block.teethHeight(), 0.011);
    EXPECT_DOUBLE_EQ(block.teethTipInside(), 0.001);
    EXPECT_DOUBLE_EQ(block.teethTipWidth(), 0.1);
    EXPECT_DOUBLE_EQ(block.linkWidth(), 0.4);
}

// Teeth and beam stack up and the tip sinks into the model, so the height is 1.3 + 1.5 - 0.1 =
// 2.7. The call both returns the result and stores it for baseHeight().
TEST(SupportBlockTest, BaseHeightIsTeethAndBeamLessTheTipDepth)
{
    SupportBlock block;
    block.setTeethHeight(1.3);
    block.setBeamWidth(1.5);
    block.setTeethTipInside(0.1);
    EXPECT_DOUBLE_EQ(block.computeBaseHeight(), 2.7);
    EXPECT_DOUBLE_EQ(block.baseHeight(), 2.7);
}

// Every parameter the lattice divides by or steps with, and values it cannot use.
TEST(SupportBlockTest, UnusableParametersKeepThePreviousValue)
{
    struct Setter
    {
        const char *name;
        // Setters return 0 when the value was stored and -1 when it was refused. The pointers name
        // members of the base class, so one table can drive all six parameters.
        int (Support::*set)(const double &);
        double (Support::*get)() const;
    };
    const Setter setters[] = {
        {"base diamond width", &Support::setBaseDiamondWidth, &Support::baseDiamondWidth},
        {"diamond height", &Support::setDiamondHeight, &Support::diamondHeight},
        {"link width", &Support::setLinkWidth, &Support::linkWidth},
        {"beam width", &Support::setBeamWidth, &Support::beamWidth},
        {"thickness", &Support::setThickness, &Support::thickness},
        {"slope angle", &Support::setSlopeAngle, &Support::slopeAngle},
    };
    for (const Setter &s : setters)
        for (const double bad : {0.0, -1.0, NaN, Infinity, -Infinity}) {
            SCOPED_TRACE(std::string(s.name) + " " + std::to_string(bad));
            SupportBlock block;
            // A width other than the default of 1.0 makes the check meaningful: a setter that fell
            // back to the default instead of keeping the previous value would be caught.
            block.setBaseDiamondWidth(2.0);
            // Pointers to Support members are applied through a Support reference to the same
            // block, so the getters on either name see one state.
            Support &support = block;
            const double before = (support.*s.get)();
            // The pitch is derived from the width, so it is compared separately. A setter that
            // updated the pitch before refusing the width would leave the two out of step.
            const double pitch = block.rowPitch();
            LogCapture log;
            EXPECT_EQ((support.*s.set)(bad), -1);
            EXPECT_EQ((support.*s.get)(), before);
            EXPECT_EQ(block.rowPitch(), pitch);
            EXPECT_EQ(log.linesWith("refused"), 1);
        }
}

// Both ends are excluded: 0 and 90 are refused while 0.001 and 89.999 are stored exactly, without
// clamping or rounding.
TEST(SupportBlockTest, SlopeMustLieStrictlyBetweenFlatAndUpright)
{
    struct Case
    {
        double slope;
        bool stored;
    };
    const Case cases[] = {{0.0, false}, {90.0, false}, {91.0, false}, {-5.0, false},
                          {0.001, true}, {45.0, true},  {89.999, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slope);
        SupportBlock block;
        EXPECT_EQ(block.setSlopeAngle(c.slope), c.stored ? 0 : -1);
        // A refused slope leaves the 45 degrees a fresh block starts with.
        EXPECT_EQ(block.slopeAngle(), c.stored ? c.slope : 45.0);
    }
}

// Every query and edit must work before any box or grid exists. Grid access has to test its range
// against zero rows, so even platformNode(0, 0) answers null, and the editing calls and build()
// return 0 with nothing to act on.
TEST(SupportBlockTest, FreshBlockHoldsNothing)
{
    SupportBlock block;
    std::vector<SlaTriangle *> collected;
    std::vector<SupportFacet *> facets;
    EXPECT_EQ(block.triangles(), nullptr);
    EXPECT_EQ(block.collectVisibleTriangles(collected), 0);
    EXPECT_TRUE(collected.empty());
    EXPECT_EQ(block.exportGeometry(facets), 0);
    EXPECT_TRUE(facets.empty());
    EXPECT_FALSE(block.hasVisibleTriangles());
    EXPECT_FALSE(block.touchesPlatform());
    EXPECT_FALSE(block.containsPoint({0, 0, 0}));
    EXPECT_EQ(block.markAtPoint({0, 0, 0}), 0);
    EXPECT_EQ(block.toggleMarks(), 0);
    EXPECT_EQ(block.deleteMarked(), 0);
    EXPECT_EQ(block.build(), 0);
    EXPECT_EQ(block.gridRows(), 0u);
    EXPECT_EQ(block.platformNode(0, 0), nullptr);
}

TEST(SupportBlockTest, GridsAreSizedFromTheBox)
{
    struct Case
    {
        const char *name;
        Point3d max;
        std::uint32_t rows, columns;
    };
    // w = 2, h = 1.7320508.
    const Case cases[] = {
        {"10 x 10", {10, 10, 0}, 7, 7},
        {"narrower than w, lower than h", {1.5, 1.0, 0}, 2, 2},
        {"a point", {0, 0, 0}, 2, 2},
        {"long and narrow", {1, 3000, 0}, 1734, 2},
    };
    // Each count is the whole number of steps in the extent plus 2. For 10 x 10 that is floor(10 /
    // 1.732) + 2 = 7 rows and floor(10 / 2) + 2 = 7 columns; for a length of 3000 it is 1732 + 2 =
    // 1734 rows. A single point still gets a 2 x 2 grid.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SupportBlock block;
        block.setBaseDiamondWidth(2.0);
        block.setBounds({0, 0, 0}, c.max);
        EXPECT_TRUE(block.allocateGrids());
        EXPECT_EQ(block.gridRows(), c.rows);
        EXPECT_EQ(block.gridColumns(), c.columns);
        // The last cell is addressable and empty: allocation creates the cells, not the nodes.
        EXPECT_EQ(block.platformNode(c.rows - 1, c.columns - 1), nullptr);
    }
}

TEST(SupportBlockTest, RowsOfALongNarrowGridPassSixteenBits)
{
    SupportBlock block;
    block.setBaseDiamondWidth(2.0);
    block.setBounds({0, 0, 0}, {1, 120000, 0});
    ASSERT_TRUE(block.allocateGrids());
    EXPECT_EQ(block.gridRows(), 69284u);
    const std::uint32_t row = 69000;
    // The grid takes ownership of the node, so the test reads it back from the cell instead of
    // keeping a pointer of its own.
    block.setPlatformNode(row, 0, std::make_unique<PlatformNode>(block.platformNodePosition(row, 0)));
    const PlatformNode *node = block.platformNode(row, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(block.platformNodeAt(node->position()), node);
    // Cut to 16 bits, row 69000 would become 69000 - 65536 = 3464. That cell has to stay empty,
    // which shows the node was not stored under the shortened number.
    EXPECT_EQ(block.platformNode(row - 65536, 0), nullptr);
}

// The limit applies to the product of rows and columns. A length of 361.7 gives 4176 + 2 = 4178
// rows, times 1002 columns is 4,186,356 cells and fits; 363.4 gives 4198 rows and 4,206,396 cells,
// which does not.
TEST(SupportBlockTest, GridOverFourMillionCellsIsRefused)
{
    struct Case
    {
        const char *name;
        Point3d min, max;
        bool made;
    };
    // w = 0.1: h = 0.0866025..., a row of a 100-wide box has 1,002 columns.
    const Case cases[] = {
        {"4,186,356 cells", {0, 0, 0}, {100, 361.7, 0}, true},
        {"over 4,194,304 cells", {0, 0, 0}, {100, 363.4, 0}, false},
        {"a very long surface", {0, 0, 0}, {100, 1e9, 0}, false},
        {"box not finite", {0, 0, 0}, {100, NaN, 0}, false},
        {"inverted box", {0, 10, 0}, {100, 0, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SupportBlock block;
        block.setBaseDiamondWidth(0.1);
        block.setBounds(c.min, c.max);
        LogCapture log;
        EXPECT_EQ(block.allocateGrids(), c.made);
        EXPECT_EQ(log.linesWith("refused"), c.made ? 0 : 1);
        // The product is formed in 64 bits because two 32-bit counts could wrap round and appear
        // to be within the limit.
        EXPECT_EQ(block.gridRows() * std::uint64_t(block.gridColumns()) <= SupportBlock::MostGridCells, true);
        EXPECT_EQ(block.gridRows() != 0, c.made);
        // With a refused grid there are no cells to read, and with an accepted one the cell is
        // still empty, so null is right in both cases.
        EXPECT_EQ(block.platformNodeAt({1, 1, 0}), nullptr);
    }
}

// Platform nodes stand at y = row * h, with odd rows shifted right by w / 2 = 1. Auxiliary nodes
// stand h / 3 higher and carry the opposite shift, on even rows. Row 2, column 3 therefore gives x
// = 6 for the platform node and x = 7 for the auxiliary one.
TEST(SupportBlockTest, NodesStandOnTheTwoGrids)
{
    ScaffoldFixture f;
    const double h = f.block.rowPitch();
    struct Case
    {
        std::uint32_t row, column;
        Point3d platform, auxiliary;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 0}, {1, h / 3, 0}},
        {1, 0, {1, h, 0}, {0, h + h / 3, 0}},
        {2, 3, {6, 2 * h, 0}, {7, 2 * h + h / 3, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row * 10 + c.column);
        EXPECT_TRUE(f.block.platformNodePosition(c.row, c.column).isSame(c.platform));
        EXPECT_TRUE(f.block.auxiliaryNodePosition(c.row, c.column).isSame(c.auxiliary));
    }
}

// platformNodeAt against the plain rule: the node whose row band and column band hold
// the point; every cell holds a node.
TEST(SupportBlockTest, PlatformNodeAtFindsTheCellOfEveryPointInTheBox)
{
    ScaffoldFixture f;
    for (std::uint32_t r = 0; r < f.block.gridRows(); ++r)
        for (std::uint32_t c = 0; c < f.block.gridColumns(); ++c)
            f.platform(r, c);
    const double w = 2, h = f.block.rowPitch();
    for (double y = 0; y <= 10; y += 0.37)
        for (double x = 0; x <= 10; x += 0.41) {
            const PlatformNode *found = f.block.platformNodeAt({x, y, 0});
            // Inside the box no point may miss, because every cell was filled above. The extra row
            // and column are what cover the far edge: y = 10 falls in row 6, the last of the 7.
            ASSERT_NE(found, nullptr);
            const Point3d &n = found->position();
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            // The row band reaches from 2h/3 below the node (the length of its down
            // panel) to h/3 above it (the rise of its upper panels), the column band w/2
            // to either side.
            EXPECT_TRUE(y < n.y + h / 3 + 1e-9);
            EXPECT_TRUE(y >= n.y - 2 * h / 3 - 1e-9);
            EXPECT_TRUE(std::fabs(x - n.x) <= w / 2 + 1e-9 || (n.x == 0 && x < w / 2));
        }
}

// The cell rule written plainly, with its divisions and its branch on the row's parity.
std::pair<std::uint32_t, std::uint32_t> cellByDivision(double x, double y, double w, double h)
{
    // The first band is only h / 3 high, so it needs its own branch: below h / 3 the quotient is a
    // small negative number that truncates to 0 and would yield row 1. For x = 3.5, y = 2.5, w = 2
    // the quotient is (2.5 - 0.577) / 1.732 = 1.11, so the row is 1 + 1 = 2.
    const std::uint32_t row = y < h / 3 ? 0 : std::uint32_t((y - h / 3) / h) + 1;
    // Nodes of odd rows sit in the middle of a column of width w, so plain division finds them.
    if (row % 2 == 1)
        return {row, std::uint32_t(x / w)};
    // On even rows the first column is only w / 2 wide and the others are centred on multiples of
    // w. Continuing the example, (3.5 - 1) / 2 = 1.25 gives column 1 + 1 = 2, whose node stands at
    // x = 4.
    return {row, x < w / 2 ? 0 : std::uint32_t((x - w / 2) / w) + 1};
}

TEST(SupportBlockTest, PlatformNodeAtAgreesWithThePlainRule)
{
    ScaffoldFixture f;
    for (std::uint32_t r = 0; r < f.block.gridRows(); ++r)
        for (std::uint32_t c = 0; c < f.block.gridColumns(); ++c)
            f.platform(r, c);
    const double w = 2, h = f.block.rowPitch();
    // A fixed seed repeats the same points on every run with the same library, so a failure can be
    // reproduced from the traced coordinates.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0, 10);
    for (int i = 0; i < 20000; ++i) {
        const double x = coordinate(random), y = coordinate(random);
        const auto cell = cellByDivision(x, y, w, h);
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        // Each cell holds a node of its own, so equal pointers mean equal cells.
        EXPECT_EQ(f.block.platformNodeAt({x, y, 0}), f.block.platformNode(cell.first, cell.second));
    }
    // Every node inside the box lies in its own cell.
    for (std::uint32_t r = 0; r + 1 < f.block.gridRows(); ++r)
        for (std::uint32_t c = 0; c + 1 < f.block.gridColumns(); ++c) {
            const Point3d p = f.block.platformNodePosition(r, c);
            // The grid reaches past the box, and nodes out there are not found by position. Row 5,
            // column 5 stands at x = 5 * 2 + 1 = 11, beyond the edge at 10.
            if (p.x > 10 || p.y > 10)
                continue;
            EXPECT_EQ(f.block.platformNodeAt(p), f.block.platformNode(r, c));
        }
}

TEST(SupportBlockTest, PlatformNodeAtAnswersNullOutsideTheBox)
{
    ScaffoldFixture f;
    for (std::uint32_t r = 0; r < f.block.gridRows(); ++r)
        for (std::uint32_t c = 0; c < f.block.gridColumns(); ++c)
            f.platform(r, c);
    // The range has to be tested before a coordinate becomes a cell number: converting NaN,
    // infinity or 1e12 to a 32-bit integer is undefined in C++. The test must also be written so
    // that NaN fails it.
    const Point3d outside[] = {{-0.1, 5, 0}, {10.1, 5, 0}, {5, -0.1, 0}, {5, 10.1, 0}, {1e12, 1e12, 0},
                               {-1e12, 5, 0}, {NaN, 5, 0},  {5, NaN, 0},  {Infinity, 5, 0}};
    for (const Point3d &p : outside) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(f.block.platformNodeAt(p), nullptr);
        EXPECT_FALSE(f.block.containsPoint(p));
        EXPECT_EQ(f.block.markAtPoint(p), 0);
    }
    // The upper corner belongs to the box, so the upper comparisons include equality.
    EXPECT_NE(f.block.platformNodeAt({10, 10, 0}), nullptr);
}

// The box's own edges and corners are inside it, -0 on the low sides too.
TEST(SupportBlockTest, PlatformNodeAtTakesTheBoxEdges)
{
    ScaffoldFixture f;
    for (std::uint32_t r = 0; r < f.block.gridRows(); ++r)
        for (std::uint32_t c = 0; c < f.block.gridColumns(); ++c)
            f.platform(r, c);
    const double w = 2, h = f.block.rowPitch();
    // -0.0 equals 0.0 in a comparison but has its sign bit set, so a shortcut that reads the sign
    // instead of comparing would wrongly put these points outside.
    const Point3d edges[] = {{0, 0, 0},  {-0.0, 5, 0}, {5, -0.0, 0}, {-0.0, -0.0, 0},
                             {10, 0, 0}, {0, 10, 0},   {10, 10, 0},  {10, 5, 0}};
    for (const Point3d &p : edges) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        const auto cell = cellByDivision(p.x, p.y, w, h);
        EXPECT_EQ(f.block.platformNodeAt(p), f.block.platformNode(cell.first, cell.second));
    }
}

// A grid keeps its size when the box or the width changes after it was made: the lookup
// answers a cell of it or null, never a read beyond it.
TEST(SupportBlockTest, PlatformNodeAtStaysInAGridMadeForAnotherBox)
{
    struct Case
    {
        const char *name;
        Point3d min, max;
        double width;
    };
    // A 40 x 40 box would need 25 rows and 22 columns while the grid still has 7 of each. The
    // narrower width does the same from the other side, since smaller steps push the same point to
    // a higher cell number.
    const Case cases[] = {
        {"a larger box", {0, 0, 0}, {40, 40, 0}, 2.0},
        {"a narrower width", {0, 0, 0}, {10, 10, 0}, 0.5},
        {"a box moved down and left", {-20, -20, 0}, {10, 10, 0}, 2.0},
        {"an inverted box", {10, 10, 0}, {0, 0, 0}, 2.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScaffoldFixture f;
        for (std::uint32_t r = 0; r < f.block.gridRows(); ++r)
            for (std::uint32_t col = 0; col < f.block.gridColumns(); ++col)
                f.platform(r, col);
        // Width and box change only after the grid is filled, and allocateGrids() is not called
        // again. The lookup then works with new steps on an old grid and has to check the cell
        // against the real grid size.
        f.block.setBaseDiamondWidth(c.width);
        f.block.setBounds(c.min, c.max);
        const double h = f.block.rowPitch();
        int found = 0;
        for (double y = -25; y <= 45; y += 0.29)
            for (double x = -25; x <= 45; x += 0.31) {
                const PlatformNode *node = f.block.platformNodeAt({x, y, 0});
                if (!node)
                    continue;
                ++found;
                // Cells count from the lower corner of the current box, so the plain rule gets
                // coordinates relative to it. It is asked only for points that found a node, and
                // so never sees a negative distance.
                const auto cell = cellByDivision(x - c.min.x, y - c.min.y, c.width, h);
                ASSERT_LT(cell.first, f.block.gridRows());
                ASSERT_LT(cell.second, f.block.gridColumns());
                ASSERT_EQ(node, f.block.platformNode(cell.first, cell.second));
            }
        // This keeps the loop from passing by finding nothing: the three proper boxes must yield
        // nodes, and the inverted one, which contains no point, must not.
        EXPECT_EQ(found > 0, c.min.x < c.max.x);
    }
}

TEST(SupportBlockTest, ContainsPointNearALatticeEdge)
{
    ScaffoldFixture f;
    PlatformNode *node = f.platform(2, 2);
    AuxiliaryNode *up = f.auxiliary(2, 2);
    // Only links make an edge that can be picked. Direction 0 runs from the platform node to the
    // auxiliary node up and to the right, by (1, h / 3).
    node->setLink(0, up);
    const Point3d &p = node->position(), &a = up->position();
    const Point3d along = p + (a - p) * 0.5;
    const Point3d across{-0.5, 0.866025, 0}; // perpendicular to the up-right edge
    // Tolerance max(w / 50, 0.05) = 0.05 at w = 2.
    EXPECT_TRUE(f.block.containsPoint(along));
    // The across vector has length 1, so its factor is the distance from the edge directly: 0.049
    // lies inside the tolerance of 0.05 and 0.051 outside.
    EXPECT_TRUE(f.block.containsPoint(along + across * 0.049));
    EXPECT_FALSE(f.block.containsPoint(along + across * 0.051));
    // No link in direction 1: its edge line picks nothing.
    EXPECT_FALSE(f.block.containsPoint(p + Point3d{-0.5, 0.29, 0}));
}

// Panel 0 runs up-right, panel 1 up-left and panel 2 straight down. The point (0, 0.5) is 0.5 *
// 0.866 = 0.433 away from both upper lines, more than 0.2, so nothing is toggled there.
TEST(SupportBlockTest, MarkAtPointTogglesTheNearestPiece)
{
    struct Case
    {
        const char *name;
        Point3d offset; // from the platform node
        int answer;
        int panel; // toggled panel, -1 for none
    };
    // w = 2: panels within 0.2 of their edge lines.
    const Case cases[] = {
        {"on the node", {0.00005, -0.00005, 0}, 1, 0},
        {"below, near the vertical", {0.19, -0.5, 0}, 1, 2},
        {"below, off the vertical", {0.21, -0.5, 0}, 0, -1},
        {"on the up-right line", {0.866, 0.5, 0}, 1, 0},
        {"on the up-left line", {-0.866, 0.5, 0}, 1, 1},
        {"between the upper lines", {0, 0.5, 0}, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScaffoldFixture f;
        PlatformNode *node = f.platform(2, 2);
        for (int d = 0; d < 3; ++d)
            f.addSmallPanel(node, d);
        EXPECT_EQ(f.block.markAtPoint(node->position() + c.offset), c.answer);
        // All three panels are checked to show that one pick toggles one panel. At the node the
        // three lines meet, and panel 0 alone must answer.
        for (int d = 0; d < 3; ++d)
            EXPECT_EQ(node->panelTriangle(d, 0)->isMarked(), d == c.panel) << "panel " << d;
    }
}

TEST(SupportBlockTest, MarkAtPointTakesPillarsFirst)
{
    ScaffoldFixture f;
    PlatformNode *node = f.platform(2, 2);
    f.addSmallPanel(node, 0);
    AuxiliaryNode *auxiliary = f.auxiliary(2, 2);
    auxiliary->buildPillar(auxiliary->position(), 0.25, 0, 5);
    BoundaryNode *boundary = f.boundary(node->position() + Point3d{0, -0.8, 0});
    boundary->buildPillar(boundary->position(), 0.25, 0, 5);
    // The boundary node has no cell in the two grids. This link is the way to its pillar, so
    // without it the first pick below would have nothing to find.
    node->setLink(2, boundary);
    // Pillars are picked within thickness + 0.001 = 0.501.
    EXPECT_EQ(f.block.markAtPoint(boundary->position() + Point3d{0.5, 0, 0}), 1);
    EXPECT_TRUE(boundary->pillar()->isMarked());
    // The point at y = 4.34 falls in platform cell (3, 2), where this test has put no node, yet
    // the pillar of auxiliary node (2, 2) just below must still be picked.
    EXPECT_EQ(f.block.markAtPoint(auxiliary->position() + Point3d{0, 0.3, 0}), 1);
    EXPECT_TRUE(auxiliary->pillar()->isMarked());
    // A second pick on the same pillar takes its mark off again and still answers 1: the result
    // tells that something was hit, not that it is now marked.
    EXPECT_EQ(f.block.markAtPoint(boundary->position()), 1);
    EXPECT_FALSE(boundary->pillar()->isMarked());
    EXPECT_FALSE(node->panelTriangle(0, 0)->isMarked());
}

// Platform node (2, 2) with a panel each way and a pillar, an auxiliary neighbour with a
// pillar, and a boundary neighbour with a pillar.
struct SmallLattice : ScaffoldFixture
{
    SmallLattice()
    {
        node = platform(2, 2);
        up = auxiliary(2, 2);
        edge = boundary(node->position() + Point3d{0, -0.8, 0});
        node->setLink(0, up);
        node->setLink(2, edge);
        // The auxiliary node points back at the platform node, so the edge is known from both
        // ends.
        up->setLink(1, node);
        // A braced list in a range-for needs one common element type, hence the casts to the
        // shared base. Each pillar has radius 0.25 and stands from z = 0 to 5.
        for (StandingNode *n : {static_cast<StandingNode *>(node), static_cast<StandingNode *>(up),
                                static_cast<StandingNode *>(edge)})
            n->buildPillar(n->position(), 0.25, 0, 5);
        for (int d = 0; d < 3; ++d)
            addSmallPanel(node, d);
    }

    // These pointers do not own the nodes, so they must not be used once clearGeometry() has run.
    PlatformNode *node;
    AuxiliaryNode *up;
    BoundaryNode *edge;
};

TEST(SupportBlockTest, MarkingActsOnEveryPanelAndPillar)
{
    SmallLattice f;
    const auto allMarked = [&f](bool marked) {
        // A panel here has two triangles. The second one is read because a mark that reached just
        // the first triangle would otherwise go unnoticed.
        for (int d = 0; d < 3; ++d)
            EXPECT_EQ(f.node->panelTriangle(d, 1)->isMarked(), marked) << "panel " << d;
        EXPECT_EQ(f.node->pillar()->isMarked(), marked);
        EXPECT_EQ(f.up->pillar()->isMarked(), marked);
        EXPECT_EQ(f.edge->pillar()->isMarked(), marked);
    };
    f.block.markAll();
    allMarked(true);
    // Toggling starts from all marked and must come back there after two calls, which shows that
    // no panel or pillar is visited twice or skipped in one pass.
    f.block.toggleMarks();
    allMarked(false);
    f.block.toggleMarks();
    allMarked(true);
    f.block.unmarkAll();
    allMarked(false);
}

// Deleting panels also hides the pillars that have lost the last panel meeting them. The pillars
// of the node, its boundary neighbour and its auxiliary neighbour all go, though none of them was
// marked.
TEST(SupportBlockTest, EveryPanelDeletedLeavesNoVisibleTriangles)
{
    SmallLattice f;
    // A pillar the panels do not reach stays.
    AuxiliaryNode *apart = f.auxiliary(5, 5);
    apart->buildPillar(apart->position(), 0.25, 0, 5);
    EXPECT_TRUE(f.block.hasVisibleTriangles());
    for (int d = 0; d < 3; ++d)
        f.node->togglePanelMarks(d);
    EXPECT_EQ(f.block.deleteMarked(), 0);
    // Only panels count here: the answer is false although the separate pillar is still visible
    // and is collected below.
    EXPECT_FALSE(f.block.hasVisibleTriangles());
    EXPECT_TRUE(apart->hasVisiblePillar());
    std::vector<SlaTriangle *> collected;
    f.block.collectVisibleTriangles(collected);
    // The 28 triangles are exactly the one remaining pillar, so neither deleted panels nor hidden
    // pillars leak into the collection.
    EXPECT_EQ(collected.size(), 28u);
    EXPECT_FALSE(f.node->hasVisiblePillar());
    EXPECT_FALSE(f.edge->hasVisiblePillar());
    EXPECT_FALSE(f.up->hasVisiblePillar());
}

TEST(SupportBlockTest, DeleteMarkedHidesMarkedPillarsOnly)
{
    SmallLattice f;
    // The panels stay unmarked, so the other two pillars keep a panel that reaches them and no
    // further pillar is hidden.
    f.edge->setPillarMarks(true);
    f.block.deleteMarked();
    EXPECT_FALSE(f.edge->hasVisiblePillar());
    EXPECT_TRUE(f.node->hasVisiblePillar());
    EXPECT_TRUE(f.up->hasVisiblePillar());
    EXPECT_TRUE(f.block.hasVisibleTriangles());
}

TEST(SupportBlockTest, CollectsPanelsThenPillarsNodeByNode)
{
    SmallLattice f;
    // Panel 1 has no linked neighbour, so removing it opens a gap in the panel order without
    // costing a pillar.
    f.node->togglePanelMarks(1);
    f.node->deleteMarkedPanels();
    std::vector<SlaTriangle *> collected;
    f.block.collectVisibleTriangles(collected);
    std::vector<SlaTriangle *> expected;
    for (int d : {0, 2})
        for (std::uint32_t i = 0; i < f.node->panelSize(d); ++i)
            expected.push_back(f.node->panelTriangle(d, i));
    // Pillars follow the panels in the order platform node, its linked boundary node, then the
    // auxiliary node. The comparison at the end is by pointer and position, so a changed traversal
    // order fails even when the same triangles are collected.
    for (const StandingNode *n : {static_cast<StandingNode *>(f.node), static_cast<StandingNode *>(f.edge),
                                  static_cast<StandingNode *>(f.up)})
        expected.insert(expected.end(), n->pillar()->triangles().begin(), n->pillar()->triangles().end());
    EXPECT_EQ(collected, expected);
}

// The pillar stands at z = 0 and still does not count. A panel counts once one of its vertices is
// at platform height within a small tolerance: z = 0.5e-6 is accepted, z = 2 is not.
TEST(SupportBlockTest, TouchesPlatformThroughAPanelVertexOnly)
{
    ScaffoldFixture f;
    PlatformNode *node = f.platform(1, 1);
    node->buildPillar(node->position(), 0.25, 0, 5);
    EXPECT_FALSE(f.block.touchesPlatform());
    f.addQuad(node, 0, {1, 1, 2}, {2, 1, 2}, {2, 1, 3}, {1, 1, 3});
    EXPECT_FALSE(f.block.touchesPlatform());
    f.addQuad(node, 1, {1, 1, 0.5e-6}, {2, 1, 0.5e-6}, {2, 1, 3}, {1, 1, 3});
    EXPECT_TRUE(f.block.touchesPlatform());
}

TEST(SupportBlockTest, ExportReadsBackAsClosedPanelAndPillar)
{
    ScaffoldFixture f;
    PlatformNode *node = f.platform(0, 0);
    // A 2 x 3 upright panel and a pillar of radius thickness / 2 from 0 to 10.
    f.addQuad(node, 0, {0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3});
    // The pillar stands at (5, 5), clear of the panel, so that the export reads back as two shells
    // instead of bodies that touch.
    node->buildPillar({5, 5, 0}, f.block.thickness() / 2, 0, 10);
    std::vector<SupportFacet *> facets;
    EXPECT_EQ(f.block.exportGeometry(facets), 0);
    // Panel: two fronts, two backs, two sides along each of the four border edges.
    EXPECT_EQ(facets.size(), 12u + 28u);
    const auto mesh = meshOfExport(facets);
    // Without border edges every side wall has met its front and back. A missing or doubled wall
    // would show up here before the volumes are compared.
    EXPECT_EQ(mesh->borderEdges().size(), 0u);
    ASSERT_EQ(mesh->shells().size(), 2u);
    const std::vector<double> volumes = shellVolumes(*mesh);
    EXPECT_NEAR(volumes[0], 1.69776, 1e-4);
    // The flat panel is thickened to the block's default thickness of 0.5, so its volume is 2 * 3
    // * 0.5 = 3.0.
    EXPECT_NEAR(volumes[1], 3.0, 1e-5);
    EXPECT_EQ(checkMeshConsistency(*mesh), "");
}

TEST(SupportBlockTest, ExportLeavesOutDeletedPanelsAndHiddenPillars)
{
    SmallLattice f;
    std::vector<SupportFacet *> all;
    f.block.exportGeometry(all);
    // Three panels of 12 facets and three pillars of 28 make 36 + 84 = 120.
    EXPECT_EQ(all.size(), 3u * 12u + 3u * 28u);
    // The vector holds bare pointers, so this first export is released before the second one is
    // made into another vector.
    releaseFacets(all);

    f.node->togglePanelMarks(0);
    f.edge->setPillarMarks(true);
    f.block.deleteMarked();
    std::vector<SupportFacet *> facets;
    f.block.exportGeometry(facets);
    // The auxiliary pillar went with the only panel that met it.
    EXPECT_FALSE(f.up->hasVisiblePillar());
    // Panels 1 and 2 remain with 24 facets, and the platform node's own pillar adds 28 because
    // those panels still reach it. The boundary pillar was marked and the auxiliary pillar lost
    // panel 0, giving 52 in all.
    EXPECT_EQ(facets.size(), 2u * 12u + 28u);
    const auto mesh = meshOfExport(facets);
    EXPECT_EQ(mesh->borderEdges().size(), 0u);
    EXPECT_EQ(checkMeshConsistency(*mesh), "");
}

TEST(SupportBlockTest, ClearGeometryEmptiesTheGrids)
{
    SmallLattice f;
    // The pool is shared by all triangles in the process, so only the difference in live records
    // says anything about this block.
    const std::size_t liveBefore = SlaTriangle::recordPool().liveBlocks();
    EXPECT_EQ(f.block.clearGeometry(), 0);
    // Three pillars of 28 triangles and three panels of 2 have to go back to the pool, 90 records.
    // A smaller drop would mean that a node or its geometry outlived the clearing.
    EXPECT_EQ(SlaTriangle::recordPool().liveBlocks(), liveBefore - 3 * 28 - 3 * 2);
    EXPECT_EQ(f.block.gridRows(), 0u);
    EXPECT_EQ(f.block.gridColumns(), 0u);
    // The queries must work again on an empty block, as they do on a fresh one.
    EXPECT_FALSE(f.block.hasVisibleTriangles());
    std::vector<SlaTriangle *> collected;
    f.block.collectVisibleTriangles(collected);
    EXPECT_TRUE(collected.empty());
}

} // namespace
