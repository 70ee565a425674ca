#pragma once

#include "ReductionCandidate.h"
#include "VertexRemovalWork.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class StlVertex;

// The removals of a bound-mode round, found in queue order before any of them runs, and
// the waves in which they run side by side.
//
// Within a round a candidate is removed unless an earlier removal's refill flagged it,
// and a refill flags the whole ring of the fan it replaces. A removal changes only its
// fan, the triangle lists, flags and edges of its ring, and the triangles it makes
// between ring vertices, and it reads only those and the fans of its ring vertices
// (their normals). So the round's removals are those the queue order gives when each
// scheduled fan's ring is claimed at once, the fans as they were when the round began;
// and two removals whose neighbourhoods (vertex and ring) share no vertex give the same
// mesh in either order. A removal's wave is one past the latest wave of an earlier
// removal sharing a vertex of its neighbourhood: running the waves in order, each wave's
// removals in any order, gives the mesh the removals one by one in queue order give.
//
// Only fans that are one closed disc of at most LargestRing triangles are scheduled;
// others, and removals past MostWaves waves, are left to the caller, who runs the
// schedule first and then that removal alone.
class RemovalSchedule
{
public:
    static constexpr int LargestRing = 16;
    static constexpr int MostWaves = 255;

    bool empty() const { return m_candidates.empty(); }
    std::size_t size() const { return m_candidates.size(); }
    // A scheduled removal's neighbourhood holds v: a candidate there is flagged by then.
    static bool isClaimed(const StlVertex &v);

    // The rings are read on the cores a window of candidates at a time, in the order the
    // round reaches them: windowEnd() tells where the next window starts, and readWindow
    // reads the rings of candidates first, first + 1, ... (their vertices in order),
    // leaving out those already flagged or claimed, which the round puts back.
    std::size_t windowEnd() const { return m_windowFirst + m_windowVertices; }
    void readWindow(std::size_t first, const std::vector<StlVertex *> &vertices);
    // Forgets the window: the next round numbers its candidates from 0 again.
    void startRound();
    // Asks for the ring vertices of the i-th candidate reached, if its window is read.
    void prefetchRing(std::size_t i) const;

    // Schedules the removal of c, the i-th candidate reached (its ring read on the spot
    // when its window did not read it), and claims its neighbourhood; false, with nothing
    // changed, when it cannot be scheduled.
    bool add(const ReductionCandidate &c, std::size_t i);

    const ReductionCandidate &candidate(std::size_t i) const { return m_candidates[i]; }
    // Whether every ring vertex of removal i is flagged, as its refill flags them.
    bool ringFlagged(std::size_t i) const;
    // The removals wave by wave, in queue order within a wave: the k-th wave holds
    // order[starts[k]] up to order[starts[k + 1]].
    void byWave(std::vector<std::uint32_t> &order, std::vector<std::size_t> &starts) const;
    // Work lists for the removals of one wave on the cores, at least n, deferred.
    std::deque<VertexRemovalWork> &works(std::size_t n);
    // Gives back the claims and forgets the removals; the window and the works stay.
    void clear();

private:
    // What a window holds for a candidate: its ring, no ring (no closed disc), or nothing
    // read (flagged or claimed when the window was read).
    static constexpr std::uint8_t NotRead = 255;

    std::vector<ReductionCandidate> m_candidates;
    std::vector<std::uint8_t> m_waves;
    // Removal i's ring: m_rings[m_ringStarts[i]] up to m_ringStarts[i + 1].
    std::vector<std::uint32_t> m_ringStarts{0};
    std::vector<StlVertex *> m_rings;
    int m_lastWave = 0;

    std::size_t m_windowFirst = 0;
    std::size_t m_windowVertices = 0;
    std::vector<std::uint8_t> m_windowSizes;
    std::vector<StlVertex *> m_windowRings;

    std::deque<VertexRemovalWork> m_works;
};
