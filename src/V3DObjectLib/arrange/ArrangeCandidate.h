#pragma once

#include <vector>

// One placement of the arrange search: two genes per part (the part's position as a
// fraction of the platform grid's columns, then rows), a score (0: the placement does not
// fit), the rate copied from the layout, and the offset in millimetres that centres the
// placement on the platform.
class ArrangeCandidate
{
public:
    // n genes, each a value of the process-wide 15-bit sequence divided by its maximum,
    // so in [0, 1]; score 0, rate 0.1, offset 0.
    explicit ArrangeCandidate(int n);

    double *genes() { return m_genes.data(); }
    const double *genes() const { return m_genes.data(); }
    int geneCount() const { return static_cast<int>(m_genes.size()); }
    double score() const { return m_score; }
    void setScore(double score) { m_score = score; }
    double rate() const { return m_rate; }
    void setRate(double rate) { m_rate = rate; }
    double offsetX() const { return m_offsetX; }
    double offsetY() const { return m_offsetY; }
    void setOffset(double x, double y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }
    // Frees the genes; the score becomes 0.
    void release();

private:
    std::vector<double> m_genes;
    double m_score = 0;
    double m_rate = 0.1;
    double m_offsetX = 0;
    double m_offsetY = 0;
};
