/*
 * Sorts edges and vertices into the leaves of a cube tree and then compares items only within a
 * leaf to pair, snap or merge them. Inserting walks down from the root and splits crowded leaves;
 * both kinds of item share that code through a pointer to the member array. The walks run over the
 * filled tree and reach leaves only. findClosePairs and snapVerticesToEdges share the vertices'
 * flags: a vertex claimed by one is skipped by the other, so their order matters, and the flags
 * must be 0 before a fresh run.
 */
#include "VSphereOctree.h"

#include "GeometryTests3d.h"
#include "PointHelpers.h"
#include "StlEdge.h"
#include "StlVertex.h"

#include <algorithm>
#include <limits>
#include <new>

namespace BaseType {

namespace {

// 5 slots first, then 4 more at a time; a leaf at the depth limit can hold a dense
// cluster of many thousand items, so beyond 32 slots the array grows by an eighth
// instead, which keeps the copying linear.
std::uint32_t grownCapacity(std::uint32_t capacity)
{
    // From empty the capacities run 5, 9, 13, 17 and so on. The eighth exceeds 4 only from 40
    // slots up: 41 grows to 46, 800 to 900.
    if (capacity == 0)
        return 5;
    // The 64-bit step keeps capacity + step from wrapping, so the sum can be cut to the 32-bit
    // limit. A full array at that limit throws, because it could not grow.
    const std::uint64_t step = std::max<std::uint32_t>(4, capacity / 8);
    const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    if (capacity == limit)
        throw std::bad_alloc();
    return static_cast<std::uint32_t>(std::min(limit, capacity + step));
}

// The cell tests of the records: an edge touches the cube grown by t when its
// segment meets it; a vertex lies in it with both bounds inclusive.
bool touchesCell(const StlEdge *edge, const Point3d &corner, double size, double t)
{
    return edge->touchesCube(corner, size, t);
}

bool touchesCell(const StlVertex *vertex, const Point3d &corner, double size, double t)
{
    return vertex->isInBox(corner, size, t);
}

} // namespace

// --- item arrays ------------------------------------------------------------------

template <typename T>
void OctreeItemArray<T>::append(T *item)
{
    if (count == capacity) {
        const std::uint32_t grown = grownCapacity(capacity);
        const std::size_t bytes = std::size_t(grown) * sizeof(T *);
        void *block = items ? memRealloc(items, bytes) : memAlloc(bytes);
        // The members change only once the new block is known to exist, so a throw leaves the
        // array's count and capacity as they were.
        if (!block)
            throw std::bad_alloc();
        items = static_cast<T **>(block);
        capacity = grown;
    }
    items[count++] = item;
}

// Leaves an empty array that append can fill again. A split node releases its array here and once
// more in its destructor, by then with a null pointer and zero counts.
template <typename T>
void OctreeItemArray<T>::release()
{
    memFree(items);
    items = nullptr;
    capacity = 0;
    count = 0;
}

// --- lifetime ---------------------------------------------------------------------

template <typename Edge, typename Vertex>
VSphereOctree<Edge, Vertex>::~VSphereOctree()
{
    m_edges.release();
    m_vertices.release();
    // Deleting a child runs this same destructor on it, so the whole subtree goes. The destructor
    // is virtual because children may be of a derived class.
    for (VSphereOctree *&child : m_children) {
        delete child;
        child = nullptr;
    }
}

template <typename Edge, typename Vertex>
VSphereOctree<Edge, Vertex> *VSphereOctree<Edge, Vertex>::makeChild() const
{
    return new VSphereOctree;
}

// The bits of i pick the upper halves, x highest: i = 5 is binary 101, so with the corner at 0, 0,
// 0 and childSize 4 the result is 4, 0, 4.
template <typename Edge, typename Vertex>
Point3d VSphereOctree<Edge, Vertex>::childCorner(const Point3d &corner, double childSize, int i)
{
    return {corner.x + childSize * ((i >> 2) & 1), corner.y + childSize * ((i >> 1) & 1),
            corner.z + childSize * (i & 1)};
}

template <typename Edge, typename Vertex>
VSphereOctree<Edge, Vertex> *VSphereOctree<Edge, Vertex>::childAt(int i)
{
    if (!m_children[i])
        m_children[i] = makeChild();
    return m_children[i];
}

// --- filling ----------------------------------------------------------------------

template <typename Edge, typename Vertex>
int VSphereOctree<Edge, Vertex>::appendEdge(Edge *edge)
{
    m_edges.append(edge);
    return 1;
}

template <typename Edge, typename Vertex>
int VSphereOctree<Edge, Vertex>::appendVertex(Vertex *vertex)
{
    m_vertices.append(vertex);
    return 1;
}

template <typename Edge, typename Vertex>
template <typename Item>
unsigned VSphereOctree<Edge, Vertex>::insertItem(ArrayOf<Item> array, unsigned maxItems, const Point3d &corner,
                                                 double size, Item *item, int &depth, double tolerance)
{
    // The root is visited at depth 1. Each parent takes the child's increment back, so siblings
    // see the same depth, but the root's own stays, which is why the caller resets depth before
    // each insertion.
    ++depth;
    // A node does not test its own cube; the parent did that. A root that is still a leaf
    // therefore takes every item, wherever it lies.
    if (m_leaf) {
        OctreeItemArray<Item> &items = this->*array;
        items.append(item);
        // With maxItems 35 the 36th item triggers the split. The last split happens at depth 9, so
        // leaves at depth 10 grow without limit; for a root of side 1024 they have side 2.
        if (items.count > maxItems && depth < DepthLimit)
            splitItems(array, corner, size / 2, 0.0);
        // Counts the leaf as it was on arrival: the result is 1 even if the split has just spread
        // the item over several children.
        return 1;
    }
    const double half = size / 2;
    unsigned total = 0;
    for (int i = 0; i < 8; ++i) {
        const Point3d cellCorner = childCorner(corner, half, i);
        if (!touchesCell(item, cellCorner, half, tolerance))
            continue;
        total += childAt(i)->insertItem(array, maxItems, cellCorner, half, item, depth, tolerance);
        --depth;
    }
    return total;
}

// An item that touches several child cubes is stored in each of them, and a child that no item
// touches is not created. The children's counts are not checked here, so one that receives too
// many splits only when a later insertion reaches it.
template <typename Edge, typename Vertex>
template <typename Item>
void VSphereOctree<Edge, Vertex>::splitItems(ArrayOf<Item> array, const Point3d &corner, double childSize,
                                             double tolerance)
{
    OctreeItemArray<Item> &items = this->*array;
    for (std::uint32_t k = 0; k < items.count; ++k)
        for (int i = 0; i < 8; ++i)
            if (touchesCell(items.items[k], childCorner(corner, childSize, i), childSize, tolerance))
                (childAt(i)->*array).append(items.items[k]);
    // The item pointers now live in the children. Clearing m_leaf makes later insertions and walks
    // pass through this node.
    items.release();
    m_leaf = 0;
}

template <typename Edge, typename Vertex>
unsigned VSphereOctree<Edge, Vertex>::insertEdge(unsigned maxItems, const Point3d &corner, double size, Edge *edge,
                                                 int &depth, double tolerance)
{
    return insertItem(&VSphereOctree::m_edges, maxItems, corner, size, edge, depth, tolerance);
}

template <typename Edge, typename Vertex>
unsigned VSphereOctree<Edge, Vertex>::insertVertex(unsigned maxItems, const Point3d &corner, double size,
                                                   Vertex *vertex, int &depth, double tolerance)
{
    return insertItem(&VSphereOctree::m_vertices, maxItems, corner, size, vertex, depth, tolerance);
}

template <typename Edge, typename Vertex>
unsigned VSphereOctree<Edge, Vertex>::insertVertexIntoLeaves(const Point3d &corner, double size, Vertex *vertex,
                                                             int &depth, double tolerance)
{
    ++depth;
    if (m_leaf) {
        appendVertex(vertex);
        return 1;
    }
    const double half = size / 2;
    unsigned total = 0;
    for (int i = 0; i < 8; ++i) {
        // Octants without a child are skipped, so the vertex lands only where earlier insertions
        // built leaves. Edges therefore go in first; in an empty tree the root is the one leaf and
        // takes the vertex.
        if (!m_children[i])
            continue;
        const Point3d cellCorner = childCorner(corner, half, i);
        if (!touchesCell(vertex, cellCorner, half, tolerance))
            continue;
        total += m_children[i]->insertVertexIntoLeaves(cellCorner, half, vertex, depth, tolerance);
        --depth;
    }
    return total;
}

template <typename Edge, typename Vertex>
int VSphereOctree<Edge, Vertex>::splitEdges(const Point3d &corner, double childSize, double tolerance)
{
    splitItems(&VSphereOctree::m_edges, corner, childSize, tolerance);
    return 0;
}

template <typename Edge, typename Vertex>
int VSphereOctree<Edge, Vertex>::splitVertices(const Point3d &corner, double childSize, double tolerance)
{
    splitItems(&VSphereOctree::m_vertices, corner, childSize, tolerance);
    return 0;
}

// --- walks ------------------------------------------------------------------------

template <typename Edge, typename Vertex>
template <typename Visit>
void VSphereOctree<Edge, Vertex>::forEachLeaf(Visit visit)
{
    // Children are visited in index order, which decides which pair or edge claims a vertex first.
    // visit is copied at each level, so its results must go through references.
    if (!m_leaf) {
        for (VSphereOctree *child : m_children)
            if (child)
                child->forEachLeaf(visit);
        return;
    }
    visit(*this);
}

template <typename Edge, typename Vertex>
void VSphereOctree<Edge, Vertex>::findClosePairs(double tolerance, std::deque<NearPairRecord> &pairs)
{
    // Squared distances are compared to avoid square roots. The test is strict, so vertices
    // exactly tolerance apart are no pair and a tolerance of 0 finds none.
    const double limit = tolerance * tolerance;
    forEachLeaf([&](VSphereOctree &leaf) {
        if (leaf.m_edges.count == 0)
            return;
        const OctreeItemArray<Vertex> &vertices = leaf.m_vertices;
        for (std::uint32_t i = 0; i < vertices.count; ++i) {
            Vertex *p = vertices.items[i];
            if (p->flags() != 0)
                continue;
            const Point3d position = p->position();
            for (std::uint32_t j = i + 1; j < vertices.count; ++j) {
                Vertex *r = vertices.items[j];
                // A vertex listed twice in one leaf is no pair with itself.
                if (r == p || r->flags() != 0 || position.squaredDistance(r->position()) >= limit)
                    continue;
                NearPairRecord pair;
                pair.vertex = p;
                pair.targetVertex = r;
                pairs.push_back(pair);
                // p is tested for flags only before this inner loop, so it can gather several
                // partners, while each partner is taken once. With vertices at 0, 0.8 and 1.6 on a
                // line, in that order, and tolerance 1, only 0 and 0.8 pair: 0.8 is then taken and
                // 1.6 is too far from 0. The flags also stop a pair from being reported again from
                // another leaf.
                p->setFlags(1);
                r->setFlags(1);
            }
        }
    });
}

template <typename Edge, typename Vertex>
void VSphereOctree<Edge, Vertex>::snapVerticesToEdges(double tolerance)
{
    const double limit = tolerance * tolerance;
    forEachLeaf([&](VSphereOctree &leaf) {
        const OctreeItemArray<Edge> &edges = leaf.m_edges;
        if (edges.count == 0)
            return;
        for (std::uint32_t i = 0; i < leaf.m_vertices.count; ++i) {
            Vertex *p = leaf.m_vertices.items[i];
            if (p->flags() != 0)
                continue;
            const Point3d position = p->position();
            for (std::uint32_t k = 0; k < edges.count; ++k) {
                Edge *edge = edges.items[k];
                // An end of the edge lies on it already and must not be recorded as a vertex to
                // insert.
                if (edge->hasVertex(p))
                    continue;
                const double d = pointSegmentSquaredDistanceInside(position, edge->vertex(0)->position(),
                                                                   edge->vertex(1)->position());
                if (d < limit) {
                    edge->addVertex(p);
                    p->setFlags(1);
                    // The first edge within reach wins, not the nearest, and the vertex is
                    // recorded on no second one.
                    break;
                }
            }
        }
    });
}

template <typename Edge, typename Vertex>
void VSphereOctree<Edge, Vertex>::mergeCloseVertices(double distance)
{
    const double limit = distance * distance;
    forEachLeaf([&](VSphereOctree &leaf) {
        const OctreeItemArray<Vertex> &vertices = leaf.m_vertices;
        for (std::uint32_t i = 0; i < vertices.count; ++i) {
            Vertex *p = vertices.items[i];
            if (p->triangleCount() == 0)
                continue;
            const Point3d position = p->position();
            for (std::uint32_t j = i + 1; j < vertices.count; ++j) {
                Vertex *r = vertices.items[j];
                // The earlier vertex in the leaf survives. The test against p keeps a vertex
                // listed twice from being merged into itself, and the triangle count skips one
                // that has already handed its triangles over.
                if (r != p && r->triangleCount() != 0 && position.squaredDistance(r->position()) < limit)
                    r->mergeInto(p);
            }
        }
    });
}

// The member definitions are in this source file, so other files can link only against the types
// instantiated here. Another pair of item types needs its own lines and matching touchesCell
// overloads.
template struct OctreeItemArray<StlEdge>;
template struct OctreeItemArray<StlVertex>;
template class VSphereOctree<StlEdge, StlVertex>;

} // namespace BaseType
