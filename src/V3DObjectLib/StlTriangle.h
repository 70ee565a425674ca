#pragma once

#include "Point3d.h"

#include <cstddef>
#include <cstdint>

class IntersectionRecord;
class RecordPool;
class StlEdge;
class StlShell;
class StlVertex;

// One triangle of a mesh. It names its three vertices and, once the edges are built,
// its three edges; edge slot i joins vertex slots i and (i + 1) mod 3. The flag word
// carries the state every pass shares (marks, soft deletion, orientation class,
// diagnosis results), a three-bit scratch state of the running pass and the support
// surface the triangle belongs to.
//
// Records come from a process-wide pool (see RecordPool); create them with new and
// destroy them with delete as usual. The normal is stored inside the record, which
// saves a heap point per triangle; normal() is null until one is computed or set.
//
// Member functions are grouped by topic, each group in its own source file:
// StlTriangle.cpp (records, flags, adjacency), StlTriangleGeometry.cpp (measures and
// geometric queries).
class StlTriangle
{
public:
    // Bits of the flag word.
    enum FlagBit : std::uint32_t {
        MarkedBit = 1u << 0,
        DeletedBit = 1u << 1,
        InvertedBit = 1u << 2,
        OverlappingBit = 1u << 3,
        ShellOverlapBit = 1u << 4,
        IntersectingBit = 1u << 5,
    };
    static constexpr int PassStateShift = 9;
    static constexpr std::uint32_t PassStateMask = 7u << PassStateShift;
    static constexpr int SurfaceNumberShift = 12;

    // --- lifetime ---------------------------------------------------------

    StlTriangle();
    explicit StlTriangle(StlShell *shell);
    // Lists the triangle in the three vertices (in this order) and computes its normal.
    StlTriangle(StlShell *shell, StlVertex *v0, StlVertex *v1, StlVertex *v2);
    // Frees the normal and the intersection record; vertices and edges are untouched.
    ~StlTriangle();
    StlTriangle(const StlTriangle &) = delete;
    StlTriangle &operator=(const StlTriangle &) = delete;

    static void *operator new(std::size_t size);
    static void *operator new(std::size_t, void *where) noexcept { return where; }
    static void operator delete(void *block, std::size_t size);
    static const RecordPool &recordPool();

    // --- copies -----------------------------------------------------------

    // Every field of t, with a copy of its normal and no intersection record (undo).
    void snapshotFrom(const StlTriangle &t);
    // A new unlinked triangle for a copied object: flag bits 0-4 and the normal.
    StlTriangle *cloneForCopy() const;
    // Exchanges the complete contents of the two records.
    void swapContents(StlTriangle &other);

    // --- flag word ----------------------------------------------------------

    std::uint32_t flags() const { return m_flags & ~HasNormalBit; }
    void setFlags(std::uint32_t flags) { m_flags = (flags & ~HasNormalBit) | (m_flags & HasNormalBit); }

    bool isMarked() const { return m_flags & MarkedBit; }
    // Keeps the shell's marked count in step.
    void setMarked(bool on);
    bool isDeleted() const { return m_flags & DeletedBit; }
    void setDeleted(bool on) { setBit(DeletedBit, on); }
    bool isInverted() const { return m_flags & InvertedBit; }
    void setInverted(bool on) { setBit(InvertedBit, on); }
    bool isOverlapping() const { return m_flags & OverlappingBit; }
    void setOverlapping(bool on) { setBit(OverlappingBit, on); }
    bool isShellOverlap() const { return m_flags & ShellOverlapBit; }
    void setShellOverlap(bool on) { setBit(ShellOverlapBit, on); }
    bool isIntersecting() const { return m_flags & IntersectingBit; }
    void setIntersecting(bool on) { setBit(IntersectingBit, on); }

    int passState() const { return static_cast<int>((m_flags & PassStateMask) >> PassStateShift); }
    // Stores s mod 8.
    void setPassState(int s)
    {
        m_flags = (m_flags & ~PassStateMask) | ((static_cast<std::uint32_t>(s) & 7u) << PassStateShift);
    }
    // Support surface index + 1, 0 for none.
    std::uint32_t surfaceNumber() const { return m_flags >> SurfaceNumberShift; }
    void setSurfaceNumber(std::uint32_t n)
    {
        m_flags = (m_flags & ((1u << SurfaceNumberShift) - 1)) | (n << SurfaceNumberShift);
    }

    // --- plain accessors ------------------------------------------------------

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

    StlShell *shell() const { return m_shell; }
    void setShell(StlShell *shell) { m_shell = shell; }

    // Slot i is 0, 1 or 2. setVertex leaves the vertex's triangle list alone.
    StlVertex *vertex(int i) const { return m_vertices[i]; }
    void setVertex(int i, StlVertex *v) { m_vertices[i] = v; }
    StlEdge *edge(int i) const { return m_edges[i]; }
    void setEdge(int i, StlEdge *e) { m_edges[i] = e; }

    // Null until computed or set.
    Point3d *normal() { return (m_flags & HasNormalBit) ? &m_normal : nullptr; }
    const Point3d *normal() const { return (m_flags & HasNormalBit) ? &m_normal : nullptr; }
    void setNormal(const Point3d &n)
    {
        m_normal = n;
        m_flags |= HasNormalBit;
    }
    // The zero vector when there is no normal.
    void getNormal(Point3d &out) const { out = (m_flags & HasNormalBit) ? m_normal : Point3d(); }

    IntersectionRecord *intersections() const { return m_intersections; }
    bool hasIntersectionRecord() const { return m_intersections != nullptr; }
    // The record lists at least one intersecting triangle.
    bool hasIntersections() const;

    // --- adjacency --------------------------------------------------------------

    // Slot 0-2 of e, -1 when e is none of the triangle's edges.
    int edgeIndex(const StlEdge *e) const;
    // Slot of the edge joining a and b in either order: {v0,v1} 0, {v1,v2} 1, {v2,v0} 2; else -1.
    int edgeSlotOf(const StlVertex *a, const StlVertex *b) const;
    // The live (not Retired) edge of the triangle whose ends are a and b; null if none.
    StlEdge *edgeBetween(const StlVertex *a, const StlVertex *b) const;
    // The edge across from v, null when v is not a vertex of the triangle.
    StlEdge *edgeOpposite(const StlVertex *v) const;
    // The first vertex that is neither a nor b; null if none.
    StlVertex *otherVertex(const StlVertex *a, const StlVertex *b) const;
    void replaceEdge(const StlEdge *oldEdge, StlEdge *newEdge);
    // Exchanges vertex slots 1 and 2 and edge slots 0 and 2; normal and flags stay.
    void reverseWinding();
    bool hasSameVertices(const StlTriangle &t) const;
    // e joins both triangles and they run along it in opposite directions.
    bool isConsistentAcross(const StlEdge *e, const StlTriangle &t) const;
    bool hasBorderEdge() const;
    bool hasTwoBorderEdges() const;
    void detachFromVertices();
    void detachFromEdges();
    // Lists the triangle in each of its edges that does not list it yet; returns 1.
    int attachToEdges();
    // Sets the scratch bits of the three vertices.
    void setVertexScratch(int s);

    // --- geometry (StlTriangleGeometry.cpp) -------------------------------------

    // Stores the unit normal of (v1 - v0) x (v2 - v0) and returns the length that
    // normalising reported: 0 for a degenerate triangle, exactly 1 near unit length.
    double computeNormal();
    // Half the length that normalising the same cross product reports.
    double area() const;

private:
    // Marks m_normal as present. A spare bit of the word, hidden from flags().
    static constexpr std::uint32_t HasNormalBit = 1u << 8;

    void setBit(std::uint32_t bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }
    int vertexSlot(const StlVertex *v) const;

    std::uint32_t m_flags = 0;
    std::int32_t m_index = 0;
    IntersectionRecord *m_intersections = nullptr; // owned
    StlShell *m_shell = nullptr;
    Point3d m_normal;
    StlEdge *m_edges[3] = {};
    StlVertex *m_vertices[3] = {};
};
