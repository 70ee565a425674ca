#pragma once

#include "Point2D.h"
#include "RecordPool.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace SupportGen {

class TriEdge2D;

// A point of a support surface's 2D region: its position and the sides of the
// triangulation that end at it. Every loop link and triangle on the point refers to
// this record, so its position keeps one address for its whole life (callers merge
// vertices by that address).
//
// The side list grows geometrically with a 32-bit count: the fan of a triangulation can
// register far more sides at one point than a 15-bit count would hold. A traced outline
// makes tens of thousands of points at once, so they come from a record pool.
class SkePoint : public PooledRecord<SkePoint>
{
public:
    explicit SkePoint(const Point2D &position) : m_position(position) {}
    SkePoint(const SkePoint &) = delete;
    SkePoint &operator=(const SkePoint &) = delete;

    const Point2D &position() const { return m_position; }

    std::uint32_t sideCount() const { return m_sideCount; }
    std::uint32_t sideCapacity() const { return m_sideCapacity; }
    // Null when i is not below the count.
    TriEdge2D *side(std::uint32_t i) const { return i < m_sideCount ? m_sides[i] : nullptr; }
    // Registers a side: room for 2 at first, then twice the room each time it is full.
    // Throws std::length_error beyond 2^31 sides.
    void addSide(TriEdge2D *side);
    // The registered side that joins this point and other, in either direction; null
    // when there is none.
    TriEdge2D *sideTo(const SkePoint *other) const;
    // Forgets every side (when the triangulation that made them is cleared).
    void clearSides() { m_sideCount = 0; }

private:
    Point2D m_position;
    std::uint32_t m_sideCount = 0;
    std::uint32_t m_sideCapacity = 0;
    std::unique_ptr<TriEdge2D *[]> m_sides;
};

// The store of an outline's points: it owns them, and links and triangles point into it.
using SkePointStore = std::vector<std::unique_ptr<SkePoint>>;

} // namespace SupportGen
