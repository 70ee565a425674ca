#pragma once

#include "Point2D.h"
#include "RecordPool.h"

#include <cstdint>

namespace SupportGen {

class SkePoint;
class TriEdge2D;

// A triangle of an outline triangulation over three region points. Side i runs from
// vertex i to vertex (i + 1) mod 3. In the shared-side triangulation each side slot
// holds the side record it shares with its neighbour; in the plain one the slots stay
// empty and only the outline marks are set (sides that lie on the region's boundary).
//
// The skeleton keeps two things on the triangle: a visited flag and the number of
// shared sides, cached once counted and lowered when a branch is pruned.
class Triangle2D : public PooledRecord<Triangle2D>
{
public:
    Triangle2D(SkePoint *a, SkePoint *b, SkePoint *c) : m_points{a, b, c} {}
    Triangle2D(const Triangle2D &) = delete;
    Triangle2D &operator=(const Triangle2D &) = delete;

    SkePoint *point(int i) const { return m_points[i]; }
    // The position of vertex i; one address per region point.
    const Point2D &vertex(int i) const;

    TriEdge2D *side(int i) const { return m_sides[i]; }
    void setSide(int i, TriEdge2D *side) { m_sides[i] = side; }
    bool isOutlineSide(int i) const { return m_flags & (OutlineBit << i); }
    void setOutlineSide(int i) { m_flags |= static_cast<std::uint16_t>(OutlineBit << i); }

    bool isVisited() const { return m_flags & VisitedBit; }
    void setVisited(bool on) { m_flags = on ? (m_flags | VisitedBit) : (m_flags & ~VisitedBit); }
    // The cached count of shared sides; a cache of 0 is counted afresh (and kept).
    int neighbourCount();
    void setNeighbourCount(int count);

    Point2D centroid() const;
    // For each shared side in side order, the midpoint of the shorter of the two other
    // sides (the second on equal length); the last one counts. The centroid when no
    // side is shared. For a terminal triangle it is where its branch ends.
    Point2D branchPoint() const;
    // The shared side of a triangle whose cached count is exactly 1; else null.
    TriEdge2D *onlySharedSide();
    // The first shared side not yet crossed; else null.
    TriEdge2D *nextOpenSide() const;
    // The first shared side other than side, crossed or not; else null.
    TriEdge2D *otherSharedSide(const TriEdge2D *side) const;

private:
    static constexpr std::uint16_t VisitedBit = 1;
    static constexpr int CountShift = 1;
    static constexpr std::uint16_t CountMask = 0xF << CountShift;
    static constexpr std::uint16_t OutlineBit = 1 << 5;

    bool isShared(int i) const;
    Point2D sideMidpoint(int i) const;

    std::uint16_t m_flags = 0;
    TriEdge2D *m_sides[3] = {nullptr, nullptr, nullptr};
    SkePoint *m_points[3];
};

} // namespace SupportGen
