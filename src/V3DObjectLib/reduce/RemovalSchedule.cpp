#include "RemovalSchedule.h"

#include "ParallelLoop.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>

namespace {

// Reading a fan's ring costs about this many light items.
constexpr std::size_t FanReadWeight = 64;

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

bool RemovalSchedule::isClaimed(const StlVertex &v) { return v.removalWave() != 0; }

void RemovalSchedule::readWindow(std::size_t first, const std::vector<StlVertex *> &vertices)
{
    const std::size_t n = vertices.size();
    m_windowFirst = first;
    m_windowVertices = n;
    m_windowSizes.assign(n, NotRead);
    m_windowRings.resize(n * std::size_t(LargestRing));
    Parallel::forEach(
        n,
        [&](std::size_t i) {
            const StlVertex &v = *vertices[i];
            if (v.flags() != 0 || isClaimed(v))
                return;
            int size = 0;
            const bool disc = readDiscRing(v, m_windowRings.data() + i * LargestRing, LargestRing, size);
            m_windowSizes[i] = disc ? static_cast<std::uint8_t>(size) : 0;
        },
        FanReadWeight);
}

void RemovalSchedule::startRound()
{
    m_windowFirst = 0;
    m_windowVertices = 0;
}

void RemovalSchedule::prefetchRing(std::size_t i) const
{
    if (i < m_windowFirst || i >= windowEnd())
        return;
    const std::size_t w = i - m_windowFirst;
    if (m_windowSizes[w] == NotRead)
        return;
    StlVertex *const *ring = m_windowRings.data() + w * LargestRing;
    std::for_each(ring, ring + m_windowSizes[w], [](const StlVertex *v) { __builtin_prefetch(v); });
}

bool RemovalSchedule::add(const ReductionCandidate &c, std::size_t i)
{
    StlVertex *read[LargestRing];
    StlVertex *const *ring = read;
    int n = 0;
    const std::size_t w = i - m_windowFirst;
    if (i >= m_windowFirst && i < windowEnd() && m_windowSizes[w] != NotRead) {
        ring = m_windowRings.data() + w * LargestRing;
        n = m_windowSizes[w];
    } else if (!readDiscRing(*c.vertex, read, LargestRing, n)) {
        return false;
    }
    if (n == 0)
        return false;
    int wave = c.vertex->removalWave();
    for (int k = 0; k < n; ++k)
        wave = std::max(wave, ring[k]->removalWave());
    if (wave >= MostWaves)
        return false;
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
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    order.resize(m_candidates.size());
    for (std::size_t i = 0; i < m_waves.size(); ++i)
        order[next[std::size_t(m_waves[i]) - 1]++] = static_cast<std::uint32_t>(i);
}

std::deque<VertexRemovalWork> &RemovalSchedule::works(std::size_t n)
{
    while (m_works.size() < n) {
        m_works.emplace_back();
        m_works.back().deferred = true;
    }
    return m_works;
}

void RemovalSchedule::clear()
{
    for (const ReductionCandidate &c : m_candidates)
        c.vertex->setRemovalWave(0);
    for (StlVertex *v : m_rings)
        v->setRemovalWave(0);
    m_candidates.clear();
    m_waves.clear();
    m_ringStarts.assign(1, 0);
    m_rings.clear();
    m_lastWave = 0;
}
