#pragma once

#include "IntervalEnd.h"
#include "Point2D.h"

#include <cstdint>

class Capsule2D;

// One axis-parallel ray of the offset grid with the sorted inside intervals of the solid
// along it. The ray owns its intervals; their pointers sit in one small array that grows
// by 4 (or exactly to size when a cast commits). Count and capacity are 32-bit: a comb of
// many teeth or many shells gives a ray hundreds of intervals.
//
// Intervals are compared with strict containment (intervalAt) and the interval edits use
// a 0.00001 overlap margin, as the offset passes need.
class OffsetRay
{
public:
    OffsetRay() = default;
    OffsetRay(const OffsetRay &) = delete;
    OffsetRay &operator=(const OffsetRay &) = delete;
    ~OffsetRay() { release(); }

    // 0 along x, 1 along y, 2 along z; also given to the ends of the intervals held.
    int axis() const { return int(m_flags & AxisMask); }
    void setAxis(int axis);

    double u() const { return m_u; }
    double v() const { return m_v; }
    // Also given to the intervals held.
    void setCoordinates(double u, double v);

    std::uint32_t count() const { return m_count; }
    std::uint32_t capacity() const { return m_capacity; }
    RayInterval *interval(std::uint32_t i) const { return m_intervals[i]; }
    RayInterval *const *begin() const { return m_intervals; }
    RayInterval *const *end() const { return m_intervals + m_count; }

    // The first interval, in array order, with start < p < end; null when none.
    RayInterval *intervalAt(double p) const;
    // The first interval with at least one unvisited end; null when none.
    RayInterval *firstOpenInterval() const;
    // Sets or clears the visited mark of both ends of every interval.
    void setMarks(bool on);

    // Appends [a, b]; a full array grows by 4. Throws std::bad_alloc.
    RayInterval *addInterval(double a, double b);
    // Appends [a, b], made in the pool block `record` (RayInterval::allocateRecords); the
    // array must have room for it (reserveExactly).
    RayInterval *placeInterval(void *record, double a, double b);
    // Room for `total` intervals, exactly, when the array holds fewer. Throws std::bad_alloc.
    void reserveExactly(std::uint32_t total);
    // Deletes interval i (with its ends) and closes the gap.
    void removeInterval(std::uint32_t i);
    // Sorts by start and unites the intervals that overlap or touch within 0.00001,
    // scanning for partners from the last interval down.
    void mergeOverlaps();

    // The gaps between the intervals within [lo, hi] become the intervals: the solid of
    // the ray becomes its empty space. uncomplement turns it back, dropping the outer gap.
    void complement(double lo, double hi);
    void uncomplement();

    // Cuts the capsule out of the intervals. AlongFirst serves a ray that runs along the
    // plane's first coordinate u at v = fixed, AlongSecond one along v at u = fixed.
    void subtractCapsuleAlongFirst(const Capsule2D &capsule, double fixed);
    void subtractCapsuleAlongSecond(const Capsule2D &capsule, double fixed);
    // Cuts the chord of the ball swept along the segment PQ of the plane at w out of this
    // ray, which crosses that plane at its own (u, v).
    void subtractTube(const Point2D &p, const Point2D &q, double radius, double w);

    // Deletes every interval and the array.
    void release();

private:
    static constexpr std::uint32_t AxisMask = 7;
    // A new interval [a, b] at position i, the later ones moved up; a full array grows by 4.
    RayInterval *insertInterval(std::uint32_t i, double a, double b);
    void growTo(std::uint32_t capacity);
    // The shared scan of the two capsule forms: inside tests and boundaries on this line.
    template <typename Line>
    void subtractCapsule(const Line &line);

    std::uint32_t m_flags = 0;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    RayInterval **m_intervals = nullptr;
    double m_u = 0;
    double m_v = 0;
};
