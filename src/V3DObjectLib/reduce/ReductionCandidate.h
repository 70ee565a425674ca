#pragma once

#include "ParallelLoop.h"

#include <algorithm>
#include <cstddef>
#include <vector>

class StlVertex;

// A vertex that the triangle reduction may remove, with the class that decides how its
// hole is refilled and the error its removal makes.
struct ReductionCandidate
{
    enum Class { Interior = 0, Crease = 1, Border = 2 };

    StlVertex *vertex = nullptr;
    int vertexClass = Interior;
    // A squared distance; -1 when it cannot be computed.
    double cost = -1;
};

// A candidate's costing reads its whole fan, the work of this many light items.
constexpr std::size_t CandidateCostWeight = 64;
// Asking whether a candidate changed reads its vertex.
constexpr std::size_t ChangedCheckWeight = 8;

// Each candidate takes `recost`'s cost, on the cores, and those for which it returns false
// leave `items`; the others keep their order. `recost` may touch only its candidate and
// the candidate's own vertex.
template <typename Recost>
void costKeepingOrder(std::vector<ReductionCandidate> &items, std::vector<unsigned char> &kept, Recost recost)
{
    kept.assign(items.size(), 0);
    Parallel::forEach(
        items.size(), [&](std::size_t i) { kept[i] = recost(items[i]) ? 1 : 0; }, CandidateCostWeight);
    std::size_t w = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (kept[i])
            items[w++] = items[i];
    items.resize(w);
}

// The candidates by increasing cost, removal always at the front. The candidates sit by
// value in one vector that a front index walks along (a reduction of a million vertices
// makes no heap record per candidate); the part already taken is given back on each sort.
class CandidateQueue
{
public:
    bool empty() const { return m_front == m_items.size(); }
    std::size_t size() const { return m_items.size() - m_front; }
    void reserve(std::size_t n) { m_items.reserve(n); }
    void push(const ReductionCandidate &c) { m_items.push_back(c); }
    ReductionCandidate takeFront() { return m_items[m_front++]; }
    const ReductionCandidate &front() const { return m_items[m_front]; }
    // The waiting candidates, front first.
    ReductionCandidate *begin() { return m_items.data() + m_front; }
    ReductionCandidate *end() { return m_items.data() + m_items.size(); }
    void clear()
    {
        m_items.clear();
        m_front = 0;
    }

    // Ties keep no particular order.
    void sort()
    {
        compact();
        std::sort(m_items.begin(), m_items.end(), byCost);
    }

    // The candidates `changed` (asked on the cores) selects take `recost`'s cost (one returning false leaves the
    // queue; see costKeepingOrder); the others keep their order, which an earlier sort gave them (they are sorted
    // again only when it did not), and the changed ones are sorted on their own and merged
    // in from the back: a batch touches few of them, and the merge needs no buffer beyond
    // the changed ones.
    template <typename Changed, typename Recost>
    void recostAndSort(Changed changed, Recost recost)
    {
        compact();
        m_changed.clear();
        // Asking each candidate's vertex is a cache miss apiece: on the cores.
        m_costed.resize(m_items.size());
        Parallel::forEach(m_items.size(), [&](std::size_t i) { m_costed[i] = changed(m_items[i]) ? 1 : 0; },
                          ChangedCheckWeight);
        auto kept = m_items.begin();
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (!m_costed[i])
                *kept++ = m_items[i];
            else
                m_changed.push_back(m_items[i]);
        }
        m_items.erase(kept, m_items.end());
        costKeepingOrder(m_changed, m_costed, recost);
        if (!std::is_sorted(m_items.begin(), m_items.end(), byCost))
            std::sort(m_items.begin(), m_items.end(), byCost);
        std::sort(m_changed.begin(), m_changed.end(), byCost);
        std::size_t i = m_items.size();
        std::size_t j = m_changed.size();
        m_items.resize(i + j);
        for (std::size_t w = i + j; j > 0;) {
            if (i > 0 && byCost(m_changed[j - 1], m_items[i - 1]))
                m_items[--w] = m_items[--i];
            else
                m_items[--w] = m_changed[--j];
        }
    }

private:
    static bool byCost(const ReductionCandidate &a, const ReductionCandidate &b) { return a.cost < b.cost; }
    void compact()
    {
        m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(m_front));
        m_front = 0;
    }

    std::vector<ReductionCandidate> m_items;
    std::vector<ReductionCandidate> m_changed;
    std::vector<unsigned char> m_costed;
    std::size_t m_front = 0;
};
