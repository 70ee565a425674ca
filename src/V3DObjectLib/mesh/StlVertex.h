#pragma once

#include "Point3d.h"
#include "PointerList.h"
#include "RecordPool.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

enum class EdgeKind : std::int32_t;
class MeshCopyStore;
class StlEdge;
class StlObject;
class StlShell;
class StlTriangle;

// One vertex of a mesh: its position and every triangle that uses it.
//
// The triangle list keeps up to eight entries inside the record (a typical vertex
// joins about six triangles) and moves to the heap beyond that; its count is 32-bit
// and has no limit. Records come from a process-wide pool (see RecordPool).
//
// Member functions are grouped by topic: StlVertex.cpp holds the record, its list and
// its accessors; the vertex operations on the mesh go in the files named at their
// groups below.
class StlVertex : public PooledRecord<StlVertex>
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
    // Two positions are one when every coordinate differs by at most 1e-6 and the squared
    // distance is at most 1e-12.
    static bool isAt(const Point3d &a, const Point3d &b) { return a.isSame(b); }

    // Position in the owner object's vertex list; -1 until the object adds the vertex.
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

    // The two scratch bits of the running pass.
    int flags() const { return m_scratch; }
    // Stores s mod 4.
    void setFlags(int s) { m_scratch = static_cast<std::uint8_t>(static_cast<unsigned>(s) & 3u); }
    // The triangle reduction's wave mark: the wave of the latest removal scheduled in
    // this vertex's neighbourhood, 0 for none (see RemovalSchedule).
    int removalWave() const { return m_removalWave; }
    void setRemovalWave(int w) { m_removalWave = static_cast<std::uint8_t>(w); }

    // Byte i: red, green, blue and a fourth byte.
    std::uint8_t colour(int i) const { return m_colour[i]; }
    void setColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        m_colour[0] = red;
        m_colour[1] = green;
        m_colour[2] = blue;
    }

    // Live triangles are those whose deleted bit is clear; the normal sum is the sum of
    // their stored normals.

    // --- queries (StlVertexOperations.cpp) --------------------------------------------

    // The first live edge to w among the live triangles, in list order; null when none.
    StlEdge *edgeTo(const StlVertex *w) const;
    // The object of the first triangle's shell; null when there is none.
    StlObject *object() const;
    Point3d normalSum() const;
    // At one position with w: within 1e-6 per axis and 1e-12 squared.
    bool isAt(const StlVertex &w) const { return position().isSame(w.position()); }
    // Each coordinate within 1e-9 of w's.
    bool isAtLoose(const StlVertex &w) const
    {
        return std::fabs(x - w.x) <= 1e-9 && std::fabs(y - w.y) <= 1e-9 && std::fabs(z - w.z) <= 1e-9;
    }
    // The normal sum made unit (zero without live triangles); out is left alone while the
    // vertex never had a triangle.
    void averageNormal(Point3d &out) const;
    bool hasLiveTriangle() const;
    bool isUnused() const;
    // True without live triangles.
    bool allLiveTrianglesMarked() const;
    bool hasMarkedTriangle() const;
    // Inside the cube (corner, size) grown by t, bounds included.
    bool isInBox(const Point3d &corner, double size, double t) const;
    // The position against the cube (minimum corner, edge): -1 outside it grown by 1e-6,
    // 1 at its minimum corner, else 0, as the free compareToBox (GeometryTests3d.h).
    int compareToBox(const Point3d &cubeMin, double edge) const;
    // The distinct other vertices of every listed triangle, deleted ones included.
    void collectNeighbourVertices(std::vector<StlVertex *> &out) const;

    // --- position and normals (StlVertexOperations.cpp) --------------------------------

    void translate(const Point3d &d);
    // Coordinate by coordinate.
    void scaleBy(const Point3d &s);
    void rotateBy(const Matrix3d &m);
    void recomputeNormals();

    // --- topology changes (StlVertexOperations.cpp, StlVertexMerge.cpp) -----------------

    // Every live triangle with this vertex and w takes e as the edge between them and is
    // listed in it.
    void attachEdge(StlEdge *e, const StlVertex *w);
    // Moves every live triangle onto w (StlTriangle::replaceVertex), then frees the list;
    // the scratch bits stay.
    void mergeInto(StlVertex *w);
    // True when mergeInto(w) would delete a live triangle without w because w flattens it:
    // the surface would open there.
    bool mergeFlattensATriangle(const StlVertex *w) const;
    // Retires every live triangle from the object, appending its edge opposite this
    // vertex to ring (triangle reduction).
    void removeFan(StlObject &object, std::vector<StlEdge *> &ring);
    // As removeFan; first the far ends of Crease edges at this vertex get scratch 2.
    void removeCreaseFan(StlObject &object, std::vector<StlEdge *> &ring);
    // Every live triangle not in pass state 4 that faces along d toggles its mark, gets
    // state 4 and is appended to list.
    void markFacing(const Point3d &d, std::vector<StlTriangle *> &list);
    // Live triangles not in state 1, 2 or 4 get state s; s = 3 advances them instead
    // (0 to 3, 3 to 6, 6 to 2, 5 to 0, 7 to 2).
    void setPassStates(int s);

    // --- intersection records (split/StlVertexIntersectionPoints.cpp) --------------------

    // Before the vertex moves to p: every live triangle, from the last list entry to the
    // first, moves its recorded intersection points with it (a degenerate one leaves the
    // mesh). The vertex itself does not move.
    void moveIntersectionPoints(const Point3d &p);

    // --- support surfaces (support/StlVertexSurfaceQueries.cpp) -------------------------

    // False when a vertex of one of the live surface triangles around it lies more than
    // 0.0001 below this vertex; true otherwise.
    bool isLowestOfSurface() const;
    // The step of an outline trace of surface k in the horizontal plane: the next
    // vertex along an outline edge (scratch state 2) of this vertex's triangles of
    // surface k. edge holds the incoming edge and receives the one taken. Among several
    // candidates the smallest counter-clockwise turn from the incoming edge wins, else
    // the largest clockwise one. Null when there is no candidate.
    StlVertex *nextOutlineVertex(std::uint32_t k, StlEdge *&edge) const;

    // --- undo snapshots (undo/StlVertexSnapshots.cpp) -------------------------------------

    // Every live listed triangle in pass state 0 gets state 1 and a snapshot in the store,
    // with its three edges and three corners (each saved once per recording). Returns the
    // number saved. Throws std::bad_alloc.
    std::uint32_t saveTrianglesTo(MeshCopyStore &store) const;

    // --- removal costs (StlVertexCosts.cpp) ----------------------------------------------

    // Squared distance from the mean plane of the fan; -1 when there is none.
    double planeCost() const;
    // Squared distance from the segment between the two Crease neighbours; -1 unless
    // there are exactly two.
    double creaseCost() const;
    // The same for Border neighbours; HUGE_VAL unless there are exactly two.
    double borderCost() const;

    // --- border walks (StlVertexBorderWalk.cpp) ---------------------------------------------

    // The next vertex of a border loop: the far end of an unvisited (flag 1 clear) Border
    // edge that ends here in its triangle's winding. edge holds the incoming edge and
    // receives the chosen one; null when there is none. Among several edges the turn rule
    // decides.
    StlVertex *nextBorderVertex(StlEdge *&edge) const;
    // The same walk the other way: the far end of an unvisited Border edge that starts here
    // in its triangle's winding.
    StlVertex *previousBorderVertex(StlEdge *&edge) const;
    // Unvisited Border edges that start or end here and run across d.
    StlVertex *nextBorderVertexAcross(const Point3d &d, StlEdge *&edge) const;
    // Unvisited Border edges that start here and run across d; the turn is judged against
    // the negated normal sum.
    StlVertex *previousBorderVertexAcross(const Point3d &d, StlEdge *&edge) const;
    // Unvisited edges of the shell's live triangles ending here that border the shell:
    // Border edges, or NonManifold ones with one triangle in it. An edge ends here in the
    // shell's winding: its triangle's own, reversed for a triangle of the inverted class.
    // reverse negates the normal sum.
    StlVertex *nextShellBorderVertex(StlEdge *&edge, const StlShell *shell, bool reverse) const;

private:
    void retireFan(StlObject &object, std::vector<StlEdge *> &ring, bool keepCreases);
    void markCreaseNeighbours(const StlTriangle &t);
    // Edges of the given kind at this vertex: squared distance from the segment between
    // their two far ends, -1 unless there are exactly two.
    double lineCost(EdgeKind kind) const;

    PointerList<StlTriangle, 8> m_triangleList;
    std::int32_t m_index = -1;
    std::uint8_t m_colour[4] = {255, 255, 255, 255};
    std::uint8_t m_scratch = 0;
    std::uint8_t m_triangleState = 0;
    std::uint8_t m_removalWave = 0;
};
