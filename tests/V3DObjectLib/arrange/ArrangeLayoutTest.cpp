/*
 * Checks how a layout turns added parts into a placement on a grid of cells, and what the genes
 * behind it look like. Platform, spacing, grid step and parts go in first; run() then leaves one
 * best individual and the decoded placements to be read. The layout works on raw pointers to the
 * meshes, so Parts is declared ahead of each layout it fills and outlives it. The last test looks
 * at a candidate's genes alone.
 */
#include "ArrangeLayout.h"
#include "ArrangeTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using ArrangeTestSupport::boxPart;
using MeshFixtures::OctreeObject;

namespace {

struct Parts
{
    std::vector<std::unique_ptr<OctreeObject>> objects;

    void addTo(ArrangeLayout &layout, double x, double y)
    {
        // The vector keeps the object alive after its raw pointer is handed over. When it grows,
        // only the unique_ptrs move, so pointers given out earlier stay valid.
        objects.push_back(boxPart({0, 0, 0}, {x, y, 1}));
        layout.addPart(objects.back().get(), nullptr, {0, 0, 0}, {x, y, 1});
    }
};

void setUp(ArrangeLayout &layout, double width, double depth, double step)
{
    layout.setPlatform(width, depth);
    layout.setSpacing(1);
    layout.setGridStep(step);
}

} // namespace

TEST(ArrangeLayout, GridStepIsAtLeastATenth)
{
    struct Case
    {
        double step, cell;
    };
    // A cell is half the step, and steps under 0.1, negative ones included, count as 0.1: 0.01 and
    // -2 both give 0.05, while 1 gives 0.5.
    for (const Case &k : std::vector<Case>{{0.01, 0.05}, {0.1, 0.05}, {1, 0.5}, {-2, 0.05}}) {
        SCOPED_TRACE(k.step);
        ArrangeLayout layout(0);
        setUp(layout, 50, 50, k.step);
        layout.reset();
        EXPECT_DOUBLE_EQ(layout.cellSize(), k.cell);
        EXPECT_DOUBLE_EQ(layout.grid().cellSize(), k.cell);
    }
}

TEST(ArrangeLayout, RunPlacesTheParts)
{
    Parts parts;
    ArrangeLayout layout(6);
    setUp(layout, 60, 40, 1);
    parts.addTo(layout, 10, 5);
    parts.addTo(layout, 4, 4);
    parts.addTo(layout, 10, 5);
    // Replaces the spacing of 1 from setUp. The column count below follows from it: 60 - 2 = 58
    // units at two cells each, 116.
    layout.setSpacing(2);
    EXPECT_EQ(layout.spacing(), 2);
    layout.run();
    ASSERT_NE(layout.best(), nullptr);
    EXPECT_EQ(layout.populationCount(), 1);
    EXPECT_EQ(layout.best()->geneCount(), 6);
    EXPECT_GT(layout.best()->score(), 0);
    EXPECT_EQ(layout.totalScore(), layout.best()->score());
    EXPECT_EQ(layout.cumulativeScores(), std::vector<double>{layout.best()->score()});
    EXPECT_EQ(layout.grid().columns(), 58 * 2);
    for (const ArrangeGrid::Placement &p : layout.grid().placements())
        EXPECT_TRUE(p.fitted);
    // The last part added of the two largest takes the corner.
    EXPECT_EQ(layout.best()->genes()[4], 0);
    // Six genes for three parts make two a part, so indices 4 and 5 belong to part 2.
    EXPECT_EQ(layout.best()->genes()[5], 0);
}

// With a single part, run() alone leaves the cell sizes at 0; calling reset() first gives the half
// step of 0.5 and a positive score.
TEST(ArrangeLayout, OnePartIsNotResetByRun)
{
    Parts parts;
    ArrangeLayout layout(2);
    setUp(layout, 60, 40, 1);
    parts.addTo(layout, 10, 5);
    layout.run();
    EXPECT_EQ(layout.grid().part(0).cellSize(), 0);
    EXPECT_EQ(layout.cellSize(), 0);

    ArrangeLayout reset(2);
    setUp(reset, 60, 40, 1);
    parts.addTo(reset, 10, 5);
    reset.reset();
    reset.run();
    EXPECT_EQ(reset.grid().part(0).cellSize(), 0.5);
    EXPECT_GT(reset.best()->score(), 0);
}

TEST(ArrangeLayout, NoPartsGiveAnEmptyBestScoringNothing)
{
    ArrangeLayout layout(0);
    setUp(layout, 60, 40, 1);
    EXPECT_EQ(layout.best(), nullptr);
    // Before run() there is no individual to work on, and best() stays null.
    layout.placeOnEnlargedPlatform(2);
    EXPECT_EQ(layout.best(), nullptr);
    layout.run();
    ASSERT_NE(layout.best(), nullptr);
    EXPECT_EQ(layout.best()->geneCount(), 0);
    EXPECT_EQ(layout.best()->score(), 0);
}

TEST(ArrangeLayout, LoneInfeasibleIndividualIsBestUntilEnlarged)
{
    Parts parts;
    ArrangeLayout layout(4);
    setUp(layout, 21, 21, 1);
    parts.addTo(layout, 15, 15);
    parts.addTo(layout, 12, 12);
    layout.run();
    // 15 + 12 = 27 exceeds 21 along either side, so the two boxes cannot lie next to each other.
    // The only individual is still the best one, with a score of 0.
    ASSERT_EQ(layout.populationCount(), 1);
    EXPECT_EQ(layout.best()->score(), 0);
    EXPECT_EQ(layout.best()->offsetX(), 0);
    EXPECT_FALSE(layout.grid().placements()[1].fitted);

    ArrangeLayout::Individual *infeasible = layout.best();
    layout.placeOnEnlargedPlatform(2);
    EXPECT_EQ(layout.populationCount(), 2);
    EXPECT_NE(layout.best(), infeasible);
    EXPECT_EQ(layout.best()->offsetX(), 0);
    EXPECT_EQ(layout.best()->offsetY(), 0);
    EXPECT_TRUE(layout.grid().placements()[1].fitted);
    // Evaluating again keeps the one best individual.
    layout.evaluate();
    EXPECT_EQ(layout.populationCount(), 1);
}

TEST(ArrangeCandidate, GenesFromTheFifteenBitSequence)
{
    ArrangeCandidate candidate(2000);
    EXPECT_EQ(candidate.rate(), 0.1);
    EXPECT_EQ(candidate.score(), 0);
    // Started at the opposite ends so that the first gene replaces both.
    double lowest = 1, highest = 0;
    for (int i = 0; i < candidate.geneCount(); ++i) {
        const double gene = candidate.genes()[i];
        // Multiples of 1 / 32767 in [0, 1].
        EXPECT_NEAR(gene * 32767, std::round(gene * 32767), 1e-6);
        lowest = std::min(lowest, gene);
        highest = std::max(highest, gene);
    }
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, 1);
    EXPECT_GT(highest - lowest, 0.9);
    candidate.setScore(3);
    candidate.release();
    EXPECT_EQ(candidate.geneCount(), 0);
    EXPECT_EQ(candidate.score(), 0);
}
