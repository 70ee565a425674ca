#pragma once

#include "Point2D.h"
#include "Point3d.h"
#include "RecordPool.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <vector>

class IntersectionRecord;
struct IntersectionSegment;
class MeshCopyStore;
struct NearPairRecord;
class StlEdge;
class StlObject;
class StlShell;
class StlVertex;
struct TriangleSnapshot;
struct VertexPairRecord;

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
// StlTriangle.cpp (records, flags, adjacency), StlTriangleGeometry.cpp (normal and
// area), split/StlTriangleSplitting.cpp (splits at a vertex on an edge, neighbour
// tests), split/StlTriangleIntersections.cpp (recording crossings, replacing a crossed
// triangle by its pieces); the further geometric queries and tests go in the files named at their groups.
class StlTriangle : public PooledRecord<StlTriangle>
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
        // Deleted and taken out of its shell's lists (a split or a shell's removal);
        // restoring lists it again. A deleted triangle without it is still listed.
        UnlistedBit = 1u << 6,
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


    // --- copies -----------------------------------------------------------

    // Every field of t, with a copy of its normal and no intersection record (undo).
    void snapshotFrom(const StlTriangle &t);
    // A new unlinked triangle for a copied object, made in `record` (a block of the
    // triangle pool): flag bits 0-4 and the normal.
    StlTriangle *cloneForCopy(void *record) const;
    // Exchanges the complete contents of the two records.
    void swapContents(StlTriangle &other);
    // When this triangle has an intersection record, clone (its copy in object) gets a
    // record of its own naming the triangles of object at the same indices.
    void copyIntersectionRecordTo(StlTriangle &clone, const StlObject &object) const;
    // Creates the intersection record when there is none and lists t in it (no
    // duplicates; a full record refuses it).
    void addIntersectingTriangle(StlTriangle *t);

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
    bool isUnlisted() const { return m_flags & UnlistedBit; }
    void setUnlisted(bool on) { setBit(UnlistedBit, on); }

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
    // The record, made when there is none.
    IntersectionRecord &makeIntersectionRecord();
    // Frees the record; none afterwards.
    void deleteIntersectionRecord();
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

    // Stores the unit normal of (v1 - v0) x (v2 - v0), divided by its own length however
    // small (Point3d::normalizeByLength), and returns that length: 0, with the zero
    // normal, only for a cross product that is exactly zero.
    double computeNormal();
    // Half the length of the same cross product.
    double area() const;

    // The queries below read the three vertices and, where they use it, the stored
    // normal; a triangle without a normal answers as one with the zero normal.

    // --- measures (StlTriangleMeasures.cpp) ---------------------------------------

    void centroid(Point3d &out) const;
    void bounds(Point3d &min, Point3d &max) const;
    // Smallest and largest coordinate k of the vertices.
    void rangeAlong(int k, double out[2]) const;
    // rangeAlong for the axes (k + 1) mod 3 and (k + 2) mod 3, as two-dimensional corners.
    void rangesAcross(int k, Point2D &min, Point2D &max) const;
    // Grows the box (min, max) to contain the three vertices.
    void extendBox(Point3d &min, Point3d &max) const;
    // Two slots hold one vertex record, or two vertices lie at one place (fuzzy).
    bool hasCoincidentVertices() const;
    // The smallest squared distance of a vertex from the line through the other two.
    double minSquaredHeight() const;
    // Slot of the lowest vertex when its height is below limit and under a quarter of the
    // largest height (a cap); else -1.
    int capVertex(double limit) const;
    // Slot of the lowest vertex when its height is below limit and no neighbour across an
    // edge lies within cosLimit of the triangle's plane; else -1.
    int sliverVertex(double cosLimit, double limit) const;

    // --- point location (StlTriangleLocation.cpp) --------------------------------

    // 1-3 at vertex 0-2, 4-6 on edge 0-2 between its ends, 0 inside, -1 outside.
    int locatePoint(const Point3d &p) const;
    // p lies on the inner side of every edge, within 1e-12.
    bool containsPoint(const Point3d &p) const;
    // 1-3 for the first edge 0-2 that p lies clearly outside of (1e-6); 0 when none.
    int outsideEdge(const Point3d &p) const;
    // The projection of p onto the triangle's plane lies inside or on it.
    bool containsProjection(const Point3d &p) const;
    // Seen from above (x and y only), p lies inside or on it.
    bool containsXY(const Point3d &p) const;
    // containsXY in the projection that drops axis k.
    bool containsAlongAxis(int k, const Point3d &p) const;
    // For p in the triangle's plane: p lies between edges 0 and 1 on the line through
    // it parallel to edge 2.
    bool containsAlongParallel(const Point3d &p) const;
    // Ties keep the lower slot.
    StlVertex *nearestVertex(const Point3d &p) const;
    StlVertex *farthestVertex(const Point3d &p) const;
    // Edge 0-2 nearest to p among those p projects into; ties keep the lower slot.
    int nearestEdge(const Point3d &p) const;
    // Squared distance from p to the closed triangle.
    double squaredDistanceToPoint(const Point3d &p) const;

    // --- heights (StlTriangleHeights.cpp) -------------------------------------

    // z of the triangle over (x, y); -1 when there is none (outside, or near vertical).
    double heightAt(double x, double y) const;
    // The height over p in out; true when it lies above p (1e-6).
    bool heightAbove(const Point3d &p, double &out) const;
    // Coordinate k of the plane at p, which holds the coordinates of the axes
    // (k + 1) mod 3 and (k + 2) mod 3: whether an axis-parallel ray through p crosses
    // this triangle, a fold along an edge being counted once.
    bool heightAlongAxis(int k, const Point2D &p, double &out) const;

    // --- lines, rays and segments (StlTriangleLines.cpp) --------------------------

    // The segment p to p + d crosses the triangle, at out.
    bool intersectSegment(const Point3d &p, const Point3d &d, Point3d &out) const;
    // The line through p along d crosses the triangle, at out.
    bool intersectLine(const Point3d &p, const Point3d &d, Point3d &out) const;
    // The segment a-b crosses the triangle moved down by h at out, seen from above.
    bool segmentHitsLowered(double h, const Point3d &a, const Point3d &b, Point3d &out) const;
    // The half-line from p along d crosses the inside.
    bool rayHits(const Point3d &p, const Point3d &d) const;
    // The line through p along d passes within r of the triangle (the marking brush).
    bool lineWithin(const Point3d &p, const Point3d &d, double r) const;
    // lineWithin for a line through p along axis k.
    bool axisLineWithin(const Point3d &p, int k, double r) const;
    // The segment from start along direction, lying in the triangle's plane, meets the
    // triangle: at start when it starts inside, else where it enters.
    bool meetsSegmentInPlane(const Point3d &start, const Point3d &direction, Point3d &hit) const;

    // --- orientation (StlTriangleOrientation.cpp) --------------------------------

    // Reverses the winding and the normal, toggles the inverted bit and classifies the
    // three edges again (crease angle 20 degrees).
    void flipOrientation();

    // --- pair tests (StlTrianglePairTests.cpp) ------------------------------------

    // The bounding boxes overlap, with 1e-6 of slack.
    bool boxesOverlap(const StlTriangle &t) const;
    // 0 no shared vertex record; 1-3 exactly one, at this triangle's slot 0-2; -1 two
    // (a shared edge); -2 three or more.
    int sharedVertexCode(const StlTriangle &t) const;
    // 1 when two triangles that share no vertex cross; touching ones do not.
    int intersects(const StlTriangle &t) const;
    // 1 when two triangles that share exactly the vertex at slot cross.
    int intersectsAtSharedVertex(const StlTriangle &t, int slot) const;
    // Coplanar within one degree (and 0.00001 when no vertex is shared) and overlapping.
    bool isCoplanarOverlap(const StlTriangle &t) const;
    bool isNearlyCoplanar(const StlTriangle &t, double cosLimit, double distLimit) const;
    // Overlap of two coplanar triangles, touching not counted.
    bool overlapsInPlane(const StlTriangle &t) const;
    // An edge of this triangle separates t from it in the projection that drops axis k.
    bool separatesInPlane(const StlTriangle &t, int k) const;

    // --- box and plane tests (StlTriangleBoxPlaneTests.cpp) -----------------------

    // The triangle meets the cube (corner, size) grown by 0.0001 * size on every side.
    bool overlapsBox(const Point3d &corner, double size) const;
    // The points where the plane meets the triangle, 0, 1 or 2 of them, in out; two are
    // ordered along normal x plane normal. A plane containing the triangle gives 0.
    int planeSection(const Point3d &point, const Point3d &normal, Point3d out[2]) const;
    // Orders the two section points so that out[1] - out[0] runs along n x planeNormal.
    void orientSection(const Point3d &planeNormal, Point3d out[2]) const;

    // --- support-surface queries (support/StlTriangleSurfaceQueries.cpp) ---------------

    // A surface triangle carries a surface number; the neighbour across an edge is the
    // edge's neighbourInShell. These read the stored normal.

    // -1 when the normal's z exceeds -0.5 (the triangle faces less than 60 degrees away
    // from straight down); otherwise the sum of the three vertices' z.
    double downwardZSum() const;
    // Edge neighbours that are surface triangles or whose normal's z is below z.
    int countSteepOrSurfaceNeighbours(double z) const;
    // Edge neighbours whose own countSteepOrSurfaceNeighbours(z) exceeds 1.
    int countNeighboursWithTwo(double z) const;
    // Scratch state 0 on each edge across which lies a surface triangle…
    void clearSurfaceSideEdges();
    // …or a triangle that counts as one.
    void clearSurfaceSideEdges(const std::function<bool(const StlTriangle &)> &countsAsSurface);

    // --- undo snapshots (undo/StlTriangleSnapshots.cpp) ------------------------------

    // The snapshot's edge slots (corners) := the store's snapshots of this triangle's
    // edges (vertices), slot by slot; null for a slot without one.
    void saveEdgesTo(MeshCopyStore &store, TriangleSnapshot &snapshot) const;
    void saveVerticesTo(MeshCopyStore &store, TriangleSnapshot &snapshot) const;

    // --- vertex merging (StlVertexMerge.cpp) --------------------------------------

    // Puts w in the place of v, with the edges that follow. A triangle that already has
    // w, or would collapse, is soft-deleted from its object instead. 1 when v was
    // replaced, else 0.
    int replaceVertex(StlVertex *v, StlVertex *w);
    // True when w, not yet a corner, in the place of v would lie on the line through the
    // other two corners, so that replaceVertex deletes the triangle.
    bool flattensOnReplacing(const StlVertex *v, const StlVertex *w) const;

    // --- splitting at a vertex on an edge (split/StlTriangleSplitting.cpp) ---------------

    // Splits the triangle at w, which lies on its edge e (T-junction repair): the
    // triangle keeps the part at e's first end, a new triangle in its shell (with its
    // pass state and bits 2-4) takes the rest; edges through w are found or made, and e
    // keeps listing this triangle for the caller to retire. Extra vertices of e listed
    // after w go to the new edge on their side of w. When w is the vertex opposite e the
    // triangle is soft-deleted instead: 1. Otherwise 0, or -1 with nothing changed when
    // e is not an edge of the triangle, w is null or one of e's ends, or the triangle
    // belongs to no object.
    int splitAt(StlEdge *e, StlVertex *w);
    // splitAt for the stitching pass: the pass state is not inherited, new edges from
    // e's ends to w join the border-edge list, and existing ones that lead into another
    // shell join the two shells (the smaller into the larger, this one's on a tie). Each
    // absorbed shell leaves the object and is appended to removedShells, or destroyed
    // when that is null.
    int splitAtJoiningShells(StlEdge *e, StlVertex *w, std::vector<StlShell *> *removedShells);
    // For a triangle just soft-deleted: its live neighbours across its edges still reach
    // each other through the live triangles around its three vertices. True with at most
    // one neighbour. Pass states must be 0 on entry and are 0 again afterwards.
    bool neighboursStayConnected() const;
    // Every other triangle listed by the three vertices (deleted ones included) into out;
    // returns its size.
    int collectNeighbours(std::set<StlTriangle *> &out) const;

    // --- intersection recording (split/StlTriangleIntersections.cpp) ---------------------
    //
    // The record is this triangle's cut record (IntersectionRecord). Lone points are the
    // vertex pairs of crossings that shrank to a point.

    // The record lists t.
    bool isRecordedIntersection(const StlTriangle *t) const;
    // Takes the segment: its kind from the location codes a and b of its ends here, then
    // into the record (made when absent), which refuses a segment of no length.
    void addIntersectionSegment(IntersectionSegment *segment, int a, int b);
    // t leaves the record's triangle list (nothing without a record).
    void forgetIntersectingTriangle(const StlTriangle *t);
    // Every triangle the record lists forgets this one.
    void withdrawFromIntersections();
    // For two triangles sharing no vertex: an edge of one lying in the other's plane is
    // recorded as a segment of the other (false). Otherwise, when they cross, vertices
    // near the other plane are paired: with a vertex (kind 0) or the inside (kind 2) into
    // pairs, with an edge as that edge's extra vertex; each gets scratch 1. True when
    // the two cross.
    bool prepareIntersectionWith(StlTriangle *t, std::deque<NearPairRecord> &pairs);
    // The segment along which this triangle and t cross, in both records; a vertex within
    // 1e-6 of the other plane is moved onto it first. A crossing that shrinks to a point
    // goes to lonePoints. True when a segment was recorded.
    bool recordIntersectionWith(StlTriangle *t, std::vector<VertexPairRecord> &lonePoints);
    // The segments with every listed triangle (each then forgets this one), resolved; the
    // list is emptied.
    void resolveIntersections(std::vector<VertexPairRecord> &lonePoints);
    // The segments resolved alone, for a record without listed triangles.
    void assembleIntersectionLoops();
    // Replace the triangle by the fill of its pieces and delete the record: the repair
    // (pieces like this one), the cuts (segment ends remapped onto the object's vertices
    // with remap, cut edges NonManifold) and the perforation (mesh triangles in this
    // shell, appended to created). Nothing without a record, or for a deleted triangle
    // in splitByIntersections. When the segments divide no piece the triangle is kept
    // uncut, back in the mesh, with one log line: false. Else true.
    bool removeResolved();
    bool splitByIntersections(bool remap);
    bool finishIntersections(StlObject &object, std::vector<StlTriangle *> &created);
    // Vertex slot is about to move to p: recorded points on the two edges at it follow
    // (0), or the triangle, degenerate, is taken out (-1). 0 without a record.
    int moveIntersectionPoints(int slot, const Point3d &p);
    // a and b both lie on one edge strictly between its ends (1e-12 squared).
    bool sharesEdgeWithPoints(const Point3d &a, const Point3d &b) const;

private:
    bool replaceByPieces(bool repair, bool remap);
    void keepUncut(StlObject &object);
    enum class SplitMode { Repair, JoiningShells };
    int splitOnEdge(StlEdge *e, StlVertex *w, SplitMode mode, std::vector<StlShell *> *removedShells);

    // Marks m_normal as present. A spare bit of the word, hidden from flags().
    static constexpr std::uint32_t HasNormalBit = 1u << 8;

    void setBit(std::uint32_t bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }
    int vertexSlot(const StlVertex *v) const;
    void replaceEdgeEnds(const StlVertex *v, StlVertex *w);
    void dropCollapsedCorner();

    std::uint32_t m_flags = 0;
    std::int32_t m_index = 0;
    IntersectionRecord *m_intersections = nullptr; // owned
    StlShell *m_shell = nullptr;
    Point3d m_normal;
    StlEdge *m_edges[3] = {};
    StlVertex *m_vertices[3] = {};
};
