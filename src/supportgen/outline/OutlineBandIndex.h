#pragma once

#include "Point2D.h"
#include "Point3d.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SupportGen {

// The raw loops of a support area (its traced boundary, counter-clockwise around the
// region, each loop closed from its last point back to its first) and an index of
// their segments by horizontal bands, for fast inside and crossing tests.
//
// Points sit in one flat array, loop after loop, and a band lists its segments as the
// index of their first point: 16 bytes per point and 4 per band entry, where a node
// per point would take three pointers and a heap block. Counts are 32-bit, so no band
// wraps however many points it holds.
class OutlineBandIndex
{
public:
    // The loops are taken over; lowY and highY bound the bands (the outline's box).
    OutlineBandIndex(std::vector<std::vector<Point2D>> &&loops, double lowY, double highY);

    // Total points / divisor (100 from 800,001 points, 50 from 300,001, 25 from
    // 100,001, else 10) when that is above 10, else 10.
    static std::uint32_t bandCountFor(std::size_t totalPoints);

    std::uint32_t bandCount() const { return m_bandCount; }
    double bandHeight() const { return m_bandHeight; }
    double lowestY() const { return m_lowY; }
    std::uint32_t bandItemCount(std::uint32_t band) const { return m_bandStart[band + 1] - m_bandStart[band]; }
    // The band holding y: trunc((y - lowest y) / band height), clamped to the bands.
    std::uint32_t bandOf(double y) const;

    std::size_t loopCount() const { return m_loopStart.size() - 1; }
    std::size_t pointCount() const { return m_points.size(); }
    std::uint32_t loopBegin(std::size_t loop) const { return m_loopStart[loop]; }
    std::uint32_t loopEnd(std::size_t loop) const { return m_loopStart[loop + 1]; }
    const Point2D &point(std::uint32_t i) const { return m_points[i]; }
    // The point after i on its loop (the loop's first after its last).
    std::uint32_t nextOf(std::uint32_t i) const { return m_next[i]; }

    // Even-odd rule over the segments of the point's band; a point on the boundary is
    // inside.
    bool contains(const Point2D &p) const;
    // The first loop segment met by a-b, walking the bands from a-b's lower end up;
    // out receives the crossing (x and y).
    bool segmentHit(const Point3d &a, const Point3d &b, Point3d &out) const;
    // Bytes held by the points and the index.
    std::size_t memoryBytes() const;

private:
    void indexBands();

    std::vector<Point2D> m_points;
    std::vector<std::uint32_t> m_next;
    std::vector<std::uint32_t> m_loopStart;
    std::vector<std::uint32_t> m_bandStart;
    std::vector<std::uint32_t> m_items;
    std::uint32_t m_bandCount = 10;
    double m_lowY = 0;
    double m_bandHeight = 0;
};

} // namespace SupportGen
