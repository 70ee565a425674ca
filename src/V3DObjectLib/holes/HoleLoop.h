#pragma once

#include "HoleNode.h"
#include "HoleNodeList.h"
#include "Point3d.h"
#include "RecordPool.h"
#include "RecordStash.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class MeshOctree;
class StlObject;
class StlShell;
class StlTriangle;
class StlVertex;

// A closed polygon of mesh vertices: the boundary of a hole, a polygon face read from a
// file, a cut cap or the outline of a triangle being split. The nodes form a circular
// doubly linked ring; the node list holds every node of the ring once, in ring order from
// node 0 after building and after rebuildFrom (subdivideLongEdges appends its nodes at the
// end, after which only the links give the order). The loop owns its nodes; it refers to
// the vertices of its owner object without owning them.
//
// A hole loop runs counter-clockwise about the outward normal of the surrounding surface.
// The operations that start at node 0 answer neutrally on an empty loop: no box, false,
// 0, null, no file.
//
// The node list is no deque: reduction makes millions of six-node loops, and an empty
// deque alone takes some 650 bytes. It holds a vertex fan's ring inside the loop record
// (HoleNodeList.h). Normal and centre are held by value, absent until computed or set.
//
// Member functions are grouped by topic: HoleLoop.cpp holds the record, building,
// rebuildFrom, node updates, flags and shells; HoleLoopGeometry.cpp centre, normal, area
// and the geometric queries; HoleLoopEdits.cpp the inner-loop merge, the split at marked
// nodes and the subdivision of long edges; HoleLoopChains.cpp the cuts along chains;
// HoleLoopDump.cpp the debug dump; fill/HoleLoopEarChoice.cpp the ear choosers,
// fill/HoleLoopEarClipping.cpp the ear-clipping steps (with fill/EarClipper) and
// fill/HoleLoopAdvancingFront.cpp the advancing front.
//
// Loops come from a pool of their own: a reduction pass keeps a loop per vertex fan alive.
// Like the nodes' pool, it keeps the empty chunks of such a pass for the next one.
class HoleLoop : public PooledRecord<HoleLoop, 64>
{
public:
    using Pooled = PooledRecord<HoleLoop, 64>;
    // Through the thread's RecordStash<HoleLoop> while one lives (see RecordStash).
    static void *operator new(std::size_t size) { return RecordStash<HoleLoop>::take(size); }
    static void operator delete(void *block, std::size_t size) { RecordStash<HoleLoop>::give(block, size); }
    using NodeList = HoleNodeList;
    using Chain = std::deque<StlVertex *>;

    // --- record (HoleLoop.cpp) -----------------------------------------------------

    // Valid, not planar, no normal, centre or nodes, area 0, extent -1. The owner may be
    // null (cut caps).
    explicit HoleLoop(StlObject *owner);
    // Deletes every node of the node list.
    ~HoleLoop();
    HoleLoop(const HoleLoop &) = delete;
    HoleLoop &operator=(const HoleLoop &) = delete;

    StlObject *owner() const { return m_owner; }
    void setOwner(StlObject *owner) { m_owner = owner; }

    bool isValid() const { return m_valid; }
    bool isPlanar() const { return m_planar; }
    // Loops split off a planar loop stay planar.
    void setPlanar(bool on) { m_planar = on; }
    // When set, the ear choice prefers corners at vertices flagged 1.
    bool preferMarked() const { return m_preferMarked; }
    void setPreferMarked(bool on) { m_preferMarked = on; }

    // Null while absent.
    const Point3d *normal() const { return m_normal ? &*m_normal : nullptr; }
    // Replaces the normal (callers impose a known direction, such as a cut plane's).
    void setNormal(const Point3d &n) { m_normal = n; }
    const Point3d *center() const { return m_center ? &*m_center : nullptr; }
    void setCenter(const Point3d &c) { m_center = c; }

    // The length of the loop's vector area from computeCenterAndNormal, negative when the
    // vector area points against the normal.
    double area() const { return m_area; }
    // The box of bounds(); the hole-fill driver may store its own padded box.
    const Point3d &boxMin() const { return m_boxMin; }
    const Point3d &boxMax() const { return m_boxMax; }
    double boxSize() const { return m_boxSize; }
    void setBox(const Point3d &min, const Point3d &max, double size);
    // The spread along the normal from normalExtent(); -1 until it runs.
    double cachedNormalExtent() const { return m_normalExtent; }

    // Where the advancing front continues; null until it is set.
    HoleNode *cursor() const { return m_cursor; }
    void setCursor(HoleNode *node) { m_cursor = node; }

    const NodeList &nodes() const { return m_nodes; }
    std::uint32_t nodeCount() const { return static_cast<std::uint32_t>(m_nodes.size()); }
    bool isEmpty() const { return m_nodes.empty(); }
    // Node 0, or null for an empty loop.
    HoleNode *firstNode() const { return m_nodes.empty() ? nullptr : m_nodes.front(); }
    // Empties the node list without deleting the nodes (after they were spliced into
    // another loop).
    void releaseNodes() { m_nodes.clear(); }
    // Deletes every node of the node list, then empties it.
    void deleteNodes();
    // Deletes the ring from start's next node round to start, start last, then empties
    // the node list. An open chain is deleted up to its end.
    void deleteChain(HoleNode *start);

    // Appends the node vertices from node 0 following the ring.
    void collectPoints(std::vector<StlVertex *> &out) const;

    // The shells that border the hole.
    const std::vector<StlShell *> &shells() const { return m_shells; }
    void setShells(const std::vector<StlShell *> &shells) { m_shells = shells; }
    void addShell(StlShell *shell) { m_shells.push_back(shell); }

    // The two low flag bits of every node's vertex := f (2 marks vertices on a cut or
    // split line, 1 those an operation prefers as ear tips); the free variant only
    // touches vertices whose bits are 0.
    void setVerticesFlag(int f);
    void setFreeVerticesFlag(int f);

    // --- building and node updates (HoleLoop.cpp) -------------------------------------

    // With fewer than 3 vertices nothing changes. Otherwise the loop's nodes are replaced
    // by one node per vertex, linked in the given order, each with its cosine and reflex
    // flag judged against the vertex normals: a corner is convex when the boundary turns
    // counter-clockwise about the surface normal there.
    void buildFromEdges(const std::vector<StlVertex *> &vertices);
    void buildFromEdges(const Chain &vertices);
    // As buildFromEdges without cosines (nodes keep 0 and reflex); run updateNodes after.
    void buildFromPoints(const std::vector<StlVertex *> &vertices);
    void buildFromPoints(const Chain &vertices);

    // Reloads the node list from the ring through node: runs of nodes naming one vertex
    // keep their first node, and a last node repeating node's vertex is dropped while more
    // than 3 nodes remain. A ring left with 3 nodes or fewer that ends on node's vertex,
    // or whose nodes all name one vertex, empties the loop. Dropped nodes are freed; an
    // open chain is closed back to node.
    void rebuildFrom(HoleNode *node);

    // Recomputes every node, cutting spikes (the ring is reloaded after each cut and the
    // count starts over): against the loop normal when the loop is planar and has one,
    // else against the vertex normals. Returns the number of convex nodes; 0 with nothing
    // changed below 3 nodes, and 0 with the loop emptied when it collapsed.
    int updateNodes();
    int updateNodesWithNormal(const Point3d &n);

    // --- centre, normal and queries (HoleLoopGeometry.cpp) --------------------------------

    // Normal and planar from the fan of node 0, centre, signed area from the loop's vector
    // area (the same from any node), and valid: a usable normal and 1.5 · |area| below the
    // bordering shells' total area (never valid without shells). With 2 nodes or fewer
    // only valid := false.
    void computeCenterAndNormal();
    // The unit sum of the unit turn normals at every node; false (out untouched) when empty.
    bool normalFromEdges(Point3d &out) const;
    // Max − min of normal · P over the nodes; stored. 0 for an empty loop or one without normal.
    double normalExtent();
    // Inside or on the boundary (within 1e-6), in the plane dropping the normal's
    // dominant axis.
    bool containsPoint(double x, double y, double z) const;
    bool containsPoint(const Point3d &p) const { return containsPoint(p.x, p.y, p.z); }
    // Perimeter / node count; 0 when empty.
    double meanEdgeLength() const;
    // The nodes' box, each side widened by 1e-6; stored with its largest side. False
    // (nothing written) for an empty loop.
    bool bounds(Point3d &min, Point3d &max);
    // The node with the greatest coordinate on the axis, the first one on ties; null
    // (value untouched) for an empty loop.
    HoleNode *extremeNode(int axis, double &value) const;
    // The nearer end of the loop edge nearest to p (its start unless the end is at least
    // as near); null for an empty loop.
    HoleNode *nearestEdgeEnd(const Point3d &p) const;
    // Segments a-b and c-d, dropped onto the loop's plane, cross or touch.
    bool intersectsSegment(const Point3d &a, const Point3d &b, const Point3d &c, const Point3d &d) const;
    // The part of the ring from `from` to `to`, closed by the diagonal, winds positively
    // about the normal. An even count of turns is written to the debug dump (number 0).
    bool turnsPositively(const HoleNode *from, const HoleNode *to) const;
    // The largest distance of a node from the centre; 0 without centre or nodes.
    double maxRadius() const;

    // --- merge, split and subdivision (HoleLoopEdits.cpp) ----------------------------------

    // Bridges inner, a hole boundary inside this loop of the opposite orientation, into
    // this ring: from the nearest node M beyond v on axis (dominant axis + 1) mod 3 whose
    // bridge to innerNode crosses no far edge, the ring runs M, innerNode, the inner
    // ring, copies of innerNode and M, then on. The inner loop is emptied (its nodes now
    // belong to this ring). False, with nothing changed, when no bridge end is found.
    bool mergeInnerLoop(HoleLoop *inner, HoleNode *innerNode, double v);
    // Splits off the part between the first two nodes (from node 0) whose vertex flags
    // are 2: this loop keeps those two and the part after the second, the returned loop
    // (same owner, no normal) the part between them with copies of the two. Null with
    // nothing changed when fewer than two are marked or the two are neighbours.
    HoleLoop *splitAtMarkedNodes();
    // Splits every ring edge longer than x into ⌊L / x⌋ + 1 pieces, replacing the mesh
    // triangle on it by a fan from its third vertex; new triangles, created shells and
    // shells merged away are reported as addTriangleWithResult reports them, the removed
    // triangles go to removed. New nodes are appended to the node list. An edge without
    // a mesh triangle (a bridge) stays whole. Nothing happens without an owner.
    void subdivideLongEdges(double x, std::vector<StlTriangle *> *triangles, std::vector<StlTriangle *> *removed,
                            std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells);

    // --- cuts along chains (HoleLoopChains.cpp) ---------------------------------------------
    //
    // The caller flags every vertex of the loop 2 before a cut; the loop must have a
    // normal. Each returns the new loop (same owner, a copy of the normal) or null, this
    // loop keeping the other part.

    // An open chain whose two ends lie on the boundary divides the loop in two.
    HoleLoop *splitByChain(const Chain &chain);
    // A closed chain (last vertex = first): insertClosedChain when its first vertex is
    // flagged, else bridgeInnerContour; null for an empty chain.
    HoleLoop *addClosedChain(const Chain &chain);
    // A closed chain through a loop vertex: the inner region is returned, this loop hangs
    // the chain off that vertex. Falls back to bridgeInnerContour when no node names it.
    HoleLoop *insertClosedChain(const Chain &chain);
    // A closed chain inside the loop: the inner region is returned, this loop gets the
    // chain as an inner boundary joined by a bridge whose ends get a share each. Null
    // with nothing changed when no bridge end is found.
    HoleLoop *bridgeInnerContour(const Chain &chain);

    // --- ear choice (fill/HoleLoopEarChoice.cpp) ------------------------------------------
    //
    // Node 0 is the first best, even when reflex; a reflex node never replaces the best.
    // Null only for an empty loop.

    // The convex node with the smallest angle (the earlier one on ties), or node 0 when no
    // other node is convex; with preferMarked, bestEarMarkedFirst.
    HoleNode *bestEar() const;
    // The first convex node under 120 degrees whose vertex is flagged 1, else bestEar's.
    HoleNode *bestEarMarkedFirst() const;
    // As bestEar, but a convex node under 120 degrees whose vertex is not flagged 1 only
    // replaces a best with a smaller cosine.
    HoleNode *bestEarUnmarkedFirst() const;
    // As bestEar, but passing over a convex node whose ear is a sliver (an angle above
    // about 174 degrees) or whose clipping leaves every other node nearly on the new
    // edge, a rest that only slivers can fill. bestEar's node when every convex node
    // would.
    HoleNode *bestEarKeepingBody() const;

    // --- ear clipping (fill/HoleLoopEarClipping.cpp) ----------------------------------------
    //
    // One step: cuts one ear off the loop as the triangle (tip, next, prev), or splits the
    // loop in two at a corner inside the ear or at a second copy of a bridge vertex, or
    // gives the loop up (emptied, null). Returns the loop split off, or null; the caller
    // runs steps until its loops are empty. Loops of 3 nodes become their last triangle
    // (node 0, next, prev), loops of 2 or fewer are emptied. The variants differ in how
    // they make triangles.

    // Loose triangles (makeLooseTriangle) appended to triangles; they join no mesh.
    HoleLoop *triangulate(std::vector<StlTriangle *> &triangles);
    // clipEarInMesh.
    HoleLoop *fill(std::vector<StlTriangle *> *triangles, std::vector<StlShell *> *newShells,
                   std::vector<StlShell *> *removedShells);
    // Mesh triangles of the owner, reported as addTriangleWithResult reports them.
    HoleLoop *clipEarInMesh(std::vector<StlTriangle *> *triangles, std::vector<StlShell *> *newShells,
                            std::vector<StlShell *> *removedShells);
    // Recycled triangles of the owner (addRecycledTriangle, for the reduction); a vertex
    // flagged 2 that becomes an ear tip is flagged 1.
    HoleLoop *fillRecursive();
    // Triangles of the owner in the loop's first shell with the loop normal, appended to
    // triangles; ears prefer vertices not flagged 1, and nodes on the ear's own vertices
    // are never split at.
    HoleLoop *clipEarIntoShell(std::vector<StlTriangle *> &triangles);
    // Triangles of the owner like reference (createTriangleLike), for the pieces of a
    // crossed triangle: the inside test runs in the reference's plane.
    HoleLoop *clipEarForTriangle(const StlTriangle &reference);
    // The ear at node, clipped whether or not it is convex, as clipEarInMesh makes it; the
    // cursor moves on past the ear. Null with nothing changed when node is not in the loop.
    HoleLoop *clipEarAt(HoleNode *node, double targetLength, std::vector<StlTriangle *> *triangles,
                        std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells);

    // --- advancing front (fill/HoleLoopAdvancingFront.cpp) ------------------------------------

    // From the node after the cursor (node 0 without one) once round: the sharpest convex
    // node, returned at once when it is under 135 degrees; the cursor's node when none is
    // convex. Null for an empty loop.
    HoleNode *nextFrontNode() const;
    // One step of the smooth fill towards edges of length x: the front node's corner is
    // closed under 80 degrees, gets one new point on its bisector under 135 and two new
    // points past that, each new point snapped onto the guide surface (the triangles of
    // guide, whose root cube is this loop's box) within 1.2 x. A front that a new point
    // would cross, or a front node inside the planned triangles, splits the loop there
    // instead. Triangles are reported as addTriangleWithResult reports them; returns the
    // loop split off, or null.
    HoleLoop *advanceFront(const MeshOctree &guide, double x, std::vector<StlTriangle *> *triangles,
                           std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells);

    // --- debug dump (HoleLoopDump.cpp) ---------------------------------------------------

    // Writes x,y,z per node, from node 0 along the ring, to "dump_hole_<n>.dmp" in the
    // per-user data folder, created or truncated with mode 0600, never through a link.
    // False when the loop is empty or the file cannot be written.
    bool dumpToFile(int n) const;

private:
    template <typename Sequence>
    void buildNodes(const Sequence &vertices, bool evaluate);
    // Appends a node for v after last (null: the first node); returns it.
    HoleNode *appendNode(StlVertex *v, HoleNode *last);
    // Frees the node and links its neighbours to each other.
    static void unlinkAndDelete(HoleNode *node);
    // Deletes the nodes of the list, then empties it, without looking at their links.
    void freeListedNodes();
    // Steps of the cuts (HoleLoopChains.cpp).
    HoleLoop *newLoopLikeThis() const;
    HoleNode *findNodeOf(const StlVertex *v) const;
    HoleLoop *splitOnOneEdge(const Chain &chain, HoleNode *v, int startCode, int endCode);
    static HoleNode *extremeInnerNode(const HoleLoop &inner, int k, int j);
    HoleNode *nearestBridgeEnd(const HoleNode *q, int k) const;
    HoleNode *splitCrossedEdge(const HoleNode *q, HoleNode *g, int dropAxis);
    // Steps of the advancing front (fill/HoleLoopAdvancingFront.cpp).
    struct FrontLists;
    struct FrontPlan;
    HoleLoop *advanceOnePoint(HoleNode *n, const MeshOctree &guide, double x, const FrontLists &lists);
    HoleLoop *advanceTwoPoints(HoleNode *n, const MeshOctree &guide, double x, const FrontLists &lists);
    bool closeSmallFront(const FrontLists &lists);
    Point3d snapToGuide(const MeshOctree &guide, double x, const Point3d &g) const;
    HoleNode *findObstacle(const HoleNode *n, const FrontPlan &plan) const;
    HoleLoop *splitFrontAt(HoleNode *n, HoleNode *obstacle);

    bool m_valid = true;
    bool m_planar = false;
    bool m_preferMarked = false;
    StlObject *m_owner;
    std::optional<Point3d> m_normal;
    std::optional<Point3d> m_center;
    Point3d m_boxMin;
    Point3d m_boxMax;
    double m_boxSize = 0;
    double m_area = 0;
    double m_normalExtent = -1;
    NodeList m_nodes;
    std::vector<StlShell *> m_shells;
    HoleNode *m_cursor = nullptr;
};

// A triangle on a, b and c in this order that belongs to no mesh (the vertices' own lists
// are not told), with its normal, appended to list; null when two of the points coincide.
// The caller deletes it.
StlTriangle *makeLooseTriangle(StlVertex *a, StlVertex *b, StlVertex *c, std::vector<StlTriangle *> &list);
