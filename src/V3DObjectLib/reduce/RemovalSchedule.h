#pragma once

#include "ReductionCandidate.h"
#include "VertexRemovalWork.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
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

    // Rings are read where the candidates are costed, on the cores in vertex order, and
    // kept by vertex number (below `numbers`) until the candidate is scheduled: a fan
    // changes only with a removal in its neighbourhood, whose refill flags the vertex, and
    // a flagged candidate is costed, and its ring read, again before it is scheduled.
    void keepRings(std::size_t numbers);
    // Reads and keeps c's ring (safe side by side for different numbers), or forgets the
    // kept one when `wanted` is false (c cannot be removed at its cost).
    void readRing(const ReductionCandidate &c, bool wanted);
    // Asks for c's kept ring, and for the kept ring's vertices.
    void prefetchKeptRing(const ReductionCandidate &c) const;
    void prefetchRing(const ReductionCandidate &c) const;

    // Schedules the removal of c (its ring read on the spot when none is kept) and claims
    // its neighbourhood; false, with nothing changed, when it cannot be scheduled.
    bool add(const ReductionCandidate &c);

    const ReductionCandidate &candidate(std::size_t i) const { return m_candidates[i]; }
    // Whether every ring vertex of removal i is flagged, as its refill flags them.
    bool ringFlagged(std::size_t i) const;
    // The removals wave by wave, by vertex number within a wave: the k-th wave holds
    // order[starts[k]] up to order[starts[k + 1]].
    void byWave(std::vector<std::uint32_t> &order, std::vector<std::size_t> &starts) const;
    // Work lists for the removals of one wave on the cores, at least n, deferred.
    std::deque<VertexRemovalWork> &works(std::size_t n);
    // Gives back the claims and forgets the removals; the kept rings and the works stay.
    void clear();

private:
    // A kept ring's size: at most KeptRingRoom vertices, 0 for no closed disc, or NotRead
    // (never read, not wanted, or too large to keep).
    static constexpr int KeptRingRoom = 6;
    static constexpr std::uint8_t NotRead = 255;

    std::vector<ReductionCandidate> m_candidates;
    std::vector<std::uint8_t> m_waves;
    // Removal i's ring: m_rings[m_ringStarts[i]] up to m_ringStarts[i + 1].
    std::vector<std::uint32_t> m_ringStarts{0};
    std::vector<StlVertex *> m_rings;
    int m_lastWave = 0;

    std::vector<std::uint8_t> m_keptSizes;
    std::unique_ptr<StlVertex *[]> m_keptRings;

    std::deque<VertexRemovalWork> m_works;
};
