/*
 * Holds one triangle's links to its shell, three vertices and three edges, with its normal, flags
 * and an optional intersection record that it owns. The queries rest on one slot rule: edge slot i
 * joins vertex slots i and (i + 1) % 3. Vertices and edges list their triangles in turn, and those
 * back links change only through the constructor and the attach and detach methods, not when links
 * are copied or swapped.
 */
#include "StlTriangle.h"

#include "IntersectionRecord.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlVertex.h"

#include <new>
#include <utility>

// Records are the memory of the whole program; keep them this small (flags, index, four pointers, the normal and six links).
static_assert(sizeof(void *) != 8 || sizeof(StlTriangle) == 96, "StlTriangle grew");

// --- lifetime ---------------------------------------------------------------

StlTriangle::StlTriangle() = default;

StlTriangle::StlTriangle(StlShell *shell) : m_shell(shell) {}

// Registers the triangle with its vertices, skipping null ones; edges are left to attachToEdges.
StlTriangle::StlTriangle(StlShell *shell, StlVertex *v0, StlVertex *v1, StlVertex *v2)
    : m_shell(shell), m_vertices{v0, v1, v2}
{
    for (StlVertex *v : m_vertices)
        if (v)
            v->addTriangle(this);
    computeNormal();
}

// Frees the record only. Vertices and edges that list this triangle are not told, so detach it
// from them first.
StlTriangle::~StlTriangle() { delete m_intersections; }

IntersectionRecord &StlTriangle::makeIntersectionRecord()
{
    if (!m_intersections)
        m_intersections = new IntersectionRecord(this);
    return *m_intersections;
}

void StlTriangle::deleteIntersectionRecord()
{
    // The pointer must become null, since the destructor deletes it again and
    // makeIntersectionRecord tests it.
    delete m_intersections;
    m_intersections = nullptr;
}

// --- copies -------------------------------------------------------------------

void StlTriangle::snapshotFrom(const StlTriangle &t)
{
    delete m_intersections;
    m_intersections = nullptr;
    // The flags are copied directly, so a mark arrives without a change to the shell's marked
    // count.
    m_flags = t.m_flags;
    m_index = t.m_index;
    m_shell = t.m_shell;
    m_normal = t.m_normal;
    for (int i = 0; i < 3; ++i) {
        m_edges[i] = t.m_edges[i];
        m_vertices[i] = t.m_vertices[i];
    }
}

// Builds the clone in memory the caller supplies, which must be large enough and aligned for a
// StlTriangle. Shell, vertices, edges and index are not carried over.
StlTriangle *StlTriangle::cloneForCopy(void *record) const
{
    auto *clone = new (record) StlTriangle;
    clone->m_flags = m_flags & (MarkedBit | DeletedBit | InvertedBit | OverlappingBit | ShellOverlapBit | HasNormalBit);
    clone->m_normal = m_normal;
    return clone;
}

// Anyone holding a pointer to either triangle sees the other's data afterwards.
void StlTriangle::swapContents(StlTriangle &other)
{
    std::swap(m_flags, other.m_flags);
    std::swap(m_index, other.m_index);
    std::swap(m_intersections, other.m_intersections);
    std::swap(m_shell, other.m_shell);
    std::swap(m_normal, other.m_normal);
    std::swap(m_edges, other.m_edges);
    std::swap(m_vertices, other.m_vertices);
}

void StlTriangle::copyIntersectionRecordTo(StlTriangle &clone, const StlObject &object) const
{
    if (!m_intersections)
        return;
    if (!clone.m_intersections)
        clone.m_intersections = new IntersectionRecord(&clone);
    m_intersections->copyInto(*clone.m_intersections, object);
}

void StlTriangle::addIntersectingTriangle(StlTriangle *t)
{
    if (!m_intersections)
        m_intersections = new IntersectionRecord(this);
    m_intersections->addTriangle(t);
}

// --- flags ----------------------------------------------------------------------

void StlTriangle::setMarked(bool on)
{
    // Compare before the bit is written: marking a marked triangle again must not raise the
    // shell's count twice.
    if (m_shell && on != isMarked())
        m_shell->addToMarkedCount(on ? 1 : -1);
    setBit(MarkedBit, on);
}

// A record alone is not enough, as it may list no triangle.
bool StlTriangle::hasIntersections() const
{
    return m_intersections && m_intersections->triangleCount() > 0;
}

// --- adjacency --------------------------------------------------------------------

int StlTriangle::vertexSlot(const StlVertex *v) const
{
    for (int i = 0; i < 3; ++i)
        if (m_vertices[i] == v)
            return i;
    return -1;
}

// A null edge matches the first empty slot.
int StlTriangle::edgeIndex(const StlEdge *e) const
{
    for (int i = 0; i < 3; ++i)
        if (m_edges[i] == e)
            return i;
    return -1;
}

// Works from the corners, in either direction, without looking at the edge objects. With corners
// A, B, C the pair A, C gives slot 2.
int StlTriangle::edgeSlotOf(const StlVertex *a, const StlVertex *b) const
{
    for (int i = 0; i < 3; ++i) {
        const StlVertex *p = m_vertices[i];
        const StlVertex *q = m_vertices[(i + 1) % 3];
        if ((p == a && q == b) || (p == b && q == a))
            return i;
    }
    return -1;
}

// Goes by the end points stored in the edges, and passes over empty slots and retired edges.
StlEdge *StlTriangle::edgeBetween(const StlVertex *a, const StlVertex *b) const
{
    for (StlEdge *e : m_edges) {
        if (!e || e->isRetired())
            continue;
        const StlVertex *p = e->vertex(0);
        const StlVertex *q = e->vertex(1);
        if ((p == a && q == b) || (p == b && q == a))
            return e;
    }
    return nullptr;
}

StlEdge *StlTriangle::edgeOpposite(const StlVertex *v) const
{
    const int slot = vertexSlot(v);
    // The vertex in slot 0 faces edge slot 1, which joins slots 1 and 2.
    return slot < 0 ? nullptr : m_edges[(slot + 1) % 3];
}

StlVertex *StlTriangle::otherVertex(const StlVertex *a, const StlVertex *b) const
{
    for (StlVertex *v : m_vertices)
        if (v != a && v != b)
            return v;
    return nullptr;
}

void StlTriangle::replaceEdge(const StlEdge *oldEdge, StlEdge *newEdge)
{
    const int slot = edgeIndex(oldEdge);
    // An edge not found changes nothing. Neither edge's own triangle list is updated.
    if (slot >= 0)
        m_edges[slot] = newEdge;
}

// Corners A, B, C become A, C, B. Slot 0 now joins A and C, formerly slot 2, so edges 0 and 2
// trade places while edge 1 stays. The stored normal is left alone.
void StlTriangle::reverseWinding()
{
    std::swap(m_vertices[1], m_vertices[2]);
    std::swap(m_edges[0], m_edges[2]);
}

bool StlTriangle::hasSameVertices(const StlTriangle &t) const
{
    for (const StlVertex *v : t.m_vertices)
        if (vertexSlot(v) < 0)
            return false;
    // Both directions are needed when a corner repeats: A, A, B all occur in A, B, C, but C does
    // not occur in A, A, B.
    for (const StlVertex *v : m_vertices)
        if (t.vertexSlot(v) < 0)
            return false;
    return true;
}

bool StlTriangle::isConsistentAcross(const StlEdge *e, const StlTriangle &t) const
{
    const int mine = edgeIndex(e);
    const int theirs = t.edgeIndex(e);
    // The null test matters because edgeIndex would match null with empty slots.
    if (!e || mine < 0 || theirs < 0)
        return false;
    // Consistent neighbours run along the shared edge in opposite directions: A, B, C agrees with
    // B, A, D across AB, but not with A, B, D.
    return m_vertices[mine] == t.m_vertices[(theirs + 1) % 3];
}

bool StlTriangle::hasBorderEdge() const
{
    for (const StlEdge *e : m_edges)
        if (e && e->kind() == EdgeKind::Border)
            return true;
    return false;
}

bool StlTriangle::hasTwoBorderEdges() const
{
    int borders = 0;
    for (const StlEdge *e : m_edges)
        if (e && e->kind() == EdgeKind::Border)
            ++borders;
    return borders >= 2;
}

void StlTriangle::detachFromVertices()
{
    for (StlVertex *v : m_vertices)
        if (v)
            v->removeTriangle(this);
}

// The triangle keeps its own edge links, which lets attachToEdges restore the listing later.
void StlTriangle::detachFromEdges()
{
    for (StlEdge *e : m_edges)
        if (e)
            e->removeTriangle(this);
}

int StlTriangle::attachToEdges()
{
    // The holdsTriangle test keeps a repeated call from listing the triangle twice.
    for (StlEdge *e : m_edges)
        if (e && !e->holdsTriangle(this))
            e->addTriangle(this);
    return 1;
}

// Corners are shared, so neighbouring triangles see the value too.
void StlTriangle::setVertexScratch(int s)
{
    for (StlVertex *v : m_vertices)
        if (v)
            v->setFlags(s);
}
