/*
 * Tests the grid that lays box parts out on a platform. Building sizes the grid and the parts'
 * footprints, decoding places the parts and writes their positions into a candidate as genes, and
 * evaluating scores a candidate and sets its offset. The calls come in that order because each
 * works on what the one before left in the grid. Expected values are cell counts worked out by
 * hand or, for ordering and placing, results of plain reference versions in the test support.
 */
#include "ArrangeGrid.h"
#include "ArrangeTestSupport.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using ArrangeTestSupport::boxPart;
using MeshFixtures::OctreeObject;

namespace {

// A platform with box parts of the given plan sizes, each box at the origin.
struct Scene
{
    // Owns the parts, which the grid gets as plain pointers. Declared before the grid, so they are
    // destroyed after it.
    std::vector<std::unique_ptr<OctreeObject>> objects;
    ArrangeGrid grid;

    Scene(double width, double depth, double spacing, double step)
    {
        grid.setPlatform(width, depth);
        grid.setSpacing(spacing);
        grid.setGridStep(step);
    }
    void add(double x, double y)
    {
        objects.push_back(boxPart({0, 0, 0}, {x, y, 1}));
        grid.addPart(objects.back().get(), {0, 0, 0}, {x, y, 1}, nullptr);
    }
};

} // namespace

// Cells are half a step wide and the spacing comes off each side length first: (100 - 2) / 0.5 =
// 196 columns and (50 - 2) / 0.5 = 96 rows. The result is cut to whole cells, so 2.4 leaves 0.8 of
// a cell and thus none. If one direction has no cells, both counts are 0.
TEST(ArrangeGrid, PlatformSize)
{
    struct Case
    {
        std::string name;
        double width, depth, spacing, step;
        std::int32_t columns, rows;
    };
    const double nan = std::nan(""), inf = INFINITY;
    const std::vector<Case> cases = {
        {"100 x 50, spacing 2, step 1", 100, 50, 2, 1, 196, 96},
        {"no spacing", 10, 5, 0, 1, 20, 10},
        {"one cell wider than the spacing", 2.5, 2.5, 2, 1, 1, 1},
        {"less than a cell wider", 2.4, 50, 2, 1, 0, 0},
        {"narrower than the spacing", 1, 50, 2, 1, 0, 0},
        {"zero step", 100, 50, 2, 0, 0, 0},
        {"negative width", -100, 50, 2, 1, 0, 0},
        {"NaN depth", 100, nan, 2, 1, 0, 0},
        {"infinite width", inf, 50, 2, 1, 0, 0},
        {"NaN spacing", 100, 50, nan, 1, 0, 0},
        {"2^31 cells or more", 1e6, 1e6, 0, 0.1, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Scene scene(k.width, k.depth, k.spacing, k.step);
        scene.add(1, 1);
        scene.grid.build();
        EXPECT_EQ(scene.grid.columns(), k.columns);
        EXPECT_EQ(scene.grid.rows(), k.rows);
        // Without a grid nothing fits and nothing scores.
        std::unique_ptr<ArrangeCandidate> decoded = scene.grid.decode(ArrangeCandidate(2));
        // Set to something other than 0, so that the zeros expected below show that evaluating
        // resets the offset.
        decoded->setOffset(5, 5);
        const double score = scene.grid.evaluate(*decoded);
        if (k.rows == 0) {
            EXPECT_FALSE(scene.grid.hasGrid());
            EXPECT_EQ(score, 0);
            EXPECT_EQ(decoded->offsetX(), 0);
            EXPECT_EQ(decoded->offsetY(), 0);
            EXPECT_FALSE(scene.grid.placements()[0].fitted);
        }
    }
}

TEST(ArrangeGrid, OrderIsLargestFirstLaterEqualsFirst)
{
    EXPECT_EQ(ArrangeGrid::largestFirst({4, 4}), (std::vector<int>{1, 0}));
    // The result lists indices, not sizes: the two 9s at 3 and 1, the 4 at 2, then the 1s at 4 and
    // 0.
    EXPECT_EQ(ArrangeGrid::largestFirst({1, 9, 4, 9, 1}), (std::vector<int>{3, 1, 2, 4, 0}));
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Up to 29 sizes with only six different values, so equal sizes are frequent and empty
        // lists can occur.
        std::vector<double> sizes(random() % 30);
        for (double &s : sizes)
            s = double(random() % 6);
        EXPECT_EQ(ArrangeGrid::largestFirst(sizes), ArrangeTestSupport::insertionOrder(sizes));
    }
}

TEST(ArrangeGrid, EqualPartsArePlacedInReverseOrder)
{
    Scene scene(40, 20, 0, 1);
    scene.add(5, 5);
    scene.add(5, 5);
    scene.grid.build();
    auto decoded = scene.grid.decode(ArrangeCandidate(4));
    const auto &at = scene.grid.placements();
    // Part 1, added last, is placed first and takes the corner cell; part 0 has to go elsewhere.
    EXPECT_EQ(at[1].row, 0);
    EXPECT_EQ(at[1].column, 0);
    EXPECT_TRUE(at[0].fitted);
    EXPECT_NE(at[0].row + at[0].column, 0);
    EXPECT_EQ(decoded->genes()[2], 0);
    EXPECT_EQ(decoded->genes()[3], 0);
    // A gene is the cell index plus 0.1, over the number of cells: column 10 of 80 would give 10.1
    // / 80 = 0.12625. The part in the corner has genes of exactly 0, without the 0.1.
    EXPECT_DOUBLE_EQ(decoded->genes()[0], (at[0].column + 0.1) / scene.grid.columns());
    EXPECT_DOUBLE_EQ(decoded->genes()[1], (at[0].row + 0.1) / scene.grid.rows());
}

TEST(ArrangeGrid, DecodingMatchesThePlainScanCellForCell)
{
    std::mt19937 random(3);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // The rounds vary the width from 30 to 55, the spacing over 0, 1 and 2, and the step
        // between 1 and 1.5, with 3 to 18 parts.
        Scene scene(30 + round * 5, 25, round % 3, 1 + 0.5 * (round % 2));
        const int parts = 3 + round * 3;
        for (int p = 0; p < parts; ++p)
            scene.add(1 + random() % 70 / 10.0, 1 + random() % 50 / 10.0);
        scene.grid.build();
        const auto decoded = scene.grid.decode(ArrangeCandidate(2 * parts));
        const ArrangeTestSupport::Reference expected = ArrangeTestSupport::referenceDecode(scene.grid);
        for (int p = 0; p < parts; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(scene.grid.placements()[p].row, expected.placements[p].row);
            EXPECT_EQ(scene.grid.placements()[p].column, expected.placements[p].column);
            EXPECT_EQ(scene.grid.placements()[p].fitted, expected.placements[p].fitted);
        }
        // The whole occupancy is compared as well, since equal placements alone would not show
        // cells marked wrongly.
        std::vector<std::uint8_t> cells;
        for (std::int32_t r = 0; r < scene.grid.rows(); ++r)
            for (std::int32_t c = 0; c < scene.grid.columns(); ++c)
                cells.push_back(scene.grid.isOccupied(r, c));
        EXPECT_EQ(cells, expected.cells);
    }
}

TEST(ArrangeGrid, GenesAreIgnored)
{
    Scene scene(30, 30, 1, 1);
    for (double size : {3.0, 7.0, 2.0, 7.0, 4.5})
        scene.add(size, size / 2);
    scene.grid.build();
    ArrangeCandidate a(10), b(10);
    for (int i = 0; i < 10; ++i)
        a.genes()[i] = 0.9, b.genes()[i] = 0.1 * i;
    // Both decodings use the same grid, so this also shows that the first leaves nothing behind
    // that changes the second.
    const auto fromA = scene.grid.decode(a);
    const auto fromB = scene.grid.decode(b);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fromA->genes()[i], fromB->genes()[i]) << i;
}

TEST(ArrangeGrid, EvaluationScoresAndCentres)
{
    // Two 4 x 2 boxes on 20 x 10 with cells of 0.5 (40 x 20): footprints 12 x 8 each.
    Scene scene(20, 10, 0, 1);
    scene.add(4, 2);
    scene.add(4, 2);
    scene.grid.build();
    auto decoded = scene.grid.decode(ArrangeCandidate(4));
    const double score = scene.grid.evaluate(*decoded);
    const ArrangeGrid &g = scene.grid;
    double right = 0, top = 0;
    int occupied = 0;
    for (int p = 0; p < 2; ++p) {
        // The far edges of the layout in cells: a gene times the grid's size gives the part's near
        // edge, and its footprint is added to that.
        right = std::max(right, g.part(p).columns() + g.columns() * decoded->genes()[2 * p]);
        top = std::max(top, g.part(p).rows() + g.rows() * decoded->genes()[2 * p + 1]);
        occupied += g.part(p).occupiedCount();
    }
    // The part subtracted is the share of the 20 x 40 cells inside the layout's bounding
    // rectangle. It is at most 1 for a layout that fits, so among layouts of the same parts the
    // tighter one scores higher.
    EXPECT_NEAR(score, occupied - top * right / (20.0 * 40.0), 1e-9);
    // Half the free cells, times the cell size of 0.5: with the right edge at 24, (40 - 24) * 0.5
    // * 0.5 = 4 mm.
    EXPECT_NEAR(decoded->offsetX(), (40 - right) * 0.5 * 0.5, 1e-12);
    EXPECT_NEAR(decoded->offsetY(), (20 - top) * 0.5 * 0.5, 1e-12);
    EXPECT_GT(score, 0);

    // Moved over the platform's far edge the layout is infeasible.
    decoded->genes()[0] = 0.95;
    EXPECT_EQ(scene.grid.evaluate(*decoded), 0);
    // The offsets set by the successful evaluation above must not survive a failed one.
    EXPECT_EQ(decoded->offsetX(), 0);
    EXPECT_EQ(decoded->offsetY(), 0);
    // Genes that are no number, or too few of them, score nothing.
    decoded->genes()[0] = std::nan("");
    EXPECT_EQ(scene.grid.evaluate(*decoded), 0);
    ArrangeCandidate tooShort(3);
    EXPECT_EQ(scene.grid.evaluate(tooShort), 0);
}

TEST(ArrangeGrid, TooLargePartGoesPastTheEnd)
{
    // 20 x 20 at cells of 0.5 (40 x 40): the 15 mm part (32 x 32 cells) takes the corner,
    // the 12 mm part (28 x 28) fits nowhere beside it.
    Scene scene(20, 20, 0, 1);
    scene.add(12, 12);
    scene.add(15, 15);
    scene.grid.build();
    auto decoded = scene.grid.decode(ArrangeCandidate(4));
    // Placements are indexed by the order of adding, not of placing, so 0 is the 12 mm part
    // although it is placed second.
    const ArrangeGrid::Placement &lost = scene.grid.placements()[0];
    EXPECT_FALSE(lost.fitted);
    // A part without a place gets the row one past the row count and the column equal to the
    // column count. Its genes, 1.0025 and 1.0275, lie above 1, so the layout scores 0.
    EXPECT_EQ(lost.row, 41);
    EXPECT_EQ(lost.column, 40);
    EXPECT_DOUBLE_EQ(decoded->genes()[0], 40.1 / 40);
    EXPECT_DOUBLE_EQ(decoded->genes()[1], 41.1 / 40);
    EXPECT_TRUE(scene.grid.placements()[1].fitted);
    EXPECT_EQ(scene.grid.evaluate(*decoded), 0);

    // On a platform twice as wide and deep both fit, with no offset; the grid stays
    // enlarged and is allocated again by the next evaluation and decoding.
    auto enlarged = scene.grid.decodeEnlarged(2, *decoded);
    EXPECT_TRUE(scene.grid.placements()[0].fitted);
    EXPECT_EQ(scene.grid.columns(), 80);
    EXPECT_EQ(scene.grid.rows(), 80);
    EXPECT_EQ(enlarged->offsetX(), 0);
    EXPECT_GT(scene.grid.evaluate(*enlarged), 0);
    // Factor 1 does not bring back the 40 x 40 grid: the part that was lost there is still placed
    // afterwards.
    scene.grid.decodeEnlarged(1, *enlarged);
    scene.grid.decode(*enlarged);
    EXPECT_TRUE(scene.grid.placements()[0].fitted);
    scene.grid.clear();
    // The second call finds the grid already empty and must cope with that.
    scene.grid.clear();
    EXPECT_EQ(scene.grid.partCount(), 0);
}

TEST(ArrangeGrid, EnlargedGridThatCannotBeMade)
{
    struct Case
    {
        std::string name;
        int factor;
    };
    // Factor 50000 would make 40 * 50000 = 2,000,000 cells along each side, far beyond the limit
    // in total.
    for (const Case &k : std::vector<Case>{{"factor 0", 0}, {"negative factor", -3}, {"2^31 cells or more", 50000}}) {
        SCOPED_TRACE(k.name);
        Scene scene(20, 20, 0, 1);
        scene.add(3, 3);
        scene.add(3, 3);
        scene.grid.build();
        // A normal decoding comes first, so a usable grid exists and the failed enlargement has to
        // take it away.
        auto decoded = scene.grid.decode(ArrangeCandidate(4));
        auto enlarged = scene.grid.decodeEnlarged(k.factor, *decoded);
        EXPECT_FALSE(scene.grid.hasGrid());
        EXPECT_EQ(scene.grid.evaluate(*enlarged), 0);
        EXPECT_EQ(enlarged->offsetX(), 0);
    }
}

TEST(ArrangeGrid, NoPartsScoreNothing)
{
    ArrangeGrid grid;
    grid.setPlatform(100, 100);
    grid.setSpacing(1);
    grid.setGridStep(1);
    grid.build();
    auto decoded = grid.decode(ArrangeCandidate(0));
    EXPECT_EQ(decoded->geneCount(), 0);
    // The grid itself is usable, with (100 - 1) / 0.5 = 198 cells each way, so the 0 comes from
    // having no parts.
    EXPECT_EQ(grid.evaluate(*decoded), 0);
    EXPECT_EQ(grid.decodeEnlarged(2, *decoded)->geneCount(), 0);
}

TEST(ArrangeGrid, TotalOccupiedAddsUpOverBuilds)
{
    Scene scene(30, 30, 1, 1);
    scene.add(3, 3);
    scene.add(5, 2);
    scene.grid.build();
    const std::int64_t once = scene.grid.part(0).occupiedCount() + scene.grid.part(1).occupiedCount();
    EXPECT_EQ(scene.grid.totalOccupied(), once);
    // The total runs on: a second build adds the same footprints again instead of starting from 0.
    scene.grid.build();
    EXPECT_EQ(scene.grid.totalOccupied(), 2 * once);
}
