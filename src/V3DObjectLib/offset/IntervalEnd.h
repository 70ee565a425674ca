#pragma once

#include "Point3d.h"
#include "RecordPool.h"

#include <cstdint>

class OffsetRay;
class RayInterval;

// One end of an inside interval of an offset-grid ray; every end becomes a vertex of the
// extracted surface. Its six links join it to the next and previous end of the section
// loops through it: directions 0 and 3 along a z-plane loop, 1 and 4 along an x-plane
// loop, 2 and 5 along a y-plane loop (d and d + 3 are opposite). The end lives inside its
// interval (RayInterval), which owns it.
//
// Flag word: bit 0 the visited mark of the section walks, bit 1 set on an upper end,
// bits 2-7 the used marks of the face walk (for directions 0, 1, 3, 4, 2, 5 in that bit
// order), bits 9-10 the axis code of the ray (0 along x, 1 along y, 2 along z).
class IntervalEnd
{
public:
    static constexpr int LinkCount = 6;

    IntervalEnd(RayInterval *interval, double position, bool isEnd, int axis);
    IntervalEnd(const IntervalEnd &) = delete;
    IntervalEnd &operator=(const IntervalEnd &) = delete;

    bool isEnd() const { return m_flags & EndBit; }
    int axis() const { return (m_flags >> AxisShift) & 3; }
    void setAxis(int axis);

    bool isVisited() const { return m_flags & VisitedBit; }
    void setVisited(bool on);
    bool isUsed(int direction) const { return m_flags & usedBit(direction); }
    void setUsed(int direction) { m_flags |= usedBit(direction); }

    double position() const { return m_position; }
    void setPosition(double p) { m_position = p; }
    std::int32_t index() const { return m_index; }
    void setIndex(std::int32_t i) { m_index = i; }
    RayInterval *interval() const { return m_interval; }

    IntervalEnd *link(int direction) const { return m_links[direction]; }
    void setLink(int direction, IntervalEnd *end) { m_links[direction] = end; }

    const Point3d &normal() const { return m_normal; }
    // World coordinate `axis`: the position on the ray's own axis, the ray's fixed
    // coordinates on the other two.
    double coordinate(int axis) const;
    Point3d point() const;

    // The orientation hint of the face walk from the links: the ray's axis, +1 on an upper
    // end and -1 on a lower one, without links; otherwise the fan of cross products of the
    // links, turned to face out of the interval. Not normalised.
    void computeNormal();
    // The next end of the face walk that arrived at this end from prev along direction
    // dir, or null: the link that leaves the arrival plane turning least, not yet used.
    // dir becomes the direction taken, whose used mark is set.
    IntervalEnd *nextOnFace(const IntervalEnd *prev, int &dir);

private:
    static constexpr std::uint16_t VisitedBit = 1u << 0;
    static constexpr std::uint16_t EndBit = 1u << 1;
    static constexpr int AxisShift = 9;
    static constexpr std::uint16_t AxisMask = 3u << AxisShift;
    static std::uint16_t usedBit(int direction)
    {
        static constexpr std::uint8_t bits[LinkCount] = {2, 3, 6, 4, 5, 7};
        return std::uint16_t(1u << bits[direction]);
    }
    // The unit vector of the ray's axis, +1 on an upper end and -1 on a lower one.
    void setAxisNormal();

    std::uint16_t m_flags;
    std::int32_t m_index = 0;
    IntervalEnd *m_links[LinkCount] = {};
    RayInterval *m_interval;
    double m_position;
    Point3d m_normal;
};

// One inside interval [start, end] of a ray; it owns its two ends. Records come from a
// pool: a grid holds millions of them. The ray's fixed coordinates are kept beside the
// ends, so that the face walk finds an end's point without a trip to the ray.
class RayInterval : public PooledRecord<RayInterval>
{
public:
    OffsetRay *ray;
    IntervalEnd end;
    IntervalEnd start;
    double u;
    double v;

    RayInterval(OffsetRay *owner, double from, double to, int axis, double rayU, double rayV)
        : ray(owner), end(this, to, true, axis), start(this, from, false, axis), u(rayU), v(rayV)
    {
    }
    RayInterval(const RayInterval &) = delete;
    RayInterval &operator=(const RayInterval &) = delete;

    void setStart(double p) { start.setPosition(p); }
    void setEnd(double p) { end.setPosition(p); }
    double from() const { return start.position(); }
    double to() const { return end.position(); }
};

inline double IntervalEnd::coordinate(int k) const
{
    const int own = axis();
    if (k == own)
        return m_position;
    return k == (own + 1) % 3 ? m_interval->u : m_interval->v;
}

inline Point3d IntervalEnd::point() const
{
    return {coordinate(0), coordinate(1), coordinate(2)};
}
