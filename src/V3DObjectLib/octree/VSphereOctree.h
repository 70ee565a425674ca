#pragma once

#include "NearPairRecord.h"
#include "Point3d.h"

#include <cstdint>
#include <deque>

namespace BaseType {

// A growable array of item pointers of one octree node. Plain memory blocks, grown
// from 5 slots in small steps so that the many small leaves stay small.
template <typename T>
struct OctreeItemArray
{
    std::uint32_t capacity = 0;
    std::uint32_t count = 0;
    T **items = nullptr;

    void append(T *item); // throws std::bad_alloc
    void release();
};

// A short-lived octree over border edges and border vertices, built to find what
// should be stitched: vertices close to each other and vertices lying on an edge.
// Every item is stored in every leaf whose cube, grown by a search radius, it
// reaches, so that two items closer than the radius always share a leaf.
//
// One class is tree and node: the root is an object of the caller (usually on its
// stack) and every child comes from makeChild, so children have the dynamic class of
// the root. A node does not store its cube: each operation receives the lower corner
// and the edge length of the node's cube; child 4·ix + 2·iy + iz (ix, iy, iz 0 for the
// lower, 1 for the upper half along x, y, z) has the corner corner + size/2 · (ix, iy,
// iz) and the edge length size/2.
//
// The tree owns its nodes and item arrays, never the edges and vertices. Item
// counts are 32-bit: a dense cluster at the depth limit may put many thousands of
// items into one leaf.
template <typename Edge, typename Vertex>
class VSphereOctree
{
public:
    // Leaves split only above this many items…
    static constexpr unsigned ItemLimit = 35;
    // …and only while the insertion depth is below this.
    static constexpr int DepthLimit = 10;

    VSphereOctree() = default;
    VSphereOctree(const VSphereOctree &) = delete;
    VSphereOctree &operator=(const VSphereOctree &) = delete;
    // Frees both item arrays and deletes the children.
    virtual ~VSphereOctree();
    // A new empty leaf of the same concrete class.
    virtual VSphereOctree *makeChild() const;

    // --- filling ----------------------------------------------------------------

    // Append to this node's array; both return 1.
    int appendEdge(Edge *edge);
    int appendVertex(Vertex *vertex);

    // Stores the item in every leaf whose cube grown by tolerance it touches, creating
    // children on the way, and splits a leaf that then holds more than maxItems items
    // while depth is below the depth limit. The caller sets depth to 0 before each
    // top-level call; it is the depth of the visited node during the call. Returns the
    // number of leaves that received the item.
    unsigned insertEdge(unsigned maxItems, const Point3d &corner, double size, Edge *edge, int &depth,
                        double tolerance);
    unsigned insertVertex(unsigned maxItems, const Point3d &corner, double size, Vertex *vertex, int &depth,
                          double tolerance);
    // Adds the vertex to the existing leaves whose grown cube holds it; creates and
    // splits nothing. Returns the number of leaves that received it.
    unsigned insertVertexIntoLeaves(const Point3d &corner, double size, Vertex *vertex, int &depth,
                                    double tolerance);

    // Turn a leaf into an inner node: its items of that kind go to every child (of edge
    // length childSize) whose cube they touch grown by tolerance; the other kind stays.
    // Return 0.
    int splitEdges(const Point3d &corner, double childSize, double tolerance);
    int splitVertices(const Point3d &corner, double childSize, double tolerance);

    // --- walks over the filled tree -----------------------------------------------

    // In every leaf that holds an edge: pairs of free vertices (scratch state 0) closer
    // than tolerance are appended to pairs, and both vertices get state 1.
    void findClosePairs(double tolerance, std::deque<NearPairRecord> &pairs);
    // In every leaf that holds edges and vertices: each free vertex within tolerance of
    // the inside of an edge it does not end is recorded on the first such edge of the
    // leaf and gets state 1.
    void snapVerticesToEdges(double tolerance);
    // In every leaf: a vertex closer than distance to an earlier vertex of the leaf
    // hands its triangles over to that one. Vertices without triangles take no part.
    void mergeCloseVertices(double distance);

    // --- inspection -----------------------------------------------------------------

    bool isLeaf() const { return m_leaf != 0; }
    std::uint32_t edgeCount() const { return m_edges.count; }
    std::uint32_t edgeCapacity() const { return m_edges.capacity; }
    std::uint32_t vertexCount() const { return m_vertices.count; }
    std::uint32_t vertexCapacity() const { return m_vertices.capacity; }
    // i below the count.
    Edge *edgeAt(std::uint32_t i) const { return m_edges.items[i]; }
    Vertex *vertexAt(std::uint32_t i) const { return m_vertices.items[i]; }
    // Null where the child was never created.
    VSphereOctree *child(int i) const { return m_children[i]; }

private:
    template <typename Item>
    using ArrayOf = OctreeItemArray<Item> VSphereOctree::*;

    // Edges and vertices are inserted and split alike; `array` picks the kind.
    template <typename Item>
    unsigned insertItem(ArrayOf<Item> array, unsigned maxItems, const Point3d &corner, double size, Item *item,
                        int &depth, double tolerance);
    template <typename Item>
    void splitItems(ArrayOf<Item> array, const Point3d &corner, double childSize, double tolerance);
    // Calls visit(leaf) for every leaf below this node, or for this node when it is one.
    template <typename Visit>
    void forEachLeaf(Visit visit);

    static Point3d childCorner(const Point3d &corner, double childSize, int i);
    // Creates the child when it does not exist.
    VSphereOctree *childAt(int i);

    std::uint8_t m_leaf = 1;
    OctreeItemArray<Edge> m_edges;
    OctreeItemArray<Vertex> m_vertices;
    VSphereOctree *m_children[8] = {};
};

} // namespace BaseType
