// Band index: count, scan, fill. Each segment is listed in every band from the one
// holding its lower end to the one holding its upper end; the bands' ranges come from
// a prefix sum over the counts, so the items sit in one array.

#include "OutlineBandIndex.h"

#include "GeometryTests2d.h"

#include <algorithm>
#include <cmath>

namespace SupportGen {

namespace {

// Also keeps the band count above zero, so the height division and the clamp to the last band work
// for an index without points.
constexpr std::uint32_t FewestBands = 10;
// Inside test: a point this close to a segment's y range still meets it.
constexpr double RangeSlack = 0.00001;
// Used two ways in contains: a segment whose ends differ by less than this in y counts as
// horizontal, and a crossing this close in x counts as the point lying on the boundary.
constexpr double Level = 1e-6;
// A fraction of the segment's length, not a distance.
constexpr double EndParameter = 0.00001;

} // namespace

std::uint32_t OutlineBandIndex::bandCountFor(std::size_t totalPoints)
{
    // Stays 25 from 100,001 to 300,000 points, the range no branch below takes. So 100,000 points
    // give 10,000 bands, but 100,001 give 4,000.
    std::size_t divisor = 25;
    if (totalPoints >= 800001)
        divisor = 100;
    else if (totalPoints >= 300001)
        divisor = 50;
    else if (totalPoints < 100001)
        divisor = 10;
    const std::size_t count = totalPoints / divisor;
    return count > FewestBands ? static_cast<std::uint32_t>(count) : FewestBands;
}

OutlineBandIndex::OutlineBandIndex(std::vector<std::vector<Point2D>> &&loops, double lowY, double highY)
    : m_lowY(lowY)
{
    std::size_t total = 0;
    for (const auto &loop : loops)
        total += loop.size();
    m_points.reserve(total);
    m_next.reserve(total);
    m_loopStart.reserve(loops.size() + 1);
    for (auto &loop : loops) {
        // Without this skip, the closing link below would be added without a point, and m_next
        // would no longer line up with m_points.
        if (loop.empty())
            continue;
        const auto first = static_cast<std::uint32_t>(m_points.size());
        m_loopStart.push_back(first);
        m_points.insert(m_points.end(), loop.begin(), loop.end());
        for (std::uint32_t k = 1; k < loop.size(); ++k)
            m_next.push_back(first + k);
        m_next.push_back(first);
        // Swapping with an empty vector releases the loop's memory at once, so the input and the
        // flat copy are not both held in full.
        std::vector<Point2D>().swap(loop);
    }
    m_loopStart.push_back(static_cast<std::uint32_t>(m_points.size()));
    m_bandCount = bandCountFor(m_points.size());
    m_bandHeight = (highY - lowY) / m_bandCount;
    indexBands();
}

std::uint32_t OutlineBandIndex::bandOf(double y) const
{
    const double k = std::trunc((y - m_lowY) / m_bandHeight);
    // Written as a negation so that NaN, as from 0 / 0 when the box has no height, lands in band
    // 0. Clamping comes before the cast because converting an out-of-range double to an integer is
    // undefined.
    if (!(k > 0))
        return 0;
    return k >= m_bandCount ? m_bandCount - 1 : static_cast<std::uint32_t>(k);
}

void OutlineBandIndex::indexBands()
{
    std::vector<std::uint32_t> counts(m_bandCount + 1, 0);
    const auto eachSegment = [&](auto visit) {
        for (std::uint32_t i = 0; i < m_points.size(); ++i) {
            const double ya = m_points[i].y;
            const double yb = m_points[m_next[i]].y;
            const std::uint32_t lo = bandOf(std::min(ya, yb));
            const std::uint32_t hi = bandOf(std::max(ya, yb));
            for (std::uint32_t k = lo; k <= hi; ++k)
                visit(k, i);
        }
    };
    // Counts go one slot up, so the running sum turns them into starts: bands with 2, 0 and 3
    // segments give 0, 2, 0, 3 and then 0, 2, 2, 5.
    eachSegment([&](std::uint32_t k, std::uint32_t) { ++counts[k + 1]; });
    for (std::uint32_t k = 1; k <= m_bandCount; ++k)
        counts[k] += counts[k - 1];
    // Copied before the fill, which advances each entry of counts to the end of its band.
    m_bandStart = counts;
    m_items.resize(counts[m_bandCount]);
    eachSegment([&](std::uint32_t k, std::uint32_t i) { m_items[counts[k]++] = i; });
}

bool OutlineBandIndex::contains(const Point2D &p) const
{
    const std::uint32_t band = bandOf(p.y);
    bool inside = false;
    for (std::uint32_t item = m_bandStart[band]; item < m_bandStart[band + 1]; ++item) {
        const std::uint32_t i = m_items[item];
        const Point2D &a = m_points[i];
        const Point2D &b = m_points[m_next[i]];
        if (!(p.y >= std::min(a.y, b.y) - RangeSlack && p.y <= std::max(a.y, b.y) + RangeSlack))
            continue;
        if (std::fabs(a.y - b.y) < Level) {
            if (std::min(a.x, b.x) < p.x && p.x < std::max(a.x, b.x))
                return true;
            continue;
        }
        const double t = (p.y - a.y) / (b.y - a.y);
        if (t < EndParameter)
            continue; // the start is counted with the segment before
        const double x = a.x + t * (b.x - a.x);
        // The crossing at b is settled here for both segments that share it. With a.y = 0 and b.y
        // = 1, c = 2 gives a product of -1 and counts once, while c = 0 gives 1 and is skipped as
        // a peak.
        if (t > 1 - EndParameter) {
            // The boundary turns back at b: no crossing there.
            const double c = m_points[m_next[m_next[i]]].y;
            if ((a.y - b.y) * (c - b.y) > 0)
                continue;
            if (x > p.x)
                inside = !inside;
            continue;
        }
        if (std::fabs(x - p.x) < Level)
            return true;
        if (x > p.x)
            inside = !inside;
    }
    return inside;
}

// The hit returned is the first in band order, which need not be the one nearest to a. A segment
// listed in several bands may be tested again, which only repeats a miss.
bool OutlineBandIndex::segmentHit(const Point3d &a, const Point3d &b, Point3d &out) const
{
    std::uint32_t band = bandOf(std::min(a.y, b.y));
    const std::uint32_t top = bandOf(std::max(a.y, b.y));
    for (;; ++band) {
        for (std::uint32_t item = m_bandStart[band]; item < m_bandStart[band + 1]; ++item) {
            const std::uint32_t i = m_items[item];
            const Point2D &c = m_points[i];
            const Point2D &d = m_points[m_next[i]];
            if (intersectSegmentsXY(a, b, Point3d(c.x, c.y, 0), Point3d(d.x, d.y, 0), out))
                return true;
        }
        if (band >= top)
            return false;
    }
}

std::size_t OutlineBandIndex::memoryBytes() const
{
    return m_points.capacity() * sizeof(Point2D)
           + (m_next.capacity() + m_loopStart.capacity() + m_bandStart.capacity() + m_items.capacity())
                 * sizeof(std::uint32_t);
}

} // namespace SupportGen
