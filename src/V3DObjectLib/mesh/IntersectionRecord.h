#pragma once

#include <cstdint>

class HoleLoop;
class IntersectionSegment;
class StlObject;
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
    // Slots of the crossing-triangle and segment arrays, which always grow together.
    std::uint16_t capacity() const { return m_capacity; }
    // Crossing triangle i; null when i is not below the count.
    StlTriangle *triangleAt(int i) const;
    // Lists t as a crossing triangle: refused (0, nothing changes) once the capacity
    // exceeds 252; a triangle listed already leaves the count as it is. Both arrays grow
    // by 3 slots when full. Returns the count. Throws std::bad_alloc.
    int addTriangle(StlTriangle *t);
    // For the record of a copied triangle: other gets this record's capacity, fresh
    // arrays and as crossing triangles the triangles of the copied object at the same
    // indices (StlObject::triangleAt; an index it lacks is left out). Segments and loops
    // are not copied. Throws std::bad_alloc.
    void copyInto(IntersectionRecord &other, const StlObject &object) const;

private:
    // Both arrays to newCapacity slots, the entries kept.
    void growArrays(std::uint16_t newCapacity);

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
