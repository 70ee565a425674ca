/*
 * Stores a mesh's vertices and triangles in a tree of cubes, each divided into eight half-size
 * children, and finds vertices by position. The cube is not read from the node: corner and side
 * travel down as arguments, so calls on one tree must start from the same root cube. Insertion
 * descends until it meets a leaf smaller than the cell; an inserted vertex goes into the first
 * child that holds it, a triangle into every child it overlaps. A leaf with too many triangles is
 * split one level further. Nodes own their children and pointer arrays, but not the vertices and
 * triangles listed there.
 */
#include "MeshOctree.h"

#include "ElementGeometry.h"
#include "GeometryTests3d.h"
#include "MeshOctreeTriangleRanges.h"
#include "PointHelpers.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Leaf arrays grow in small steps: the many small leaves of a large mesh stay compact.
constexpr std::uint32_t FirstVertexSlots = 5;
constexpr std::uint32_t VertexSlotStep = 4;
constexpr std::uint32_t FirstTriangleSlots = 15;
constexpr std::uint32_t TriangleSlotStep = 15;
constexpr int MaxDepthCounter = 255;

using OctreeDescent::hasFiniteCorners;
using OctreeDescent::isUsableCube;

// The cube grown by 1e-6 holds the point.
bool cubeHolds(const Point3d &corner, double side, const Point3d &p) { return compareToBox(p, corner, side) >= 0; }

// The size an array reaches growing from `first` slots by `step` until it holds `needed`.
std::uint64_t steppedCapacity(std::uint32_t capacity, std::uint64_t needed, std::uint32_t first, std::uint32_t step)
{
    // An array without slots counts as having the first size already. Vertices needing 12 slots
    // from nothing start at 5 and add two steps of 4, giving 13.
    const std::uint64_t start = capacity == 0 ? first : capacity;
    if (start >= needed)
        return start;
    // Rounds the shortfall up to whole steps, so one large reservation ends at the same capacity
    // as appending one by one: 40 triangles give 15 + 30 = 45 either way.
    return start + (needed - start + step - 1) / step * step;
}

// Grows the array to the stepped size for `needed` entries; false when memory is short
// or the size does not fit, and the array then keeps what it held.
template <typename T>
bool reserveItems(T **&array, std::uint32_t &capacity, std::uint64_t needed, std::uint32_t first, std::uint32_t step)
{
    if (needed <= capacity)
        return true;
    const std::uint64_t grown = steppedCapacity(capacity, needed, first, step);
    // The size is worked out in 64 bits and checked here, because the capacity field has only 32
    // and would wrap.
    if (grown > std::numeric_limits<std::uint32_t>::max())
        return false;
    // The result goes into a local first, so a failed request does not overwrite the pointer to
    // the entries still held.
    void *block = array ? memRealloc(array, grown * sizeof(T *)) : memAlloc(grown * sizeof(T *));
    if (!block)
        return false;
    array = static_cast<T **>(block);
    capacity = static_cast<std::uint32_t>(grown);
    return true;
}

// Appends item, growing the array from `first` slots by `step`; 1 when memory is
// short, and the array then keeps what it held.
template <typename T>
int appendItem(T **&array, std::uint32_t &count, std::uint32_t &capacity, T *item, std::uint32_t first,
               std::uint32_t step)
{
    // Widening before the addition keeps a full 32-bit count from wrapping to 0, which would pass
    // as already reserved.
    if (!reserveItems(array, capacity, std::uint64_t(count) + 1, first, step))
        return 1;
    array[count++] = item;
    return 0;
}

// Frees only the array of pointers, not the records they point to. Resetting all three fields lets
// the array grow again from its first size.
template <typename T>
void releaseItems(T **&array, std::uint32_t &count, std::uint32_t &capacity)
{
    memFree(array);
    array = nullptr;
    count = 0;
    capacity = 0;
}

// A copy of `count` entries mapped by `map`, in an array of exactly that size; the
// copy stays empty when memory is short.
template <typename T, typename Map>
void copyMapped(T *const *source, std::uint32_t count, T **&array, std::uint32_t &outCount,
                std::uint32_t &outCapacity, Map map)
{
    // Any array already in the target would be overwritten without being freed, so the caller
    // empties the target first.
    if (count == 0)
        return;
    array = static_cast<T **>(memAlloc(std::size_t(count) * sizeof(T *)));
    if (!array)
        return;
    // A null entry stays null, so each entry keeps its position. With no spare slots in the copy,
    // 7 vertices give capacity 7 and the next append grows it to 11.
    for (std::uint32_t i = 0; i < count; ++i)
        array[i] = source[i] ? map(source[i]) : nullptr;
    outCount = count;
    outCapacity = count;
}

} // namespace

// --- node record ------------------------------------------------------------------

MeshOctree::MeshOctree() = default;

// Deleting a child runs this destructor on it in turn, so the whole subtree goes. The vertices and
// triangles stay alive and must be released by their owner.
MeshOctree::~MeshOctree()
{
    deleteChildren();
    freeLeaf();
}

// Bit 2 of i selects the upper half in x, bit 1 in y and bit 0 in z. For corner (0, 0, 0), side 8
// and i = 5 the result is (4, 0, 4). Every descent relies on this numbering.
Point3d MeshOctree::childCorner(const Point3d &corner, double side, int i)
{
    const double half = side / 2;
    return {corner.x + ((i >> 2) & 1) * half, corner.y + ((i >> 1) & 1) * half, corner.z + (i & 1) * half};
}

void MeshOctree::setLeaf(bool on)
{
    m_flags = static_cast<std::uint16_t>(on ? (m_flags | LeafBit) : (m_flags & ~LeafBit));
}

void MeshOctree::setDepth(int depth)
{
    // Clamping holds a large depth at 255, where a plain cast to eight bits would take 256 back to
    // 0.
    const int clamped = std::clamp(depth, 0, MaxDepthCounter);
    m_flags = static_cast<std::uint16_t>((m_flags & ~DepthMask) | (clamped << DepthShift));
}

// Returns child i, making the slot table and the node when absent. The depth applies only to a new
// node; an existing child keeps its own. This node stops being a leaf, but its arrays are left
// alone, which splitLeaf relies on while it still reads them.
MeshOctree *MeshOctree::childOrNew(int i, int depth)
{
    if (!m_children)
        m_children = new ChildSlots;
    MeshOctree *&slot = m_children->slot[i];
    if (!slot) {
        slot = new MeshOctree;
        slot->setDepth(depth);
    }
    setLeaf(false);
    return slot;
}

void MeshOctree::deleteChildren()
{
    if (!m_children)
        return;
    for (MeshOctree *c : m_children->slot)
        delete c;
    delete m_children;
    // Clearing the pointer lets childOrNew build a fresh table later.
    m_children = nullptr;
}

// --- building and upkeep ----------------------------------------------------------

void MeshOctree::freeLeaf()
{
    releaseItems(m_vertices, m_vertexCount, m_vertexCapacity);
    releaseItems(m_triangles, m_triangleCount, m_triangleCapacity);
}

int MeshOctree::addVertex(StlVertex *vertex)
{
    return appendItem(m_vertices, m_vertexCount, m_vertexCapacity, vertex, FirstVertexSlots, VertexSlotStep);
}

int MeshOctree::addTriangle(StlTriangle *triangle)
{
    return appendItem(m_triangles, m_triangleCount, m_triangleCapacity, triangle, FirstTriangleSlots,
                      TriangleSlotStep);
}

// Returns 1 when the vertex was stored and -1 when it was refused or memory was short. No check is
// made for a vertex already at that position; findOrAddVertex does that.
int MeshOctree::insert(double cell, const Point3d &corner, double side, StlVertex *vertex)
{
    if (!vertex || !isFinite(vertex->position()) || !isUsableCube(cell, corner, side))
        return -1;
    // Both tests are needed: a leaf still as large as the cell must be divided, and a node below
    // the cell size may already be an inner node after a split.
    if (isLeaf() && side < cell)
        return addVertex(vertex) == 0 ? 1 : -1;
    // Neighbouring cubes overlap by their 1e-6 margin, so a point on a shared face fits several
    // children. The first in index order takes it and the loop ends there.
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        if (cubeHolds(c, side / 2, vertex->position()))
            return childOrNew(i, depth() + 1)->insert(cell, c, side / 2, vertex);
    }
    setLeaf(false);
    return -1;
}

StlVertex *MeshOctree::findVertex(const Point3d &corner, double side, const Point3d &point) const
{
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_vertexCount; ++i)
            if (m_vertices[i] && m_vertices[i]->position().isSame(point))
                return m_vertices[i];
        return nullptr;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        if (!child(i) || !cubeHolds(c, side / 2, point))
            continue;
        // A miss moves on to the next child that holds the point, as a vertex near a shared face
        // may be listed on either side of it.
        if (StlVertex *found = child(i)->findVertex(c, side / 2, point))
            return found;
    }
    return nullptr;
}

// Returns the vertex at the point, or a new one with created set to true. The tree only lists a
// new vertex, so the caller has to take ownership of it. Null means a refused point or cube, or a
// failed append.
StlVertex *MeshOctree::findOrAddVertex(double cell, const Point3d &corner, double side, const Point3d &point,
                                       bool &created)
{
    created = false;
    if (!isFinite(point) || !isUsableCube(cell, corner, side))
        return nullptr;
    if (isLeaf() && side < cell) {
        if (StlVertex *found = findVertex(corner, side, point))
            return found;
        auto *vertex = new StlVertex(point);
        if (addVertex(vertex) != 0) {
            delete vertex;
            return nullptr;
        }
        created = true;
        return vertex;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        if (!cubeHolds(c, side / 2, point))
            continue;
        // A child that holds the point either finds a vertex or makes one, so later children are
        // tried only when an earlier one returned null.
        if (StlVertex *found = childOrNew(i, 0)->findOrAddVertex(cell, c, side / 2, point, created))
            return found;
    }
    return nullptr;
}

int MeshOctree::insertTriangle(double cell, const Point3d &corner, double side, StlTriangle *triangle)
{
    if (!triangle || !hasFiniteCorners(*triangle))
        return -1;
    // The ranges are computed once here and reused for the overlap tests at every level. The
    // corner check is not repeated further down either.
    return insertTriangleWithin(cell, corner, side, triangle, TriangleRanges(*triangle));
}

// Returns 1 only when this node itself stored the triangle as a leaf. After a descent the result
// is -1 whatever the children stored, since their results are not collected.
int MeshOctree::insertTriangleWithin(double cell, const Point3d &corner, double side, StlTriangle *triangle,
                                     const TriangleRanges &ranges)
{
    if (!isUsableCube(cell, corner, side))
        return -1;
    if (isLeaf() && side < cell) {
        const bool stored = addTriangle(triangle) == 0;
        // The new triangle is already in the list, so a split hands it on with the others. The
        // depth limit matters where many triangles meet in one point: they would crowd into the
        // same child at each further split.
        if (m_triangleCount > SplitThreshold && depth() < MaxSplitDepth)
            splitLeaf(corner, side);
        m_flags |= StoredBit;
        return stored ? 1 : -1;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        if (ranges.overlap(*triangle, c, side / 2))
            childOrNew(i, 0)->insertTriangleWithin(cell, c, side / 2, triangle, ranges);
    }
    setLeaf(false);
    return -1;
}

void MeshOctree::insertTriangles(double cell, const Point3d &corner, double side,
                                 const std::vector<StlTriangle *> &triangles)
{
    std::vector<RangedTriangle> ranged;
    ranged.reserve(triangles.size());
    for (StlTriangle *t : triangles)
        if (t && hasFiniteCorners(*t))
            ranged.push_back({t, TriangleRanges(*t)});
    std::vector<const RangedTriangle *> items;
    items.reserve(ranged.size());
    // Pointers are taken only after ranged is complete, because growth would move its elements. It
    // must also outlive the descent, which passes these pointers down.
    for (const RangedTriangle &r : ranged)
        items.push_back(&r);
    if (!items.empty())
        insertTrianglesWithin(cell, corner, side, items);
}

bool MeshOctree::reserveTriangleSlots(std::uint64_t needed)
{
    return reserveItems(m_triangles, m_triangleCapacity, needed, FirstTriangleSlots, TriangleSlotStep);
}

void MeshOctree::insertTrianglesWithin(double cell, const Point3d &corner, double side,
                                       const std::vector<const RangedTriangle *> &items)
{
    if (!isUsableCube(cell, corner, side))
        return;
    if (isLeaf() && side < cell) {
        const std::uint64_t needed = std::uint64_t(m_triangleCount) + items.size();
        // A leaf that splits on the way takes them one at a time, the later ones going to
        // its new children as they would.
        const bool splits = needed > SplitThreshold && depth() < MaxSplitDepth;
        // A failed reservation for the whole batch also falls back to single insertion, whose
        // smaller growth steps may still succeed.
        if (splits || !reserveTriangleSlots(needed)) {
            for (const RangedTriangle *item : items)
                insertTriangleWithin(cell, corner, side, item->triangle, item->ranges);
            return;
        }
        // The slots are reserved, so none of these appends can fail.
        for (const RangedTriangle *item : items)
            addTriangle(item->triangle);
        m_flags |= StoredBit;
        return;
    }
    std::vector<const RangedTriangle *> inChild;
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        // One list serves all eight children: each recursive call has finished with it before it
        // is cleared again. Filtering in item order keeps the triangles' order in every leaf.
        inChild.clear();
        for (const RangedTriangle *item : items)
            if (item->ranges.overlap(*item->triangle, c, side / 2))
                inChild.push_back(item);
        if (!inChild.empty())
            childOrNew(i, 0)->insertTrianglesWithin(cell, c, side / 2, inChild);
    }
    setLeaf(false);
}

// Hands the entries of a leaf to its children, one level down only; a child that is still too full
// splits when it next receives a triangle. Null entries and triangles without finite corners are
// dropped.
void MeshOctree::splitLeaf(const Point3d &corner, double side)
{
    if (!isLeaf())
        return;
    // Triangle by triangle, each child still receives its triangles in the leaf's order.
    for (std::uint32_t k = 0; k < m_triangleCount; ++k) {
        StlTriangle *t = m_triangles[k];
        if (!t || !hasFiniteCorners(*t))
            continue;
        const TriangleRanges ranges(*t);
        for (int i = 0; i < 8; ++i)
            if (ranges.overlap(*t, childCorner(corner, side, i), side / 2))
                childOrNew(i, depth() + 1)->addTriangle(t);
    }
    // Unlike insert, this lists a vertex in every child whose grown cube holds it, so one on a
    // shared face ends up in several leaves.
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        for (std::uint32_t k = 0; k < m_vertexCount; ++k)
            if (m_vertices[k] && cubeHolds(c, side / 2, m_vertices[k]->position()))
                childOrNew(i, depth() + 1)->addVertex(m_vertices[k]);
    }
    // The arrays can go only now, since both loops above read them.
    freeLeaf();
    setLeaf(false);
}

// Rebuilds this subtree in destination, replacing each vertex and triangle by the one with the
// same index in destinationObject. That object must therefore number its records as the source
// does, and the indices must be current.
void MeshOctree::cloneNode(MeshOctree &destination, const StlObject &destinationObject) const
{
    destination.deleteChildren();
    destination.freeLeaf();
    if (isLeaf()) {
        destination.setLeaf(true);
        // Only the stored bit is copied here; the other bits of the destination, such as its
        // search state, stay as they were.
        destination.m_flags = static_cast<std::uint16_t>((destination.m_flags & ~StoredBit) | (m_flags & StoredBit));
        copyMapped(m_vertices, m_vertexCount, destination.m_vertices, destination.m_vertexCount,
                   destination.m_vertexCapacity,
                   [&](const StlVertex *v) { return destinationObject.vertexAt(static_cast<std::uint32_t>(v->index())); });
        copyMapped(m_triangles, m_triangleCount, destination.m_triangles, destination.m_triangleCount,
                   destination.m_triangleCapacity, [&](const StlTriangle *t) {
                       return destinationObject.triangleAt(static_cast<std::uint32_t>(t->index()));
                   });
        return;
    }
    destination.setLeaf(false);
    for (int i = 0; i < 8; ++i) {
        if (!child(i))
            continue;
        MeshOctree *copy = destination.childOrNew(i, 0);
        // childOrNew does not set the parent link, so it is set here.
        copy->m_parent = &destination;
        child(i)->cloneNode(*copy, destinationObject);
    }
}

void MeshOctree::clearItems(int type)
{
    // An inner node drops its whole subtree whatever the type. Its leaf bit stays clear, and later
    // insertions make new children as needed.
    if (!isLeaf()) {
        deleteChildren();
        return;
    }
    if (type == ClearAll || type == ClearVertices)
        releaseItems(m_vertices, m_vertexCount, m_vertexCapacity);
    if (type == ClearAll || type == ClearTriangles)
        releaseItems(m_triangles, m_triangleCount, m_triangleCapacity);
}

// Drops deleted triangles in pass state 1 and vertices with scratch state 1 from all leaves. It
// reads the records themselves, so it has to run before they are freed.
void MeshOctree::purgeDeleted()
{
    if (!isLeaf()) {
        for (int i = 0; i < 8; ++i)
            if (child(i))
                child(i)->purgeDeleted();
        return;
    }
    // Scanning from the end, the last entry fills each freed slot.
    for (std::uint32_t i = m_triangleCount; i-- > 0;) {
        const StlTriangle *t = m_triangles[i];
        if (t && t->isDeleted() && t->passState() == 1)
            m_triangles[i] = m_triangles[--m_triangleCount];
    }
    for (std::uint32_t i = m_vertexCount; i-- > 0;) {
        const StlVertex *v = m_vertices[i];
        if (v && v->flags() == 1)
            m_vertices[i] = m_vertices[--m_vertexCount];
    }
}

void MeshOctree::setSearchState(const Point3d &corner, double side, int state, bool recursive)
{
    // Only the low three bits of state are kept, so 9 is stored as 1; the leaf, depth and stored
    // bits are preserved.
    m_flags = static_cast<std::uint16_t>((m_flags & ~SearchMask) | ((static_cast<unsigned>(state) & 7u) << SearchShift));
    if (!recursive || isLeaf())
        return;
    for (int i = 0; i < 8; ++i)
        if (child(i))
            child(i)->setSearchState(childCorner(corner, side, i), side / 2, state, true);
}

// Adds to count without resetting it, so the caller sets it to 0 first. An inner node without
// children adds nothing.
void MeshOctree::countLeaves(int &count) const
{
    if (isLeaf()) {
        ++count;
        return;
    }
    for (int i = 0; i < 8; ++i)
        if (child(i))
            child(i)->countLeaves(count);
}
