#pragma once

#include "GeometryTests2d.h"
#include "Point2D.h"
#include "SlicePoint.h"

#include <cmath>
#include <cstddef>

// The sums of SliceContour::measure, taken point by point as the points are made: the fan
// from the first point (orientation), the shoelace (signed area) and the edge lengths
// (perimeter). The edge from the last point to the first comes first, as in a pass over a
// ring's list, so a reader that knows the last point before the others gets the list's
// measures to the bit without a second pass.
class RingMeasure
{
public:
    // The terms: the fan from p0 over the edge a → b, the shoelace term and the length of
    // the edge prev → cur.
    static double fanTerm(const SlicePoint &p0, const SlicePoint &a, const SlicePoint &b)
    {
        const double ax = a.x - p0.x, ay = a.y - p0.y;
        const double bx = b.x - p0.x, by = b.y - p0.y;
        return ax * by - ay * bx;
    }
    static double shoelaceTerm(const SlicePoint &prev, const SlicePoint &cur)
    {
        return (double(prev.y) - cur.y) * (double(prev.x) + cur.x);
    }
    static double edgeLength(const SlicePoint &prev, const SlicePoint &cur)
    {
        return std::sqrt(squaredDistance2D(Point2D(prev.x, prev.y), Point2D(cur.x, cur.y)));
    }

    // last: the ring's last point (any point for a ring without points).
    explicit RingMeasure(const SlicePoint &last) : m_previous(last) {}

    // The ring's next point.
    void add(const SlicePoint &point)
    {
        m_shoelace += shoelaceTerm(m_previous, point);
        m_edges += edgeLength(m_previous, point);
        if (m_count >= 2)
            m_fan += fanTerm(m_first, m_previous, point);
        else if (m_count == 0)
            m_first = point;
        ++m_count;
        m_previous = point;
    }

    // The ring's next count points, stored one after another: the sums of as many add()
    // calls, to the bit. The terms are taken several points to an instruction where the
    // processor allows; the sums still add them one by one, in order.
    void addRun(const SlicePoint *points, std::size_t count);

    double signedArea() const { return -0.5 * m_shoelace; }
    double length() const { return m_edges; }
    // Counter-clockwise when the fan sum is positive; with fewer than three points, kept.
    bool counterClockwise(bool kept) const { return m_count >= 3 ? m_fan > 0 : kept; }

private:
    SlicePoint m_first;
    SlicePoint m_previous;
    std::size_t m_count = 0;
    double m_fan = 0;
    double m_shoelace = 0;
    double m_edges = 0;
};
