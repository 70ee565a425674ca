/*
 * Turns the sorted crossings of a ray into inside intervals and stores those of many rays
 * together. The store is flat: one array of intervals, and one of rays that each name their slice
 * by offset and count. Rays go in by ascending number, which lets holds find one by binary search.
 */
#include "RayHit.h"

#include "HugePages.h"

#include <algorithm>

namespace {

// Hits this close are one crossing (a ray through an edge or a vertex).
constexpr double SameHit = 1e-6;
// Intervals no longer than this are the two sides of a sheet, not material.
constexpr double ShortestInterval = 0.001;

void dropCloseHits(std::vector<RayHit> &hits)
{
    // hits must not be empty, or the resize would add one. Each hit is compared with the last kept
    // one, so of 0, 0.8e-6 and 1.6e-6 only the middle one goes.
    std::size_t kept = 1;
    for (std::size_t i = 1; i < hits.size(); ++i)
        if (hits[i].position - hits[kept - 1].position > SameHit)
            hits[kept++] = hits[i];
    hits.resize(kept);
}

void addIfLong(double start, double end, std::vector<PendingInterval> &out)
{
    if (end - start > ShortestInterval)
        out.push_back({start, end, false});
}

} // namespace

void pairHits(std::vector<RayHit> &hits, std::vector<PendingInterval> &out)
{
    if (hits.size() < 2)
        return;
    dropCloseHits(hits);
    const std::size_t last = hits.size() - 1;
    if (last == 0)
        return;
    std::size_t startHit = 0;
    std::size_t scanFrom = 1;
    // Entries at 0 and 1, exits at 3 and 4, an entry at 6 and an exit at 9 give [0, 4], then [6,
    // 9].
    for (;;) {
        double end = hits[scanFrom].position;
        std::size_t k = scanFrom + 1;
        // The first scanned hit always closes; the scan stops before an entry that follows
        // an exit, or after the last hit.
        while (k <= last && !(!hits[k].exiting && hits[k - 1].exiting)) {
            end = hits[k].position;
            ++k;
        }
        addIfLong(hits[startHit].position, end, out);
        if (k > last)
            return;
        if (k == last) {
            // No hit follows k to close it, so the one before becomes the start; scanning from k +
            // 1 would read past the end.
            startHit = k - 1;
            scanFrom = k;
        } else {
            startHit = k;
            scanFrom = k + 1;
        }
    }
}

void PendingIntervals::reserve(std::size_t count)
{
    // One count serves both arrays, since addRay stores no ray without an interval.
    Platform::reserveOnHugePages(m_rays, count);
    Platform::reserveOnHugePages(m_intervals, count);
}

void PendingIntervals::addRay(std::uint32_t ray, const std::vector<PendingInterval> &intervals)
{
    if (intervals.empty())
        return;
    m_rays.push_back({ray, std::uint32_t(m_intervals.size()), std::uint32_t(intervals.size())});
    m_intervals.insert(m_intervals.end(), intervals.begin(), intervals.end());
}

void PendingIntervals::append(const PendingIntervals &later)
{
    // Taken before the insert below: with 5 intervals already here, an offset of 2 in later
    // becomes 7.
    const auto shift = std::uint32_t(m_intervals.size());
    for (Ray ray : later.m_rays) {
        ray.first += shift;
        m_rays.push_back(ray);
    }
    m_intervals.insert(m_intervals.end(), later.m_intervals.begin(), later.m_intervals.end());
}

bool PendingIntervals::holds(std::uint32_t ray, double t) const
{
    const auto found = std::lower_bound(m_rays.begin(), m_rays.end(), ray,
                                        [](const Ray &r, std::uint32_t id) { return r.ray < id; });
    if (found == m_rays.end() || found->ray != ray)
        return false;
    const PendingInterval *intervals = intervalsOf(*found);
    for (std::uint32_t i = 0; i < found->count; ++i) {
        if (intervals[i].start < t && t < intervals[i].end)
            return true;
        if (intervals[i].gapFilledAfter && i + 1 < found->count && intervals[i].end < t
            && t < intervals[i + 1].start)
            return true;
    }
    return false;
}
