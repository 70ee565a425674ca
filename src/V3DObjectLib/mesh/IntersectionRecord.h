#pragma once

#include <cstdint>

class HoleLoop;
class IntersectionSegment;
class StlTriangle;

// What a triangle owns while self-intersections are repaired: the triangles it
// crosses, the segments along which it is cut and the loops assembled from them.
// Created by the first triangle or segment added; owned and deleted by its triangle.
class IntersectionRecord
{
public:
    explicit IntersectionRecord(StlTriangle *owner) : m_owner(owner) {}
    ~IntersectionRecord() { destroyLists(); }
    IntersectionRecord(const IntersectionRecord &) = delete;
    IntersectionRecord &operator=(const IntersectionRecord &) = delete;

    // Frees the four list blocks; the counts become 0.
    void destroyLists();

    StlTriangle *owner() const { return m_owner; }
    // Number of crossing triangles listed.
    std::uint16_t triangleCount() const { return m_triangleCount; }

private:
    std::uint16_t m_loopCapacity = 0;
    std::uint16_t m_loopCount = 0;
    std::uint16_t m_capacity = 0; // shared by the crossing-triangle and segment lists
    std::uint16_t m_triangleCount = 0;
    std::uint16_t m_segmentCount = 0;
    std::uint16_t m_state = 0;
    StlTriangle *m_owner;
    StlTriangle **m_triangles = nullptr;
    IntersectionSegment **m_segments = nullptr;
    HoleLoop **m_loops = nullptr;
    void *m_extra = nullptr;
};
