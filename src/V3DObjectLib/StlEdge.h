#pragma once

#include "PointerList.h"

#include <cstddef>
#include <cstdint>

struct Point3d;
class RecordPool;
class StlTriangle;
class StlVertex;

// What an edge is, from the number of triangles that use it. The list operations set
// Regular, Border, NonManifold and Retired from the count; only the crease
// classification sets Crease. Value 4 is never used.
enum class EdgeKind : std::int32_t {
    Regular = 0,     // exactly two triangles
    Border = 1,      // exactly one
    Crease = 2,      // two, meeting at more than the crease angle
    NonManifold = 3, // three or more
    Retired = 5,     // none left, or replaced by a split or a merge; every search skips it
};

// One edge of a mesh: its end vertices (vertex-list entries 0 and 1, followed by
// vertices found lying on it that wait to split it) and the triangles that use it,
// read in pairs (entries 0 and 1 are the two sides of one sheet, 2 and 3 the next).
//
// Both lists keep two entries inside the record and move to the heap only when they
// grow beyond that; their counts are 32-bit and have no limit. Records come from a
// process-wide pool (see RecordPool).
//
// Member functions are grouped by topic: StlEdge.cpp holds the record, its lists and
// its accessors; the edge operations on the mesh go in files of their own.
class StlEdge
{
public:
    // --- lifetime ---------------------------------------------------------

    // No lists, kind Regular.
    StlEdge();
    // Vertex list (v0, v1); a triangle list with two empty slots. Registers nowhere.
    StlEdge(StlVertex *v0, StlVertex *v1);
    ~StlEdge();
    StlEdge(const StlEdge &) = delete;
    StlEdge &operator=(const StlEdge &) = delete;

    static void *operator new(std::size_t size);
    static void *operator new(std::size_t, void *where) noexcept { return where; }
    static void operator delete(void *block, std::size_t size);
    static const RecordPool &recordPool();

    // --- copies -----------------------------------------------------------

    // Every field of e, with lists of their own of the same capacities.
    void copyFrom(const StlEdge &e);
    void swapContents(StlEdge &other);

    // --- triangle list ------------------------------------------------------

    // Appends t (no duplicate check) and sets the kind from the new count; returns it.
    std::uint32_t addTriangle(StlTriangle *t);
    // t becomes the only entry; kind Border.
    void setFirstTriangle(StlTriangle *t);
    // Removes the first entry equal to t, then sets the kind from the remaining count
    // (also when t was not listed); returns the count.
    std::uint32_t removeTriangle(const StlTriangle *t);
    // Overwrites the first entry equal to oldT: 1 when found, else 0.
    int replaceTriangle(const StlTriangle *oldT, StlTriangle *newT);

    std::uint32_t triangleCount() const { return m_triangleList.count(m_triangleState); }
    std::uint32_t triangleCapacity() const { return m_triangleList.capacity(m_triangleState); }
    // The entries; null while the list has no storage.
    StlTriangle *const *triangles() const { return m_triangleList.data(m_triangleState); }
    StlTriangle *firstTriangle() const { return triangleAt(0); }
    // Null when the edge has fewer than two triangles.
    StlTriangle *secondTriangle() const { return triangleAt(1); }
    // Null when i < 0 or i >= count.
    StlTriangle *triangleAt(int i) const;
    bool holdsTriangle(const StlTriangle *t) const { return m_triangleList.indexOf(m_triangleState, t) >= 0; }

    // --- vertex list --------------------------------------------------------

    // Appends v unless it is listed already: 1 when added, 0 when refused.
    int addVertex(StlVertex *v);
    // Drops the vertices waiting beyond the two ends.
    void dropExtraVertices();

    // Null when i >= count.
    StlVertex *vertex(int i) const;
    std::uint32_t vertexCount() const { return m_vertexList.count(m_vertexState); }
    std::uint32_t vertexCapacity() const { return m_vertexList.capacity(m_vertexState); }
    int vertexSlotOf(const StlVertex *v) const { return m_vertexList.indexOf(m_vertexState, v); }
    // v is one of the two end vertices.
    bool hasVertex(const StlVertex *v) const;
    // End vertex 1 when p lies at end vertex 0 (fuzzy point equality), else end vertex 0.
    StlVertex *otherVertex(const Point3d &p) const;

    // --- kind, index and scratch --------------------------------------------

    EdgeKind kind() const { return static_cast<EdgeKind>(m_kind); }
    bool isRetired() const { return kind() == EdgeKind::Retired; }
    // Returns 1.
    int setKind(EdgeKind k)
    {
        m_kind = static_cast<std::int8_t>(k);
        return 1;
    }

    // Number given by the support-surface outline tracing.
    std::uint16_t index() const { return m_index; }
    void setIndex(std::uint16_t i) { m_index = i; }

    // The four scratch bits as one state (0 none, 2 outline edge of a support surface)…
    int state() const { return m_scratch & ScratchMask; }
    void setState(int s) { m_scratch = static_cast<std::uint8_t>(static_cast<unsigned>(s) & ScratchMask); }
    // …or as three single flags: k = 0 bit 0, k = 1 bit 1, any other k bit 2.
    bool flag(int k) const { return m_scratch & flagBit(k); }
    void setFlag(int k, bool on)
    {
        m_scratch = static_cast<std::uint8_t>(on ? (m_scratch | flagBit(k)) : (m_scratch & ~flagBit(k)));
    }

private:
    static constexpr unsigned ScratchMask = 0x0F;
    static constexpr unsigned flagBit(int k) { return k == 0 ? 1u : (k == 1 ? 2u : 4u); }
    void setKindFromCount(std::uint32_t count);

    std::uint8_t m_scratch = 0;
    std::int8_t m_kind = static_cast<std::int8_t>(EdgeKind::Regular);
    std::uint16_t m_index = 0;
    std::uint8_t m_vertexState = 0;
    std::uint8_t m_triangleState = 0;
    PointerList<StlVertex, 2> m_vertexList;
    PointerList<StlTriangle, 2> m_triangleList;
};
