#pragma once

#include "ArrangeCandidate.h"
#include "ArrangeGrid.h"

#include <vector>

// Places a set of parts side by side on the build platform. A placement is a list of
// random keys, two per part, as in a random-key genetic search: the layout keeps the
// candidate placements (individuals), has its grid decode and score them and keeps them
// ordered by score. The population holds a single individual and no generations are
// bred, so arranging decodes one placement, and decodes it again on an enlarged platform
// when the caller asks for that after an infeasible one.
class ArrangeLayout
{
public:
    using Individual = ArrangeCandidate;

    // The object table passes two genes per part.
    explicit ArrangeLayout(int genomeLength);
    ArrangeLayout(const ArrangeLayout &) = delete;
    ArrangeLayout &operator=(const ArrangeLayout &) = delete;
    ~ArrangeLayout();

    void setPlatform(double width, double depth) { m_grid.setPlatform(width, depth); }
    void setSpacing(double spacing);
    // The grid gets at least 0.1, which bounds the size of its cells.
    void setGridStep(double step);
    // The part and its box on the platform; transform (not owned) or null.
    void addPart(StlObject *object, const Matrix4d *transform, const Point3d &min, const Point3d &max);
    // Rebuilds the grid and every footprint, and keeps the cell size.
    void reset();
    // Unless the grid holds exactly one part, reset; then one new individual, replaced by
    // its decoded placement, and evaluate.
    void run();
    // Scores the population, sorts it by ascending score (stable), drops all but the last
    // population-size individuals and rebuilds the running sums of the scores.
    void evaluate();
    // The last individual of the population; null before run.
    Individual *best() const { return m_population.empty() ? nullptr : m_population.back(); }
    // The best individual decoded again on a grid of n times the columns and rows, offset
    // 0, appended to the population as the new best. Nothing happens before run.
    void placeOnEnlargedPlatform(int n);

    const ArrangeGrid &grid() const { return m_grid; }
    double cellSize() const { return m_cellSize; }
    double spacing() const { return m_spacing; }
    double totalScore() const { return m_totalScore; }
    const std::vector<double> &cumulativeScores() const { return m_cumulativeScores; }
    int populationCount() const { return static_cast<int>(m_population.size()); }

private:
    double m_individualRate = 0.05;
    int m_populationSize = 1;
    int m_genomeLength;
    double m_totalScore = 0;
    std::vector<Individual *> m_population; // owned; ascending score, best last
    std::vector<double> m_cumulativeScores;
    ArrangeGrid m_grid;
    double m_cellSize = 0;
    double m_spacing = 0;

    void createPopulation();
};
