/*
 * Hands parts and settings to the grid and owns the candidate placements that the grid decodes and
 * scores. The parts go in first, then reset() builds the grid, and run() creates the individuals,
 * swaps each for its decoded form and calls evaluate(). Sorting there leaves the highest score at
 * the back of m_population, which is where best() looks.
 */
#include "ArrangeLayout.h"

#include <algorithm>

namespace {

constexpr double SmallestGridStep = 0.1;

} // namespace

ArrangeLayout::ArrangeLayout(int genomeLength) : m_genomeLength(genomeLength) {}

ArrangeLayout::~ArrangeLayout()
{
    for (Individual *i : m_population)
        delete i;
    m_grid.clear();
}

void ArrangeLayout::setSpacing(double spacing)
{
    m_spacing = spacing;
    m_grid.setSpacing(spacing);
}

void ArrangeLayout::setGridStep(double step) { m_grid.setGridStep(std::max(step, SmallestGridStep)); }

void ArrangeLayout::addPart(StlObject *object, const Matrix4d *transform, const Point3d &min, const Point3d &max)
{
    m_grid.addPart(object, min, max, transform);
}

void ArrangeLayout::reset()
{
    m_grid.build();
    m_cellSize = m_grid.cellSize();
}

void ArrangeLayout::createPopulation()
{
    for (int i = 0; i < m_populationSize; ++i) {
        auto *individual = new Individual(m_genomeLength);
        individual->setRate(m_individualRate);
        m_population.push_back(individual);
    }
}

void ArrangeLayout::run()
{
    // With exactly one part the grid is not rebuilt here, so the caller must have called reset()
    // after adding it.
    if (m_grid.partCount() != 1)
        reset();
    createPopulation();
    for (Individual *&individual : m_population) {
        // decode() reads the old individual and hands over a new one, so the old one may be
        // deleted only afterwards. The reference in the loop writes the new pointer back into the
        // population.
        Individual *decoded = m_grid.decode(*individual).release();
        delete individual;
        individual = decoded;
    }
    evaluate();
}

void ArrangeLayout::evaluate()
{
    m_totalScore = 0;
    const std::size_t scored = std::min<std::size_t>(m_population.size(), std::size_t(m_populationSize));
    for (std::size_t i = 0; i < scored; ++i) {
        const double score = m_grid.evaluate(*m_population[i]);
        m_population[i]->setScore(score);
        m_totalScore += score;
    }
    std::stable_sort(m_population.begin(), m_population.end(),
                     [](const Individual *a, const Individual *b) { return a->score() < b->score(); });
    if (m_population.size() > std::size_t(m_populationSize)) {
        const auto keepFrom = m_population.end() - m_populationSize;
        // The vector holds raw pointers, so the dropped individuals are deleted before their
        // entries are erased.
        for (auto it = m_population.begin(); it != keepFrom; ++it)
            delete *it;
        m_population.erase(m_population.begin(), keepFrom);
    }
    m_cumulativeScores.clear();
    double sum = 0;
    for (const Individual *i : m_population)
        m_cumulativeScores.push_back(sum += i->score());
}

void ArrangeLayout::placeOnEnlargedPlatform(int n)
{
    // The new placement becomes best() by being last. evaluate() does not run here, so the total
    // and the running sums still describe the population before it.
    if (const Individual *current = best())
        m_population.push_back(m_grid.decodeEnlarged(n, *current).release());
}
