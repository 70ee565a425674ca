#pragma once

#include "ParallelLoop.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class StlVertex;

// A vertex that the triangle reduction may remove, with the class that decides how its
// hole is refilled and the error its removal makes.
struct ReductionCandidate
{
    enum Class { Interior = 0, Crease = 1, Border = 2 };

    StlVertex *vertex = nullptr;
    int vertexClass = Interior;
    // The vertex's place in the object's vertex list: re-costing walks the candidates in
    // that order, which is close to the order of their records in memory.
    std::uint32_t number = 0;
    // A squared distance; -1 when it cannot be computed.
    double cost = -1;
};

// A candidate's costing reads its whole fan, the work of this many light items.
constexpr std::size_t CandidateCostWeight = 64;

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

    // The candidates `changed` selects take `recost`'s cost (one returning false leaves the
    // queue); the others keep their order, which an earlier sort gave them (they are sorted
    // again only when it did not), and the changed ones are sorted on their own and merged
    // in from the back: a batch touches few of them, and the merge needs no buffer beyond
    // the changed ones. Every candidate's number is below `numbers`, no two alike.
    template <typename Changed, typename Recost>
    void recostAndSort(std::size_t numbers, Changed changed, Recost recost)
    {
        compact();
        recostByNumber(numbers, changed, recost);
        m_changed.clear();
        auto kept = m_items.begin();
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_costed[i] == Unchanged)
                *kept++ = m_items[i];
            else if (m_costed[i] == KeptCost)
                m_changed.push_back(m_items[i]);
        }
        m_items.erase(kept, m_items.end());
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
    enum CostState : unsigned char { Unchanged, KeptCost, DroppedCost };

    // The candidates are asked and costed on the cores in the order of their numbers, not
    // the queue's: neighbouring vertices share fan records, which the cache then keeps.
    // A number's candidate lies anywhere in the queue, which is in cost order: the
    // candidates some numbers ahead, and the vertices of the nearer ones, are asked for
    // before the costing reaches them. The prefetches stay in the loop's body: the compiler
    // takes a function that only prefetches for one without effect and drops its calls.
    template <typename Changed, typename Recost>
    void recostByNumber(std::size_t numbers, Changed changed, Recost recost)
    {
        constexpr std::uint32_t NotQueued = UINT32_MAX;
        constexpr std::size_t CandidateAhead = 16;
        constexpr std::size_t VertexAhead = 8;
        m_placeOfNumber.assign(numbers, NotQueued);
        for (std::size_t i = 0; i < m_items.size(); ++i)
            m_placeOfNumber[m_items[i].number] = static_cast<std::uint32_t>(i);
        m_costed.assign(m_items.size(), Unchanged);
        Parallel::forEach(
            numbers,
            [&](std::size_t n) {
                if (n + CandidateAhead < numbers)
                    if (const std::uint32_t ahead = m_placeOfNumber[n + CandidateAhead]; ahead != NotQueued)
                        __builtin_prefetch(&m_items[ahead]);
                if (n + VertexAhead < numbers)
                    if (const std::uint32_t ahead = m_placeOfNumber[n + VertexAhead]; ahead != NotQueued)
                        __builtin_prefetch(m_items[ahead].vertex);
                const std::uint32_t i = m_placeOfNumber[n];
                if (i == NotQueued || !changed(m_items[i]))
                    return;
                m_costed[i] = recost(m_items[i]) ? KeptCost : DroppedCost;
            },
            CandidateCostWeight);
    }

    static bool byCost(const ReductionCandidate &a, const ReductionCandidate &b) { return a.cost < b.cost; }
    void compact()
    {
        m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(m_front));
        m_front = 0;
    }

    std::vector<ReductionCandidate> m_items;
    std::vector<ReductionCandidate> m_changed;
    std::vector<unsigned char> m_costed;
    std::vector<std::uint32_t> m_placeOfNumber;
    std::size_t m_front = 0;
};
