/*
 * Picks vertex removals that can run side by side and sorts them into waves. A candidate's fan is
 * read into a ring, either ahead of time into a slot kept by vertex number or on the spot when it
 * is added. Adding stamps a wave number on the vertex and its ring, and later additions read those
 * stamps to find their own wave. The caller then asks for the order by wave, runs it and clears
 * the schedule, which wipes the stamps for the next round.
 */
#include "RemovalSchedule.h"

#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>

namespace {

// The ring of v's live fan when the fan is one closed disc: n triangles whose far sides
// run once round n distinct vertices, each side an edge of two triangles. False for any
// other fan, and for one of more than `room` triangles.
bool readDiscRing(const StlVertex &v, StlVertex **ring, int room, int &n)
{
    StlVertex *to[RemovalSchedule::LargestRing];
    n = 0;
    for (std::uint32_t i = 0; i < v.triangleCount(); ++i) {
        const StlTriangle *t = v.triangleAt(i);
        if (t->isDeleted())
            continue;
        int slot = 0;
        while (slot < 3 && t->vertex(slot) != &v)
            ++slot;
        const StlEdge *far = t->edgeOpposite(&v);
        if (n == room || slot == 3 || !far || far->triangleCount() != 2)
            return false;
        // The two corners after v, in the triangle's own order, give a directed side. A neighbour
        // wound the other way therefore repeats a start vertex and fails the test below.
        ring[n] = t->vertex((slot + 1) % 3);
        to[n] = t->vertex((slot + 2) % 3);
        if (ring[n] == &v || to[n] == &v || std::find(ring, ring + n, ring[n]) != ring + n)
            return false;
        ++n;
    }
    if (n < 3)
        return false;
    // Following the sides from the first must come back to it after all n.
    const StlVertex *at = to[0];
    for (int steps = 1; at != ring[0]; ++steps) {
        const auto next = std::find(ring, ring + n, at);
        if (next == ring + n || steps == n)
            return false;
        at = to[next - ring];
    }
    return true;
}

} // namespace

// Wave 0 means unclaimed, which is why waves are numbered from 1 and clear() writes 0 back.
bool RemovalSchedule::isClaimed(const StlVertex &v) { return v.removalWave() != 0; }

void RemovalSchedule::keepRings(std::size_t numbers)
{
    // The ring slots are left uninitialised; a slot may be read only as far as its size says, and
    // NotRead must be tested first.
    m_keptSizes.assign(numbers, NotRead);
    m_keptRings.reset(new StlVertex *[numbers * std::size_t(KeptRingRoom)]);
}

void RemovalSchedule::readRing(const ReductionCandidate &c, bool wanted)
{
    if (m_keptSizes.empty())
        return;
    std::uint8_t &size = m_keptSizes[c.number];
    StlVertex *ring[LargestRing];
    int n = 0;
    if (!wanted) {
        size = NotRead;
    } else if (!readDiscRing(*c.vertex, ring, LargestRing, n)) {
        // Unlike NotRead, 0 is an answer: add() refuses the candidate without reading the fan
        // again.
        size = 0;
    } else if (n > KeptRingRoom) {
        // A ring of 7 to 16 vertices is valid but does not fit its slot, so add() reads it afresh.
        size = NotRead;
    } else {
        std::copy(ring, ring + n, m_keptRings.get() + std::size_t(c.number) * KeptRingRoom);
        size = static_cast<std::uint8_t>(n);
    }
}

void RemovalSchedule::prefetchKeptRing(const ReductionCandidate &c) const
{
    if (m_keptSizes.empty())
        return;
    __builtin_prefetch(&m_keptSizes[c.number]);
    __builtin_prefetch(m_keptRings.get() + std::size_t(c.number) * KeptRingRoom);
}

void RemovalSchedule::prefetchRing(const ReductionCandidate &c) const
{
    // NotRead is 255, so taking it for a size would run far past the slot.
    if (m_keptSizes.empty() || m_keptSizes[c.number] == NotRead)
        return;
    StlVertex *const *ring = m_keptRings.get() + std::size_t(c.number) * KeptRingRoom;
    std::for_each(ring, ring + m_keptSizes[c.number], [](const StlVertex *v) { __builtin_prefetch(v); });
}

bool RemovalSchedule::add(const ReductionCandidate &c)
{
    StlVertex *read[LargestRing];
    StlVertex *const *ring = read;
    int n = 0;
    if (!m_keptSizes.empty() && m_keptSizes[c.number] != NotRead) {
        ring = m_keptRings.get() + std::size_t(c.number) * KeptRingRoom;
        n = m_keptSizes[c.number];
    } else if (!readDiscRing(*c.vertex, read, LargestRing, n)) {
        return false;
    }
    if (n == 0)
        return false;
    int wave = c.vertex->removalWave();
    for (int k = 0; k < n; ++k)
        wave = std::max(wave, ring[k]->removalWave());
    // Tested before anything is stamped or stored, so a refusal leaves no trace; it also keeps the
    // wave within a byte.
    if (wave >= MostWaves)
        return false;
    // With stamps 0, 2 and 1 in the neighbourhood the removal gets wave 3, and all its vertices
    // are raised to 3.
    ++wave;
    c.vertex->setRemovalWave(wave);
    for (int k = 0; k < n; ++k)
        ring[k]->setRemovalWave(wave);
    m_candidates.push_back(c);
    m_waves.push_back(static_cast<std::uint8_t>(wave));
    m_rings.insert(m_rings.end(), ring, ring + n);
    m_ringStarts.push_back(static_cast<std::uint32_t>(m_rings.size()));
    m_lastWave = std::max(m_lastWave, wave);
    return true;
}

bool RemovalSchedule::ringFlagged(std::size_t i) const
{
    return std::all_of(m_rings.begin() + m_ringStarts[i], m_rings.begin() + m_ringStarts[i + 1],
                       [](const StlVertex *v) { return v->flags() != 0; });
}

void RemovalSchedule::byWave(std::vector<std::uint32_t> &order, std::vector<std::size_t> &starts) const
{
    // Waves are numbered from 1: entry w counts wave w, then, summed up, ends it.
    starts.assign(std::size_t(m_lastWave) + 1, 0);
    for (std::uint8_t w : m_waves)
        ++starts[w];
    for (std::size_t w = 1; w < starts.size(); ++w)
        starts[w] += starts[w - 1];
    // Write positions, one per wave, copied so that starts stays intact. Waves 1, 2, 1 give starts
    // 0, 2, 3, positions 0, 2 and order 0, 2, 1.
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    order.resize(m_candidates.size());
    for (std::size_t i = 0; i < m_waves.size(); ++i)
        order[next[std::size_t(m_waves[i]) - 1]++] = static_cast<std::uint32_t>(i);
    // A wave's removals touch disjoint records, so they may run in any order: by vertex
    // number, each block of a wave works on records near one another in memory.
    const auto byNumber = [this](std::uint32_t a, std::uint32_t b) {
        return m_candidates[a].number < m_candidates[b].number;
    };
    for (std::size_t w = 0; w + 1 < starts.size(); ++w)
        std::sort(order.begin() + std::ptrdiff_t(starts[w]), order.begin() + std::ptrdiff_t(starts[w + 1]), byNumber);
}

std::deque<VertexRemovalWork> &RemovalSchedule::works(std::size_t n)
{
    // The list only grows, so it may hold more than n, and works(0) returns all those made so far.
    // Growing a deque at its end leaves references to earlier works valid.
    while (m_works.size() < n) {
        m_works.emplace_back();
        m_works.back().deferred = true;
    }
    return m_works;
}

void RemovalSchedule::clear()
{
    // The stamps live in the vertices, so they are reset while the lists still name them and the
    // vertices still exist.
    for (const ReductionCandidate &c : m_candidates)
        c.vertex->setRemovalWave(0);
    for (StlVertex *v : m_rings)
        v->setRemovalWave(0);
    m_candidates.clear();
    m_waves.clear();
    // The leading 0 is the first ring's start; each add() appends only an end.
    m_ringStarts.assign(1, 0);
    m_rings.clear();
    m_lastWave = 0;
}
