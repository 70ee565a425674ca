#include "ScanLine2D.h"

#include "Capsule2D.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Crossings closer than this to the last kept one are the same crossing.
constexpr double NearDuplicate = 0.00001;
// Beyond the capsule's radius plus its containment tolerance an interval cannot be
// touched; this margin keeps the search window safely wider.
constexpr double ReachMargin = 0.00001;
// Steps taken from the search hint before a binary search is cheaper.
constexpr int HintSteps = 2;

// Drops near duplicates from sorted values.
void dropNearDuplicates(std::vector<double> &values)
{
    std::size_t kept = 1;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] - values[kept - 1] >= NearDuplicate)
            values[kept++] = values[i];
    values.resize(kept);
}

// An odd count cannot pair: drop one value of the closest consecutive pair.
void dropOneOfClosestPair(std::vector<double> &values)
{
    std::size_t closest = 0;
    for (std::size_t i = 1; i + 1 < values.size(); ++i)
        if (values[i + 1] - values[i] < values[closest + 1] - values[closest])
            closest = i;
    const std::size_t dropped = closest == 0 ? 1 : closest;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(dropped));
}

// How a capsule changes one interval.
enum class Cut { None, Delete, Split };

// A column reads the capsule along y at a fixed x; a row along x at a fixed y.
struct ColumnAxis
{
    static bool contains(const Capsule2D &c, double fixed, double v) { return c.contains(fixed, v); }
    static double raisedStart(const Capsule2D &c, double fixed) { return c.topAt(fixed); }
    static double loweredEnd(const Capsule2D &c, double fixed) { return c.bottomAt(fixed); }
    static double startAcross(const Capsule2D &c) { return c.startX(); }
    static double startAlong(const Capsule2D &c) { return c.startY(); }
    static double endAcross(const Capsule2D &c) { return c.endX(); }
    static double endAlong(const Capsule2D &c) { return c.endY(); }
    static bool span(const Capsule2D &c, double fixed, double lo, double hi, double out[2])
    {
        return c.columnSpan(fixed, lo, hi, out);
    }
};

struct RowAxis
{
    static bool contains(const Capsule2D &c, double fixed, double v) { return c.contains(v, fixed); }
    static double raisedStart(const Capsule2D &c, double fixed) { return c.rightAt(fixed); }
    static double loweredEnd(const Capsule2D &c, double fixed) { return c.leftAt(fixed); }
    static double startAcross(const Capsule2D &c) { return c.startY(); }
    static double startAlong(const Capsule2D &c) { return c.startX(); }
    static double endAcross(const Capsule2D &c) { return c.endY(); }
    static double endAlong(const Capsule2D &c) { return c.endX(); }
    static bool span(const Capsule2D &c, double fixed, double lo, double hi, double out[2])
    {
        return c.rowSpan(fixed, lo, hi, out);
    }
};

// A capsule end close to the line that lies strictly inside the interval: the capsule's
// rounded end may reach into the interval's middle.
bool reachesInside(double across, double along, double fixed, double radius, const ScanInterval &iv)
{
    return std::fabs(across - fixed) < radius && iv.start() < along && along < iv.end();
}

// The capsule's reach along the line, [lo, hi]: a point outside it is not contained, so
// the exact test is spared for interval ends far away.
struct Reach
{
    double lo;
    double hi;
    bool holds(double v) const { return lo <= v && v <= hi; }
};

template <typename Axis>
Reach reachAlong(const Capsule2D &c)
{
    const double reach = c.radius() + ReachMargin;
    return {std::min(Axis::startAlong(c), Axis::endAlong(c)) - reach,
            std::max(Axis::startAlong(c), Axis::endAlong(c)) + reach};
}

template <typename Axis>
Cut cutInterval(const Capsule2D &c, double fixed, const Reach &reach, ScanInterval &iv, double span[2])
{
    const auto contains = [&](double v) { return reach.holds(v) && Axis::contains(c, fixed, v); };
    if (contains(iv.start())) {
        if (contains(iv.end()))
            return Cut::Delete;
        iv.setStart(Axis::raisedStart(c, fixed));
        return Cut::None;
    }
    if (contains(iv.end())) {
        iv.setEnd(Axis::loweredEnd(c, fixed));
        return Cut::None;
    }
    const double r = c.radius();
    bool reaches = reachesInside(Axis::startAcross(c), Axis::startAlong(c), fixed, r, iv);
    if (!reaches)
        reaches = reachesInside(Axis::endAcross(c), Axis::endAlong(c), fixed, r, iv);
    if (reaches && Axis::span(c, fixed, iv.start(), iv.end(), span))
        return Cut::Split;
    return Cut::None;
}

} // namespace

ScanLine2D::ScanLine2D(const ScanLine2D &other) : m_intervals(other.m_intervals)
{
    clearVisited();
}

ScanLine2D &ScanLine2D::operator=(const ScanLine2D &other)
{
    if (this != &other) {
        m_crossings.clear();
        m_intervals = other.m_intervals;
        m_searchHint = 0;
        clearVisited();
    }
    return *this;
}

ScanLine2D::ScanLine2D(ScanLine2D &&other) noexcept
    : m_crossings(std::move(other.m_crossings)), m_intervals(std::move(other.m_intervals)),
      m_searchHint(std::exchange(other.m_searchHint, 0))
{
    other.m_crossings.clear();
    other.m_intervals.clear();
}

ScanLine2D &ScanLine2D::operator=(ScanLine2D &&other) noexcept
{
    if (this != &other) {
        m_crossings = std::move(other.m_crossings);
        m_intervals = std::move(other.m_intervals);
        m_searchHint = std::exchange(other.m_searchHint, 0);
        other.m_crossings.clear();
        other.m_intervals.clear();
    }
    return *this;
}

void ScanLine2D::addCrossing(double value)
{
    // NaN crossings would break the sort.
    if (std::isfinite(value))
        m_crossings.push_back(value);
}

void ScanLine2D::pairCrossings()
{
    if (m_crossings.size() < 2)
        return;
    std::sort(m_crossings.begin(), m_crossings.end());
    dropNearDuplicates(m_crossings);
    if (m_crossings.size() > 1 && m_crossings.size() % 2 == 1)
        dropOneOfClosestPair(m_crossings);
    m_intervals.reserve(m_intervals.size() + m_crossings.size() / 2);
    for (std::size_t i = 0; i + 1 < m_crossings.size(); i += 2)
        m_intervals.emplace_back(m_crossings[i], m_crossings[i + 1]);
    // Release the storage: a grid's crossings are its largest passing memory.
    std::vector<double>().swap(m_crossings);
}

void ScanLine2D::addInterval(double lo, double hi)
{
    m_intervals.emplace_back(lo, hi);
}

void ScanLine2D::complement(double lo, double hi)
{
    double previousEnd = lo;
    for (ScanInterval &iv : m_intervals) {
        const double end = iv.end();
        iv = ScanInterval(previousEnd, iv.start());
        previousEnd = end;
    }
    m_intervals.emplace_back(previousEnd, hi);
}

void ScanLine2D::keepGaps()
{
    if (m_intervals.size() < 2) {
        clearIntervals();
        return;
    }
    for (std::size_t i = 0; i + 1 < m_intervals.size(); ++i)
        m_intervals[i] = ScanInterval(m_intervals[i].end(), m_intervals[i + 1].start());
    m_intervals.pop_back();
    m_searchHint = std::min(m_searchHint, m_intervals.size());
}

void ScanLine2D::clearIntervals()
{
    m_intervals.clear();
    m_searchHint = 0;
}

// The intervals are ordered, so the first one that ends at or after value splits them
// into those that end before it and the rest: a step or two from the hint finds it when
// the hint is close, a binary search otherwise.
inline ScanInterval *ScanLine2D::firstEndingFrom(double value)
{
    ScanInterval *const begin = m_intervals.data();
    ScanInterval *const p = begin + m_searchHint;
    // Mostly the hint itself: then nothing is written.
    if ((p == begin || p[-1].end() < value) && (p == begin + m_intervals.size() || !(p->end() < value)))
        return p;
    return searchFirstEnding(value);
}

ScanInterval *ScanLine2D::searchFirstEnding(double value)
{
    ScanInterval *const begin = m_intervals.data();
    ScanInterval *const end = begin + m_intervals.size();
    const auto endsBefore = [value](const ScanInterval *iv) { return iv->end() < value; };
    ScanInterval *p = begin + m_searchHint;
    for (int step = 0; step <= HintSteps; ++step) {
        if (p != begin && !endsBefore(p - 1))
            --p;
        else if (p != end && endsBefore(p))
            ++p;
        else
            break;
    }
    if ((p != begin && !endsBefore(p - 1)) || (p != end && endsBefore(p)))
        p = std::partition_point(begin, end, [value](const ScanInterval &iv) { return iv.end() < value; });
    m_searchHint = static_cast<std::size_t>(p - begin);
    return p;
}

// Rare next to the moved ends: kept out of the loop over the lines. Each gives the
// interval to look at next.
ScanInterval *ScanLine2D::deleteInterval(ScanInterval *iv)
{
    const auto i = iv - m_intervals.data();
    m_intervals.erase(m_intervals.begin() + i); // at or after the hint, which stays within the count
    return m_intervals.data() + i;
}

ScanInterval *ScanLine2D::splitInterval(ScanInterval *iv, const double span[2])
{
    const auto i = iv - m_intervals.data();
    const ScanInterval upper(span[1], iv->end());
    iv->setEnd(span[0]);
    m_intervals.insert(m_intervals.begin() + i + 1, upper);
    return m_intervals.data() + i + 2; // the new upper part is not looked at again
}

// The cut on lines[first … last], line i at origin + i × cell: one loop nest for all the
// lines a capsule reaches (a single line is first = last = 0 with cell 0). The capsule's
// reach along the lines is the same on each of them; intervals ending before it are
// skipped.
template <typename Axis>
void ScanLine2D::subtractCapsuleOnLines(const Capsule2D &capsule, ScanLine2D *lines, std::size_t first,
                                        std::size_t last, double origin, double cell)
{
    const Reach reach = reachAlong<Axis>(capsule);
    for (std::size_t line = first; line <= last; ++line) {
        ScanLine2D &l = lines[line];
        ScanInterval *iv = l.firstEndingFrom(reach.lo);
        // Read again only where the list changes, not on every step.
        ScanInterval *end = l.m_intervals.data() + l.m_intervals.size();
        while (iv != end && iv->start() <= reach.hi) {
            const double fixed = origin + static_cast<double>(static_cast<long>(line)) * cell;
            double span[2];
            switch (cutInterval<Axis>(capsule, fixed, reach, *iv, span)) {
            case Cut::Delete:
                iv = l.deleteInterval(iv);
                end = l.m_intervals.data() + l.m_intervals.size();
                break;
            case Cut::Split:
                iv = l.splitInterval(iv, span);
                end = l.m_intervals.data() + l.m_intervals.size();
                break;
            case Cut::None:
                ++iv;
                break;
            }
        }
    }
}

void ScanLine2D::subtractCapsuleColumn(const Capsule2D &capsule, double x)
{
    subtractCapsuleOnLines<ColumnAxis>(capsule, this, 0, 0, x, 0);
}

void ScanLine2D::subtractCapsuleRow(const Capsule2D &capsule, double y)
{
    subtractCapsuleOnLines<RowAxis>(capsule, this, 0, 0, y, 0);
}

void ScanLine2D::subtractCapsuleColumns(const Capsule2D &capsule, std::vector<ScanLine2D> &columns, std::size_t first,
                                        std::size_t last, double origin, double cell)
{
    subtractCapsuleOnLines<ColumnAxis>(capsule, columns.data(), first, last, origin, cell);
}

void ScanLine2D::subtractCapsuleRows(const Capsule2D &capsule, std::vector<ScanLine2D> &rows, std::size_t first,
                                     std::size_t last, double origin, double cell)
{
    subtractCapsuleOnLines<RowAxis>(capsule, rows.data(), first, last, origin, cell);
}

ScanInterval *ScanLine2D::intervalAt(double value)
{
    auto it = std::upper_bound(m_intervals.begin(), m_intervals.end(), value,
                               [](double v, const ScanInterval &iv) { return v < iv.end(); });
    for (; it != m_intervals.end() && it->start() < value; ++it)
        if (value < it->end())
            return &*it;
    return nullptr;
}

ScanInterval *ScanLine2D::firstUnvisited()
{
    for (ScanInterval &iv : m_intervals)
        if (!iv.isFullyVisited())
            return &iv;
    return nullptr;
}

void ScanLine2D::clearVisited()
{
    for (ScanInterval &iv : m_intervals)
        iv.clearVisited();
}
