/*
 * Edits the list of inside intervals along one grid ray by adding, merging, inverting and cutting.
 * The edits change intervals in place, split them through insertInterval and drop them through
 * removeInterval, which keeps the count and the pointer array in step. mergeOverlaps leaves the
 * array sorted and disjoint, the state that complement and uncomplement rely on. The cuts walk by
 * index, since a split may move the array.
 */
#include "OffsetRay.h"

#include "Capsule2D.h"
#include "GeometryTests2d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Intervals that overlap, touch or lie this close count as one; a cut must reach this far
// into an interval to change it.
constexpr double MergeMargin = 0.00001;
constexpr std::uint32_t GrowthStep = 4;
constexpr double TubeTolerance = 1e-6;

// The capsule as seen along a ray that runs along the plane's first coordinate, at
// second coordinate `fixed`.
struct RowLine
{
    const Capsule2D &capsule;
    double fixed;

    bool contains(double t) const { return capsule.contains(t, fixed); }
    double farBoundary() const { return capsule.rightAt(fixed); }
    double nearBoundary() const { return capsule.leftAt(fixed); }
    bool span(double low, double high, double out[2]) const { return capsule.rowSpan(fixed, low, high, out); }
};

// ... and along the second coordinate, at first coordinate `fixed`.
struct ColumnLine
{
    const Capsule2D &capsule;
    double fixed;

    bool contains(double t) const { return capsule.contains(fixed, t); }
    double farBoundary() const { return capsule.topAt(fixed); }
    double nearBoundary() const { return capsule.bottomAt(fixed); }
    bool span(double low, double high, double out[2]) const { return capsule.columnSpan(fixed, low, high, out); }
};

} // namespace

void OffsetRay::setCoordinates(double u, double v)
{
    m_u = u;
    m_v = v;
    for (RayInterval *interval : *this) {
        interval->u = u;
        interval->v = v;
    }
}

void OffsetRay::setAxis(int axis)
{
    m_flags = (m_flags & ~AxisMask) | std::uint32_t(axis);
    for (RayInterval *interval : *this) {
        interval->start.setAxis(axis);
        interval->end.setAxis(axis);
    }
}

RayInterval *OffsetRay::intervalAt(double p) const
{
    for (RayInterval *interval : *this)
        if (interval->from() < p && p < interval->to())
            return interval;
    return nullptr;
}

RayInterval *OffsetRay::firstOpenInterval() const
{
    for (RayInterval *interval : *this)
        if (!interval->start.isVisited() || !interval->end.isVisited())
            return interval;
    return nullptr;
}

void OffsetRay::setMarks(bool on)
{
    for (RayInterval *interval : *this) {
        interval->start.setVisited(on);
        interval->end.setVisited(on);
    }
}

void OffsetRay::growTo(std::uint32_t capacity)
{
    void *grown = std::realloc(m_intervals, std::size_t(capacity) * sizeof(RayInterval *));
    // realloc leaves the old block alive on failure, so the members change only after this check
    // and the ray keeps its intervals.
    if (!grown)
        throw std::bad_alloc();
    m_intervals = static_cast<RayInterval **>(grown);
    m_capacity = capacity;
}

void OffsetRay::reserveExactly(std::uint32_t total)
{
    if (total > m_capacity)
        growTo(total);
}

RayInterval *OffsetRay::insertInterval(std::uint32_t i, double a, double b)
{
    if (m_count == std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    // The sum is formed in 64 bits, because a capacity near the 32-bit limit would otherwise wrap
    // round to a tiny array.
    if (m_count == m_capacity)
        growTo(std::uint32_t(std::min<std::uint64_t>(std::uint64_t(m_capacity) + GrowthStep,
                                                       std::numeric_limits<std::uint32_t>::max())));
    // Created before the shift, so that if new throws the array still holds its intervals without
    // a duplicate.
    auto *interval = new RayInterval(this, a, b, axis(), m_u, m_v);
    std::memmove(m_intervals + i + 1, m_intervals + i, (m_count - i) * sizeof(RayInterval *));
    m_intervals[i] = interval;
    ++m_count;
    return interval;
}

RayInterval *OffsetRay::addInterval(double a, double b)
{
    return insertInterval(m_count, a, b);
}

RayInterval *OffsetRay::placeInterval(void *record, double a, double b)
{
    auto *interval = new (record) RayInterval(this, a, b, axis(), m_u, m_v);
    m_intervals[m_count++] = interval;
    return interval;
}

void OffsetRay::removeInterval(std::uint32_t i)
{
    delete m_intervals[i];
    // The later pointers move down one place, so a caller walking upwards must look at i again. i
    // must be below m_count, or the unsigned length wraps.
    std::memmove(m_intervals + i, m_intervals + i + 1, (m_count - i - 1) * sizeof(RayInterval *));
    --m_count;
}

void OffsetRay::mergeOverlaps()
{
    if (m_count < 2)
        return;
    std::stable_sort(m_intervals, m_intervals + m_count,
                     [](const RayInterval *a, const RayInterval *b) { return a->from() < b->from(); });
    for (std::uint32_t i = 0; i < m_count; ++i) {
        RayInterval *kept = m_intervals[i];
        std::uint32_t j = m_count - 1;
        while (j > i) {
            const RayInterval *other = m_intervals[j];
            if (other->from() - MergeMargin <= kept->to() && other->to() >= kept->from() - MergeMargin) {
                kept->setStart(std::min(kept->from(), other->from()));
                kept->setEnd(std::max(kept->to(), other->to()));
                removeInterval(j);
                // The kept interval has grown and may now reach ones already passed over, so the
                // scan restarts. Of [0, 5], [4, 9] and [8, 12] the last misses [0, 5], but joins
                // once the union with [4, 9] has given [0, 9].
                j = m_count - 1;
            } else {
                --j;
            }
        }
    }
}

// Each interval becomes the gap before it, and one more is added for the gap after the last. With
// limits 0 and 10, [2, 4] and [6, 8] become [0, 2], [4, 6] and [8, 10]; an empty ray becomes [0,
// 10].
void OffsetRay::complement(double lo, double hi)
{
    double previousEnd = lo;
    for (RayInterval *interval : *this) {
        const double end = interval->to();
        // The old start must be read here before setStart overwrites it.
        interval->setEnd(interval->from());
        interval->setStart(previousEnd);
        previousEnd = end;
    }
    addInterval(previousEnd, hi);
}

void OffsetRay::uncomplement()
{
    if (m_count == 0)
        return;
    // Runs forward, because each step needs the start of the next interval before that one is
    // rewritten: [0, 2], [4, 6], [8, 10] give [2, 4], then [6, 8].
    for (std::uint32_t i = 0; i + 1 < m_count; ++i) {
        RayInterval *interval = m_intervals[i];
        interval->setStart(interval->to());
        interval->setEnd(m_intervals[i + 1]->from());
    }
    removeInterval(m_count - 1);
}

// A capsule is convex, so a line meets it in one stretch: with both ends inside the whole interval
// goes, with one inside a single cut is enough, and with neither the stretch may still lie between
// them.
template <typename Line>
void OffsetRay::subtractCapsule(const Line &line)
{
    std::uint32_t i = 0;
    while (i < m_count) {
        RayInterval *interval = m_intervals[i];
        const double s = interval->from();
        const double e = interval->to();
        const bool startInside = line.contains(s);
        const bool endInside = line.contains(e);
        if (startInside && endInside) {
            removeInterval(i);
            continue;
        }
        if (startInside) {
            interval->setStart(line.farBoundary());
        } else if (endInside) {
            interval->setEnd(line.nearBoundary());
        } else {
            double chord[2];
            if (line.span(s, e, chord)) {
                interval->setEnd(chord[0]);
                insertInterval(i + 1, chord[1], e);
                // Skips the new right-hand piece, which begins where the capsule ends: [0, 10]
                // with a chord from 4 to 6 leaves [0, 4] and [6, 10].
                ++i;
            }
        }
        ++i;
    }
}

void OffsetRay::subtractCapsuleAlongFirst(const Capsule2D &capsule, double fixed)
{
    subtractCapsule(RowLine{capsule, fixed});
}

void OffsetRay::subtractCapsuleAlongSecond(const Capsule2D &capsule, double fixed)
{
    subtractCapsule(ColumnLine{capsule, fixed});
}

void OffsetRay::subtractTube(const Point2D &p, const Point2D &q, double radius, double w)
{
    const double d = std::sqrt(pointSegmentSquaredDistance2D({m_u, m_v}, p, q));
    if (!(d < radius - TubeTolerance))
        return;
    // Half the chord by Pythagoras: radius 5 at distance 3 gives 4, so with w = 10 the stretch
    // from 6 to 14 is cut. The check above keeps the root's argument positive.
    const double h = std::sqrt(radius * radius - d * d);
    const double c0 = w - h;
    const double c1 = w + h;
    std::uint32_t i = 0;
    while (i < m_count) {
        RayInterval *interval = m_intervals[i];
        const double s = interval->from();
        const double e = interval->to();
        if (!(c0 <= e - MergeMargin && c1 >= s + MergeMargin)) {
            ++i;
        } else if (c1 > e - MergeMargin && c0 < s + MergeMargin) {
            removeInterval(i);
        } else if (e < c1) {
            interval->setEnd(c0);
            ++i;
        } else if (c0 < s) {
            interval->setStart(c1);
            ++i;
        } else {
            interval->setEnd(c0);
            insertInterval(i + 1, c1, e);
            i += 2;
        }
    }
}

void OffsetRay::release()
{
    for (RayInterval *interval : *this)
        delete interval;
    std::free(m_intervals);
    // Axis and coordinates stay, so the emptied ray can be filled again.
    m_intervals = nullptr;
    m_count = 0;
    m_capacity = 0;
}
