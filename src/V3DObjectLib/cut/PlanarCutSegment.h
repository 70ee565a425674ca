#pragma once

#include "GeometryTests2d.h"
#include "Point2D.h"
#include "Point3d.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

struct PlanarCutSegment;

// The segments that start or end at a point, in the order added. Most points have two:
// those live in the list itself, and only a crossing's four or more take a heap block.
class PlanarCutSegmentList
{
public:
    PlanarCutSegmentList() = default;
    PlanarCutSegmentList(const PlanarCutSegmentList &) = delete;
    PlanarCutSegmentList &operator=(const PlanarCutSegmentList &) = delete;
    ~PlanarCutSegmentList()
    {
        if (onHeap())
            delete[] m_heap;
    }

    // Throws std::bad_alloc.
    void push_back(PlanarCutSegment *segment)
    {
        if (m_size == m_capacity)
            grow();
        (onHeap() ? m_heap : m_inline)[m_size++] = segment;
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    PlanarCutSegment *operator[](std::size_t i) const { return begin()[i]; }
    PlanarCutSegment *const *begin() const { return onHeap() ? m_heap : m_inline; }
    PlanarCutSegment *const *end() const { return begin() + m_size; }

private:
    static constexpr std::uint32_t InlineCapacity = 2;

    bool onHeap() const { return m_capacity > InlineCapacity; }
    void grow()
    {
        auto **grown = new PlanarCutSegment *[2 * std::size_t(m_capacity)];
        std::copy(begin(), end(), grown);
        if (onHeap())
            delete[] m_heap;
        m_heap = grown;
        m_capacity *= 2;
    }

    union {
        PlanarCutSegment *m_inline[InlineCapacity];
        PlanarCutSegment **m_heap;
    };
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = InlineCapacity;
};

// A point of a plane section, shared by the section segments that meet there. Its
// position is in model coordinates, or in the plane frame while the cutter has turned
// its points (PlanarCutter).
struct PlanarCutPoint {
    explicit PlanarCutPoint(const Point3d &p) : x(p.x), y(p.y), z(p.z) {}

    Point3d position() const { return {x, y, z}; }
    void setPosition(const Point3d &p)
    {
        x = p.x;
        y = p.y;
        z = p.z;
    }

    double x, y, z;
    PlanarCutSegmentList segments; // starting or ending here, in the order added
    std::uint8_t visited = 0;                 // a contour has passed through
};

// A section segment between two shared points. Retired: it takes no further part (its
// ends are one point, it was replaced by two pieces, or a contour has used it).
struct PlanarCutSegment {
    PlanarCutPoint *start = nullptr;
    PlanarCutPoint *end = nullptr;
    std::uint8_t retired = 0;
};

// The box tree's square test for section segments: x and y of the two ends.
inline bool touchesSquare(const PlanarCutSegment &s, const Point2D &corner, double side)
{
    return segmentTouchesSquare({s.start->x, s.start->y}, {s.end->x, s.end->y}, corner, side);
}
