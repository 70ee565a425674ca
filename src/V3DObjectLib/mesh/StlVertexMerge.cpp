#include "StlVertex.h"

#include "ElementGeometry.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"

using namespace ElementGeometry;

// Merging one vertex into another: every triangle of the vertex takes the other one in
// its place, its edges follow, and a triangle that would collapse is soft-deleted.

namespace {

// Squared distance within which a vertex counts as lying on a line.
constexpr double MergeTolerance = 2.5e-9;

// Soft-deletes t from its object, taking it out of its edges' lists. A triangle outside
// any object is only detached and flagged.
void removeFromObject(StlTriangle &t)
{
    StlObject *object = t.shell() ? t.shell()->object() : nullptr;
    if (object) {
        object->removeTriangle(&t, true);
        return;
    }
    t.detachFromEdges();
    t.setDeleted(true);
}

} // namespace

void StlVertex::mergeInto(StlVertex *w)
{
    if (!w || w == this)
        return;
    // A replaced triangle leaves this list, so the same position is read again.
    std::uint32_t i = 0;
    while (i < triangleCount()) {
        StlTriangle *t = triangleAt(i);
        if (t->isDeleted() || t->replaceVertex(this, w) != 1 || triangleAt(i) == t)
            ++i;
    }
    m_triangleList.release(m_triangleState);
}

int StlTriangle::replaceVertex(StlVertex *v, StlVertex *w)
{
    if (vertexSlot(w) >= 0) {
        removeFromObject(*this);
        return 0;
    }
    int result = 0;
    const int slot = vertexSlot(v);
    if (slot >= 0) {
        if (flattensOnReplacing(v, w)) {
            removeFromObject(*this);
            return 0;
        }
        m_vertices[slot] = w;
        v->removeTriangle(this);
        w->addTriangle(this);
        result = 1;
    }
    replaceEdgeEnds(v, w);
    dropCollapsedCorner();
    computeNormal();
    return result;
}

bool StlTriangle::flattensOnReplacing(const StlVertex *v, const StlVertex *w) const
{
    const int slot = vertexSlot(v);
    if (slot < 0 || vertexSlot(w) >= 0)
        return false;
    const Point3d a = m_vertices[(slot + 1) % 3]->position();
    const Point3d b = m_vertices[(slot + 2) % 3]->position();
    return squaredDistanceToLine(w->position(), a, b - a) < MergeTolerance;
}

bool StlVertex::mergeFlattensATriangle(const StlVertex *w) const
{
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        const StlTriangle *t = triangleAt(i);
        if (!t->isDeleted() && t->flattensOnReplacing(this, w))
            return true;
    }
    return false;
}

// Each edge that ended at v now ends at w: it joins the edge that already links its
// other end with w, or, when there is none, takes w as its end in place.
void StlTriangle::replaceEdgeEnds(const StlVertex *v, StlVertex *w)
{
    for (StlEdge *&e : m_edges) {
        if (!e || !e->hasVertex(v))
            continue;
        StlEdge *existing = farEnd(*e, v)->edgeTo(w);
        if (existing && existing != e) {
            // A triangle with two slots on one vertex can meet its own renamed edge here.
            if (!existing->holdsTriangle(this))
                existing->addTriangle(this);
            e->removeTriangle(this);
            e = existing;
        } else {
            e->setVertex(e->vertex(0) == v ? 0 : 1, w);
        }
    }
}

// A triangle with two slots on one vertex has no area: it is soft-deleted, the edge
// between those slots is retired, and its other two edges, when they are two records,
// are joined into the first.
void StlTriangle::dropCollapsedCorner()
{
    for (int i = 0; i < 3; ++i) {
        if (m_vertices[i] != m_vertices[(i + 1) % 3])
            continue;
        // Leaving the edges first keeps the joined edge from listing this triangle.
        removeFromObject(*this);
        StlEdge *first = m_edges[(i + 1) % 3];
        StlEdge *second = m_edges[(i + 2) % 3];
        if (first && second && first != second) {
            second->moveTrianglesTo(first);
            second->setKind(EdgeKind::Retired);
        }
        if (m_edges[i])
            m_edges[i]->setKind(EdgeKind::Retired);
        return;
    }
}
