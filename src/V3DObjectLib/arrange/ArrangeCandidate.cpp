/*
 * Draws a candidate's random starting genes and later frees their memory.
 */
#include "ArrangeCandidate.h"

#include "Random15.h"

ArrangeCandidate::ArrangeCandidate(int n)
{
    m_genes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (double &gene : m_genes)
        gene = static_cast<double>(Platform::random15()) / Platform::Random15Max;
}

void ArrangeCandidate::release()
{
    // Unlike clear(), the swap also gives up the capacity.
    std::vector<double>().swap(m_genes);
    m_score = 0;
}
