#pragma once

#include "Point3d.h"
#include "PointerList.h"

#include <cstddef>
#include <cstdint>

class RecordPool;
class StlTriangle;

// One vertex of a mesh: its position and every triangle that uses it.
//
// The triangle list keeps up to eight entries inside the record (a typical vertex
// joins about six triangles) and moves to the heap beyond that; its count is 32-bit
// and has no limit. Records come from a process-wide pool (see RecordPool).
//
// Member functions are grouped by topic: StlVertex.cpp holds the record, its list and
// its accessors; the vertex operations on the mesh go in files of their own.
class StlVertex
{
public:
    double x = 0;
    double y = 0;
    double z = 0;

    // --- lifetime ---------------------------------------------------------

    // All forms: no triangle list, index -1, scratch 0, colour bytes 255.
    StlVertex();
    StlVertex(double px, double py, double pz);
    explicit StlVertex(const float p[3]);
    explicit StlVertex(const Point3d &p);
    ~StlVertex();
    StlVertex(const StlVertex &) = delete;
    StlVertex &operator=(const StlVertex &) = delete;

    static void *operator new(std::size_t size);
    static void *operator new(std::size_t, void *where) noexcept { return where; }
    static void operator delete(void *block, std::size_t size);
    static const RecordPool &recordPool();

    // --- copies -----------------------------------------------------------

    // Position, index and colour of v; empty triangle list, scratch 0.
    void copyWithoutTriangles(const StlVertex &v);
    // Every field of v, with a triangle list of its own of the same capacity.
    void copyFrom(const StlVertex &v);
    void swapContents(StlVertex &other);

    // --- triangle list ------------------------------------------------------

    // Appends t (no duplicate check); the first list has 5 slots, a full one grows by 3.
    void addTriangle(StlTriangle *t);
    // Removes the first entry equal to t, keeping the others' order; the list never shrinks.
    void removeTriangle(const StlTriangle *t);

    // Null while the vertex never had a triangle.
    StlTriangle *const *triangles() const { return m_triangleList.data(m_triangleState); }
    // Null when i is not below the count.
    StlTriangle *triangleAt(std::uint32_t i) const
    {
        return i < triangleCount() ? m_triangleList.at(m_triangleState, i) : nullptr;
    }
    std::uint32_t triangleCount() const { return m_triangleList.count(m_triangleState); }
    std::uint32_t triangleCapacity() const { return m_triangleList.capacity(m_triangleState); }

    // --- accessors ----------------------------------------------------------

    Point3d position() const { return {x, y, z}; }

    // Position in the owner object's vertex list; -1 until the object adds the vertex.
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

    // The two scratch bits of the running pass.
    int flags() const { return m_scratch; }
    // Stores s mod 4.
    void setFlags(int s) { m_scratch = static_cast<std::uint8_t>(static_cast<unsigned>(s) & 3u); }

    // Byte i: red, green, blue and a fourth byte.
    std::uint8_t colour(int i) const { return m_colour[i]; }
    void setColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        m_colour[0] = red;
        m_colour[1] = green;
        m_colour[2] = blue;
    }

private:
    PointerList<StlTriangle, 8> m_triangleList;
    std::int32_t m_index = -1;
    std::uint8_t m_colour[4] = {255, 255, 255, 255};
    std::uint8_t m_scratch = 0;
    std::uint8_t m_triangleState = 0;
};
