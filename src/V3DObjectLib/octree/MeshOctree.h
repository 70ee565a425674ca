#pragma once

#include "Point3d.h"
#include "RecordPool.h"
#include "TriangleHeight.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <vector>

struct Matrix4d;
struct NearPairRecord;
class PerforatingCutter;
class PlaneCutSink;
class StlObject;
class StlShell;
class StlTriangle;
class StlVertex;
struct VertexPairRecord;

// One node of the loose 2x2x2 tree over a mesh's vertices and triangles; the tree is
// its root node. A node does not store its cube: every operation receives the node's
// lower corner and side and hands each child its own, so a node stays a small record
// of counts, children and two pointer arrays. Child (i, j, k), each 0 or 1, has the
// corner corner + (i, j, k) x side / 2 and index 4i + 2j + k; children are always
// visited in index order.
//
// Only leaves hold items. A vertex is stored in the first leaf, in index order, whose
// cube grown by 1e-6 holds it; a triangle in every leaf whose cube grown by 0.0001 x
// side it overlaps. The tree owns its nodes and their arrays, never the vertices and
// triangles. Walks skip triangles whose deleted bit is set unless said otherwise.
//
// The tree takes no lock: its callers hold the owning object's mutex. Nodes and child
// slot blocks come from record pools: a large mesh's tree is a few hundred thousand of
// each, and the general heap would add its own header to every one.
//
// Member functions are grouped by topic: MeshOctree.cpp (building and upkeep),
// MeshOctreeCoreInsert.cpp (the batch insert on the cores),
// MeshOctreeQueries.cpp (position queries over the tree), MeshOctreeWalks.cpp (pair
// tests of the diagnostics, cut collection), MeshOctreeWindow.cpp (marking through a
// screen window) and split/MeshOctreeCutWalks.cpp (the walks that fill cut records).
class MeshOctree : public PooledRecord<MeshOctree>
{
public:
    // A leaf holding more triangles than this splits, while its depth is below
    // MaxSplitDepth.
    static constexpr std::uint32_t SplitThreshold = 350;
    static constexpr int MaxSplitDepth = 20;

    // clearItems types.
    static constexpr int ClearAll = 0;
    static constexpr int ClearVertices = 1;
    static constexpr int ClearTriangles = 2;

    // A new empty leaf, stored flag set, depth 0, search state 0.
    MeshOctree();
    // Releases the node's arrays and the whole subtree below it.
    ~MeshOctree();
    MeshOctree(const MeshOctree &) = delete;
    MeshOctree &operator=(const MeshOctree &) = delete;

    // --- node record ---------------------------------------------------------

    bool isLeaf() const { return m_flags & LeafBit; }
    bool isStored() const { return m_flags & StoredBit; }
    int depth() const { return (m_flags & DepthMask) >> DepthShift; }
    int searchState() const { return (m_flags & SearchMask) >> SearchShift; }
    // Set on nodes made by cloneNode, null otherwise.
    MeshOctree *parent() const { return m_parent; }
    // Null where absent; i is 0 to 7.
    MeshOctree *child(int i) const { return m_children ? m_children->slot[i] : nullptr; }

    std::uint32_t vertexCount() const { return m_vertexCount; }
    std::uint32_t vertexCapacity() const { return m_vertexCapacity; }
    std::uint32_t triangleCount() const { return m_triangleCount; }
    std::uint32_t triangleCapacity() const { return m_triangleCapacity; }
    StlVertex *const *vertices() const { return m_vertices; }
    StlTriangle *const *triangles() const { return m_triangles; }

    // Lower corner of child i of the node (corner, side).
    static Point3d childCorner(const Point3d &corner, double side, int i);

    // --- building and upkeep (MeshOctree.cpp) ----------------------------------------

    // Frees the node's two arrays.
    void freeLeaf();
    // 1 when the vertex was stored, -1 when it was not: no child holds it, it has a
    // non-finite coordinate, or the cube or cell size is not a positive finite value.
    int insert(double cell, const Point3d &corner, double side, StlVertex *vertex);
    // The stored vertex at the point (1e-6 per axis, 1e-12 squared), or null.
    StlVertex *findVertex(const Point3d &corner, double side, const Point3d &point) const;
    // The stored vertex at the point (created = false) or a new vertex there, stored in
    // its leaf (created = true); null when no child holds the point or it is not finite.
    // The caller owns a created vertex.
    StlVertex *findOrAddVertex(double cell, const Point3d &corner, double side, const Point3d &point,
                               bool &created);
    // 1 when stored in this node, -1 when handed to the children or refused (a missing
    // or non-finite corner, an unusable cube or cell size).
    int insertTriangle(double cell, const Point3d &corner, double side, StlTriangle *triangle);
    // insertTriangle on each triangle of the list in order, giving the same nodes, leaf
    // orders and array sizes, in one descent: a leaf that receives many of them grows
    // its array once. The wall of a drilled hole is thousands of long triangles that
    // all cross one column of leaves. Null and unusable triangles are passed over.
    void insertTriangles(double cell, const Point3d &corner, double side, const std::vector<StlTriangle *> &triangles);
    // insertTriangles with the same nodes, leaf orders and array sizes, the subtrees below
    // the first levels filled on the cores (MeshOctreeCoreInsert.cpp).
    void insertTrianglesOnCores(double cell, const Point3d &corner, double side,
                                const std::vector<StlTriangle *> &triangles);
    // Append to the node's array: 0, or 1 when memory is short (nothing added).
    int addVertex(StlVertex *vertex);
    int addTriangle(StlTriangle *triangle);
    // Moves a leaf's items into its children, created as needed one level deeper.
    void splitLeaf(const Point3d &corner, double side);
    // Copies this subtree into destination; items become the destination object's
    // vertices and triangles of the same indices, arrays exactly as large as needed.
    void cloneNode(MeshOctree &destination, const StlObject &destinationObject) const;
    // At a leaf frees the arrays the type names (ClearAll, ClearVertices,
    // ClearTriangles); at an inner node deletes every child with all it holds.
    void clearItems(int type);
    // Drops the deleted triangles in pass state 1 and the vertices in state 1.
    void purgeDeleted();
    void setSearchState(const Point3d &corner, double side, int state, bool recursive);
    // Adds the number of leaves of the subtree.
    void countLeaves(int &count) const;

    // --- position queries (MeshOctreeQueries.cpp) -----------------------------------
    // Best-so-far arguments are only improved; callers start them as documented.

    // The live triangle whose plane is nearest (below best) and which holds the point's
    // projection; best starts at the search radius.
    void nearestTriangle(const Point3d &corner, double side, const Point3d &point, double &best,
                         StlTriangle *&triangle) const;
    // A live triangle of a leaf within the tolerance holds the point's projection.
    bool projectsIntoTriangle(const Point3d &corner, double side, const Point3d &point, double tolerance) const;
    // On the root: a point of the line marched in steps across the cube passes
    // projectsIntoTriangle.
    bool lineMeetsMesh(const Point3d &corner, double side, const Point3d &start, const Point3d &direction,
                       double step) const;
    // The distance to the nearest hit of the line behind the start (against the
    // direction), when below best; best starts at 1e15.
    void rayHit(const Point3d &corner, double side, const Point3d &start, const Point3d &direction,
                double &best) const;
    // The nearest live triangle other than excluded whose plane the line meets behind
    // the start; true when found is set or a triangle was taken here.
    bool triangleNearSegment(const Point3d &corner, double side, const Point3d &start, const Point3d &direction,
                             const StlTriangle *excluded, StlTriangle *&triangle, Point3d &hit, bool &found,
                             double &bestSquared) const;
    // The nearest foot of a perpendicular from the point onto a live triangle.
    void nearestFootPoint(const Point3d &corner, double side, double radius, const Point3d &point,
                          double &bestSquared, Point3d &foot) const;
    // The stored vertex nearest to the line through linePoint along direction.
    void closestVertexToLine(const Point3d &corner, double side, const Point3d &linePoint,
                             const Point3d &direction, double &bestSquared, StlVertex *&vertex) const;
    // Surface number of the nearest surface triangle over the point in the first leaf,
    // in visiting order, that has one; 0 when none.
    std::uint32_t closestTriangle(const Point3d &corner, double side, const Point3d &point) const;
    // Lowest height at or above -1e-6 over (x, y) on the surface; best starts at
    // 999999999999.
    void lowestSurfaceHeightAt(const Point3d &corner, double side, const Point3d &point, std::uint32_t surface,
                               double &best) const;
    // Lowest height of a down-facing triangle above the point; best starts at
    // 999999999999.
    void downFacingHitAbove(const Point3d &corner, double side, const Point3d &point, double &best) const;
    // Highest height of an up-facing triangle below upper; best starts at -1.
    void upFacingHitBetween(const Point3d &corner, double side, const Point3d &point, double upper,
                            double &best) const;
    // Highest point below upper on an edge of an up-facing triangle (normal z > 0.5) of
    // another surface, within the radius of (x, y) in plan; best starts at -1.
    void hitsWithinRadius(const Point3d &corner, double side, std::uint32_t excludedSurface, const Point3d &point,
                          double radius, double upper, double &best) const;
    // The first crossing of the segment, raised by lift, with a live triangle of the
    // surface; hit is the point of the unraised segment there.
    bool segmentHitOnSurface(const Point3d &corner, double side, std::uint32_t surface, const Point3d &first,
                             const Point3d &last, double lift, Point3d &hit) const;
    // A triangle, deleted or not, blocks the ray; the excluded cell (and with faceFlag
    // the cells touching it face to face) is not entered. The node's own cube follows
    // the ray.
    bool rayBlocked(const Point3d &excludedCorner, double excludedSide, const Point3d &start,
                    const Point3d &direction, const Point3d &corner, double side, bool faceFlag) const;
    // Any triangle of this leaf, deleted or not, is hit by the ray.
    bool leafHitByRay(const Point3d &start, const Point3d &direction) const;
    // The live triangles hit by the ray go into the collector; without one the answer
    // is true at the first hit. With one: whether the set is not empty.
    bool collectRayHits(const Point3d &corner, double side, const Point3d &start, const Point3d &direction,
                        std::set<StlTriangle *> *collector) const;
    // The XY square (squareX, squareY, squareSide) overlaps a leaf, or a node smaller
    // than the square. The node's corner and side follow the square.
    bool overlapsSquare(double squareSide, float squareX, float squareY, double side, const Point3d &corner) const;
    // A leaf's centre, dropped onto the polygon's plane, lies inside the polygon.
    bool leafInPolygon(const Point3d &corner, double side, const std::vector<Point3d *> &polygon,
                       const Point3d &normal) const;
    // Heights of the live triangles of the shell straight above the point (a crossing on
    // an edge inside the shell counts only where the two sides face the same way in z).
    void heightsAbove(const Point3d &corner, double side, const StlShell *shell, const Point3d &point,
                      std::vector<double> &heights) const;
    // The live triangles of the shell straight above the point, each once.
    void trianglesAbove(const Point3d &corner, double side, const StlShell *shell, const Point3d &point,
                        std::vector<TriangleHeight> &records) const;
    // The live triangles of any shell straight above the point with their shells, with
    // the edge rule of heightsAbove.
    void triangleSetAbove(const Point3d &corner, double side, const Point3d &point,
                          std::map<StlTriangle *, StlShell *> &hits) const;

    // The distance from a to the nearest crossing of the segment a-b with a live
    // triangle, when below distance; true when one was found.
    bool segmentHit(const Point3d &corner, double side, const Point3d &a, const Point3d &b, double &distance) const;
    // The same for the triangles of one shell, nearer to a than distance; hit is the
    // crossing.
    bool segmentHitInShell(const Point3d &corner, double side, const StlShell *shell, const Point3d &a,
                           const Point3d &b, double distance, Point3d &hit) const;
    // The vertical distance from the point to the nearest live triangle of the shell
    // over or under it, when below distance.
    void verticalHitInShell(const Point3d &corner, double side, const Point3d &point, const StlShell *shell,
                            double &distance) const;
    // Appends the stored vertices within radius of the point, each once; true when any
    // was appended.
    bool collectNear(const Point3d &corner, double side, const Point3d &point, double radius,
                     std::vector<StlVertex *> &found) const;

    // --- pair walks and cut walks (MeshOctreeWalks.cpp) -------------------------------
    //
    // The pair walks visit the stored leaves and test the triangles that share one. A
    // leaf of more than SplitThreshold triangles is tested as eight lists, one per
    // half-size sub-cube in child order, each holding the leaf's triangles that overlap
    // that sub-cube; a leaf of 2 to SplitThreshold triangles as one list. A list is
    // tested pair by pair, i < j, and deleted triangles take part in no pair. A pair that
    // shares two sub-cubes is tested twice; the bits make the second test count nothing.

    // A leaf with its cube.
    struct Cell
    {
        const MeshOctree *node;
        Point3d corner;
        double side;
    };
    // Appends the leaves of the subtree (corner, side) in walk order: children in index
    // order, depth first.
    void collectLeaves(const Point3d &corner, double side, std::vector<Cell> &out) const;

    // Calls test(list, n) for each list of this leaf (corner, side) as described above;
    // nothing for an inner node or a leaf of fewer than two triangles.
    using PairListTest = std::function<void(StlTriangle *const *list, std::uint32_t n)>;
    void forEachPairList(const Point3d &corner, double side, const PairListTest &test) const;

    // Overlaps (nearly coplanar within distance, |normal dot| above cosine) set bit 3,
    // join the shell's overlap list and count in overlapCount; crossings set bit 5 and
    // count in intersectionCount, and crossing shells list each other. With a counter,
    // each stored leaf first reports counter * 100 / total (task 25) and the counter
    // grows. Both return 0.
    int findIntersections(const Point3d &corner, double side, double cosine, double distance, int &overlapCount,
                          int &intersectionCount, int *counter, int total) const;
    // The overlap half of findIntersections.
    int findOverlaps(const Point3d &corner, double side, double cosine, double distance, int &overlapCount) const;
    // The leaf tests of the two walks over one list. Both return 0.
    static int pairIntersectionsAndOverlaps(StlTriangle *const *list, std::uint32_t n, double cosine,
                                            double distance, int &overlapCount, int &intersectionCount);
    static int pairOverlaps(StlTriangle *const *list, std::uint32_t n, double cosine, double distance,
                            int &overlapCount);

    // Into the children whose cube straddles the sink's plane; at a leaf every live
    // triangle not in pass state 1 is cut by the plane, a crossing segment goes to the
    // sink, and the triangle gets pass state 1. The caller clears the states. Returns 0.
    int collectForPlanarCut(const Point3d &corner, double side, PlaneCutSink &cutter) const;
    // Into the children the cutter reaches; at a leaf every live triangle without an
    // intersection record goes to the cutter, and those that have one afterwards are
    // appended to out. Returns 0.
    int collectPerforated(PerforatingCutter &perforator, const Point3d &corner, double side,
                          std::vector<VertexPairRecord> &lonePoints, std::vector<StlTriangle *> &out) const;

    // The live triangles of the leaves whose cube the placed box (grown by tolerance)
    // meets and that come within tolerance of a placed query triangle, each appended to
    // found once (pass state 1 keeps them apart; the caller clears it). The query
    // triangles are placed by mapping their corners with placement.
    void findOverlapsWith(const Point3d &corner, double side, const std::vector<StlTriangle *> &query,
                          const Matrix4d &placement, double tolerance,
                          std::vector<StlTriangle *> &found) const;

    // --- walks that fill cut records (split/MeshOctreeCutWalks.cpp) ------------------------
    //
    // Crossings are recorded in both triangles' cut records (StlTriangle::
    // recordIntersectionWith); lonePoints receives the crossings that shrink to a point.

    // Topology repair: every leaf's pair lists (as the diagnostic walks) are tested pair
    // by pair. Each pair, both marked when onlyMarked, whose boxes overlap: coplanar
    // overlapping triangles of different shells set the object's shells-overlap flag and
    // bit 4 of both; pairs already listing each other are passed over; otherwise the
    // crossing test by shared vertices (none: prepareIntersectionWith with pairs, one: the
    // shared-vertex test, more: none). A crossing counts each triangle that had no cut
    // record before, links different shells both ways and lists each triangle in the
    // other's record. The pairs are met in the order of a serial walk over the leaves
    // even when the tests that change nothing run on the cores. Returns 0.
    int findIntersectingPairs(const Point3d &corner, double side, int &count, StlObject &object, bool onlyMarked,
                              std::deque<NearPairRecord> &pairs) const;
    // Into the children whose cube the cutter triangle overlaps; at a leaf every live
    // triangle the cutter crosses has its array slot appended to out. Returns 0.
    int collectCrossed(const Point3d &corner, double side, StlTriangle &cutter,
                       std::vector<VertexPairRecord> &lonePoints, std::vector<std::uint32_t> &out) const;
    // As collectCrossed, testing only triangles in pass state 0, each set to 1 once
    // tested, and appending the crossed triangles themselves. Returns 0.
    int collectCrossedOnce(const Point3d &corner, double side, StlTriangle &triangle,
                           std::vector<VertexPairRecord> &lonePoints, std::vector<StlTriangle *> &out) const;
    // collectCrossed from this root for each triangle of the list in order (cut progress
    // stage 3 after each), then the list's triangles go into the object's tree. Returns 0.
    int insertAll(const Point3d &corner, StlObject &object, double side, const std::deque<StlTriangle *> &list,
                  std::vector<VertexPairRecord> &lonePoints, std::vector<std::uint32_t> &out) const;
    // Into the children whose cube meets the other object's box; at a leaf every live
    // triangle without a cut record is tested against the other object's whole tree
    // (StlObject::collectIntersectingTriangles) and appended to out when it has a record
    // afterwards. Returns 0.
    int collectCutPairs(const Point3d &corner, double side, StlObject &other,
                        std::vector<VertexPairRecord> &lonePoints, std::vector<StlTriangle *> &out) const;

    // visit(t) for every live triangle other than `triangle` in the leaves below this node
    // whose cube `triangle` overlaps (a triangle in several leaves is met several times).
    template <typename Visit>
    void forEachLeafTouching(const Point3d &corner, double side, const StlTriangle &triangle, Visit &visit) const;

    // --- marking through a screen window (MeshOctreeWindow.cpp) ---------------------------
    //
    // The cells seen through the window are visited from the root: a cell wholly inside
    // the window's view prism is marked without testing its vertices against the window;
    // a cell hidden behind a scene object (the ray from its centre towards the viewer is
    // blocked) is settled (search state 1) without looking at its vertices. Vertex
    // states: 0 untested, 2 hidden, 3 visible. Triangle pass states: 0 untouched, 1 a
    // visible vertex, 3 and 6 one and two hidden vertices, 2 all hidden, 4 toggled.

    // What one marking pass shares: the scene objects that may hide cells, this object's
    // root and cube, the window (four corners) with the view direction (towards the
    // viewer), the size threshold of the triangle pass and the list of toggled triangles.
    struct WindowPass
    {
        const std::vector<const StlObject *> &objects;
        const MeshOctree &root;
        Point3d rootCorner;
        double rootSide;
        const Point3d *window;
        Point3d viewDirection;
        double threshold;
        std::vector<StlTriangle *> &out;
    };
    // Switches of markWindowCell and markWindowTriangles.
    struct WindowSwitches
    {
        bool windowTest;
        bool trianglePass;
        bool prePass;
    };
    void markInWindow(const WindowPass &pass, const Point3d &corner, double side);
    void markWindowCell(const WindowPass &pass, const Point3d &corner, double side, WindowSwitches switches);
    // The triangles of a leaf whose vertices do not decide them: a window edge (or for a
    // click the clicked line) crossing a visible triangle toggles it.
    void markWindowTriangles(const WindowPass &pass, const Point3d &corner, double side) const;

private:
    // Bits of the flag word.
    static constexpr std::uint16_t StoredBit = 1u << 1;
    static constexpr std::uint16_t LeafBit = 1u << 2;
    static constexpr int DepthShift = 3;
    static constexpr std::uint16_t DepthMask = 0xFFu << DepthShift;
    static constexpr int SearchShift = 11;
    static constexpr std::uint16_t SearchMask = 7u << SearchShift;

    void setLeaf(bool on);
    // insertTriangle below the checks of the triangle, which hold for the whole descent.
    struct TriangleRanges;
    int insertTriangleWithin(double cell, const Point3d &corner, double side, StlTriangle *triangle,
                             const TriangleRanges &ranges);
    // A triangle of insertTriangles with its ranges.
    struct RangedTriangle;
    void insertTrianglesWithin(double cell, const Point3d &corner, double side,
                               const std::vector<const RangedTriangle *> &items);
    // The leaf's array grown at once to the size its steps reach for `needed` entries;
    // false when memory is short or the count would not fit.
    bool reserveTriangleSlots(std::uint64_t needed);
    void setDepth(int depth);
    // The child slot i, created as a leaf of the given depth when absent; the node
    // stops being a leaf.
    MeshOctree *childOrNew(int i, int depth);
    void deleteChildren();

    // The crossings of segmentHit; with shell given, only that shell's triangles.
    bool segmentHitWalk(const Point3d &corner, double side, const StlShell *const *shell, const Point3d &a,
                        const Point3d &b, double &distance, Point3d &hit) const;
    template <typename Collect>
    void walkAbove(const Point3d &corner, double side, const Point3d &point, Collect collect) const;

    struct ChildSlots : PooledRecord<ChildSlots>
    {
        MeshOctree *slot[8] = {};
    };

    std::uint16_t m_flags = StoredBit | LeafBit;
    std::uint32_t m_vertexCount = 0;
    std::uint32_t m_vertexCapacity = 0;
    std::uint32_t m_triangleCount = 0;
    std::uint32_t m_triangleCapacity = 0;
    MeshOctree *m_parent = nullptr;
    // The eight child slots, made with the first child: most nodes are leaves, and a
    // leaf without them is half the size.
    ChildSlots *m_children = nullptr;
    StlVertex **m_vertices = nullptr;   // memAlloc block
    StlTriangle **m_triangles = nullptr; // memAlloc block
};
