#pragma once

#include "Point2D.h"
#include "PointerList.h"
#include "RecordPool.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Point3d;
class StlObject;
class StlShell;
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
// its accessors; StlEdgeOperations.cpp the walks, measures and tests,
// StlEdgeExtraVertices.cpp the resolution of vertices found lying on the edge,
// holes/StlEdgeHoleTrace.cpp the hole tracing of its shells,
// support/StlEdgeSurfaceQueries.cpp the support-surface queries and
// support/StlEdgeSectionWalks.cpp the section walks.
class StlEdge : public PooledRecord<StlEdge>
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
    // Inline: the edge lookup of every mesh build asks it for each triangle around a vertex.
    StlVertex *vertex(int i) const
    {
        if (i < 0 || static_cast<std::uint32_t>(i) >= vertexCount())
            return nullptr;
        return m_vertexList.at(m_vertexState, static_cast<std::uint32_t>(i));
    }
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

    // Number given by the support-surface outline tracing: a surface id, which has 20
    // bits.
    std::uint32_t index() const { return m_index; }
    void setIndex(std::uint32_t i) { m_index = i; }

    // The four scratch bits as one state (0 none, 2 outline edge of a support surface)…
    int state() const { return m_scratch & ScratchMask; }
    void setState(int s) { m_scratch = static_cast<std::uint8_t>(static_cast<unsigned>(s) & ScratchMask); }
    // Both at once, for a mark that other threads may make at the same moment, each
    // with the same values.
    void setStateAndIndexShared(int s, std::uint32_t i)
    {
        __atomic_store_n(&m_scratch, static_cast<std::uint8_t>(static_cast<unsigned>(s) & ScratchMask),
                         __ATOMIC_RELAXED);
        __atomic_store_n(&m_index, i, __ATOMIC_RELAXED);
    }
    // …or as three single flags: k = 0 bit 0, k = 1 bit 1, any other k bit 2.
    bool flag(int k) const { return m_scratch & flagBit(k); }
    void setFlag(int k, bool on)
    {
        m_scratch = static_cast<std::uint8_t>(on ? (m_scratch | flagBit(k)) : (m_scratch & ~flagBit(k)));
    }

    // --- walking across the edge (StlEdgeOperations.cpp) -----------------------------

    // The triangle paired with t (entries 0-1, 2-3 …), null when t is unpaired or not
    // listed. With t null: the first entry with a shell, else entry 0.
    StlTriangle *otherTriangle(const StlTriangle *t) const;
    // The first entry other than t in t's shell (entry 0 for t null); null when none.
    StlTriangle *neighbourInShell(const StlTriangle *t) const;
    // The first entry other than t in another shell (entry 0 for t null); null when none.
    StlTriangle *neighbourInOtherShell(const StlTriangle *t) const;
    // For a Regular edge, the triangle that is not t; null for any other kind.
    StlTriangle *otherTriangleOfPair(const StlTriangle *t) const;
    int trianglesInShell(const StlShell *s) const;
    // The object of the first triangle's shell; null when there is none.
    StlObject *object() const;

    // --- hole tracing (holes/StlEdgeHoleTrace.cpp) ------------------------------------

    // Every entry's shell, in list order, traces the hole loop that starts at this edge
    // (StlShell::traceHoleLoop); entries without a shell are passed over.
    void traceHolesOfShells();

    // --- measures and tests (StlEdgeOperations.cpp) -----------------------------------

    double length() const;
    double squaredLength() const;
    // End 1 minus end 0.
    void direction(Point3d &out) const;
    void midpoint(Point3d &out) const;
    // End 1 when p is strictly nearer to it, else end 0.
    StlVertex *nearerEnd(const Point3d &p) const;
    // The first vertex of t that is neither end; null when none.
    StlVertex *thirdVertexOf(const StlTriangle &t) const;
    // p lies in the closed ball that has the edge as its diameter.
    bool sphereContains(const Point3d &p) const;
    // p is an end, or lies within a squared distance of 1e-6 of the edge's line.
    bool isOnLine(const StlVertex *p) const;
    // The edge, seen from above, touches the square (corner, size).
    bool touchesSquare(const Point2D &corner, double size) const;
    // The edge meets the cube (corner, size) grown by t on every side.
    bool touchesCube(const Point3d &corner, double size, double t) const;

    // --- support-surface queries (support/StlEdgeSurfaceQueries.cpp) -----------------

    // A surface triangle carries a surface number, a plain one none; a live triangle is
    // not deleted. The third vertex of a triangle is the one that is neither end.

    // For the first listed triangle of surface k that holds this edge in slot j: whether
    // its vertex slot j is end 0 (the edge runs along that triangle's winding); true
    // when there is no such triangle.
    bool runsWithSurfaceTriangle(std::uint32_t k) const;
    // Live surface triangles of shell s: with one triangle 1 or 0; with two, the count of
    // those that qualify, the second counting only when both carry the same surface
    // number; with three or more 1 when any qualifies; 0 otherwise.
    int liveSurfaceTrianglesOfShell(const StlShell *s) const;
    // The first live surface (plain) triangle other than t; null when none.
    StlTriangle *firstSurfaceTriangleExcept(const StlTriangle *t) const;
    StlTriangle *firstPlainTriangleExcept(const StlTriangle *t) const;
    // For a Regular or Crease edge, the one of its two triangles that is not in surface
    // k when exactly one of them is; otherwise null.
    StlTriangle *triangleOutsideSurface(std::uint32_t k) const;
    // The number of listed triangles of surface k is not 1.
    bool isNotSurfaceOutline(std::uint32_t k) const;
    // A nearly level edge (slope at most 5 degrees, squared length at least 0.001) whose
    // first two triangles are surface triangles that both rise from it: each far vertex
    // lies at least 0.001 above the edge's line at its foot. The bottom of a valley.
    bool isHorizontalValley() const;
    // A live plain triangle's third vertex lies strictly below the lower end.
    bool hasPlainNeighbourBelow() const;
    // … more than 0.001 below it.
    bool hasPlainNeighbourClearlyBelow() const;
    // The same over every listed plain triangle, deleted ones included.
    bool hasAnyPlainNeighbourClearlyBelow() const;

    // --- section walks (support/StlEdgeSectionWalks.cpp) ------------------------------

    // Both walk in the vertical plane through v (a point on this edge) whose normal is
    // the horizontal direction d, and append the positions they pass to points, v first.
    // A walk ends where no triangle continues it, when it comes back to v, or after
    // three steps per triangle it walks, so a section that closes on itself or a
    // tangled mesh cannot hold it.

    // Through live surface triangles, forward along (d.y, -d.x, 0).
    void traceSurfaceSection(const Point3d &v, const Point3d &d, std::vector<Point3d> &points) const;
    // Through live plain triangles, downwards; a point higher than the one before it is
    // dropped, and two coinciding points end the walk.
    void traceDownwardSection(const Point3d &v, const Point3d &d, std::vector<Point3d> &points) const;

    // --- changing the edge (StlEdgeOperations.cpp, StlEdgeExtraVertices.cpp) -----------

    // Vertex-list entry i (below the count) := v; the triangles are not told.
    void setVertex(int i, StlVertex *v) { m_vertexList.set(m_vertexState, static_cast<std::uint32_t>(i), v); }
    // An edge of exactly two triangles becomes Crease when their normals' dot product is
    // below cosLimit, else Regular. Other edges, Retired ones included, stay as they are.
    void classifyCrease(double cosLimit);
    // Every live triangle of this edge names e2 instead and is listed in e2; this edge
    // keeps its list.
    void moveTrianglesTo(StlEdge *e2);
    // Discards from the object every later entry that uses the same three vertices as an
    // earlier one.
    void removeDuplicateTriangles(StlObject &object);
    // Merges waiting vertices that lie within a squared distance of 2.5e-9 of an end
    // into that end. At the first one inside the edge, moved onto its line, every live
    // triangle of the edge is split (StlTriangle::splitAt) and the edge is retired: 1.
    // Else 0.
    int resolveExtraVertices();
    // The stitching variant: the reach is the smaller of length / 5 and x (no normals
    // recomputed after a merge). At the first vertex beyond the reach the triangles are
    // split with StlTriangle::splitAtJoiningShells (absorbed shells to removedShells, or
    // destroyed when it is null), or, for an edge too short to split, none is; either
    // way the edge is retired: 1. Else 0.
    int resolveExtraVerticesWithin(double x, std::vector<StlShell *> *removedShells);

private:
    static constexpr unsigned ScratchMask = 0x0F;
    static constexpr unsigned flagBit(int k) { return k == 0 ? 1u : (k == 1 ? 2u : 4u); }
    void setKindFromCount(std::uint32_t count);

    // The four small fields and the index share one word.
    std::uint8_t m_scratch = 0;
    std::int8_t m_kind = static_cast<std::int8_t>(EdgeKind::Regular);
    std::uint8_t m_vertexState = 0;
    std::uint8_t m_triangleState = 0;
    std::uint32_t m_index = 0;
    PointerList<StlVertex, 2> m_vertexList;
    PointerList<StlTriangle, 2> m_triangleList;
};
