#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where a triangle of the shell being cast crosses a ray, and whether it leaves the solid
// there (its normal has a positive component along the ray).
struct RayHit
{
    double position = 0;
    bool exiting = false;
};

// One inside interval of the shell being cast, before it is committed to its ray. A gap
// repair that finds material after it marks the gap instead of inserting an interval.
struct PendingInterval
{
    double start = 0;
    double end = 0;
    bool gapFilledAfter = false;
};

// Turns the hits of one ray, sorted by position, into inside intervals appended to out.
// Hits within 1e-6 of the last kept one are dropped (the earlier stays); a scan runs from
// a start hit over the following hits up to the first entering hit after an exiting one,
// so that nested entries widen one interval. A final unmatched entering hit gives an
// interval from the hit before it. Intervals of 0.001 or less are dropped. hits is left
// without the dropped hits.
void pairHits(std::vector<RayHit> &hits, std::vector<PendingInterval> &out);

// The pending intervals of every ray the current shell crosses, rays by ascending grid-wide
// number, each ray's intervals in order.
class PendingIntervals
{
public:
    struct Ray
    {
        std::uint32_t ray = 0;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    // Room for this many rays and intervals, on huge pages.
    void reserve(std::size_t count);
    // The next ray's intervals; rays must come in ascending order.
    void addRay(std::uint32_t ray, const std::vector<PendingInterval> &intervals);
    // The rays of `later`, all numbered above this one's, after this one's.
    void append(const PendingIntervals &later);
    const std::vector<Ray> &rays() const { return m_rays; }
    std::size_t intervalCount() const { return m_intervals.size(); }
    PendingInterval *intervalsOf(const Ray &ray) { return m_intervals.data() + ray.first; }
    const PendingInterval *intervalsOf(const Ray &ray) const { return m_intervals.data() + ray.first; }
    // Whether t lies strictly inside a pending interval of the ray, or strictly inside a gap
    // marked filled; false for a ray without pending intervals.
    bool holds(std::uint32_t ray, double t) const;

private:
    std::vector<Ray> m_rays;
    std::vector<PendingInterval> m_intervals;
};
