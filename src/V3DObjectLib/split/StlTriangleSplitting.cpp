#include "StlTriangle.h"

#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlVertex.h"

#include <set>
#include <vector>

// Splitting a triangle at a vertex that lies on one of its edges: the T-junction repair
// and the stitching pass. The triangle keeps the part at the edge's first end and a new
// triangle takes the part at its second end; the edge itself keeps listing the old
// triangle, for the caller retires it.

namespace {

// Bits 2 to 4 (orientation class, overlap list, shell overlap) follow a triangle into
// the pieces it is split into.
constexpr std::uint32_t InheritedBits =
    StlTriangle::InvertedBit | StlTriangle::OverlappingBit | StlTriangle::ShellOverlapBit;

struct SplitEdge
{
    StlEdge *edge = nullptr;
    bool created = false;
};

// The live edge from `from` to w, or a new one appended to the object's edge array.
SplitEdge edgeThrough(StlObject &object, StlVertex *from, StlVertex *w)
{
    if (StlEdge *e = from->edgeTo(w))
        return {e, false};
    auto *e = new StlEdge(w, from);
    object.addEdge(e);
    return {e, true};
}

StlObject *objectOf(const StlTriangle &t, const StlEdge &e)
{
    if (t.shell() && t.shell()->object())
        return t.shell()->object();
    return e.object();
}

// The extra vertices listed after w on e lie on one side of w or the other: those
// towards vi go to b (vi-w), the rest to c (vr-w).
void handOnLaterVertices(const StlEdge &e, const StlVertex *w, const StlVertex *vi, StlEdge *b, StlEdge *c)
{
    const int k = e.vertexSlotOf(w);
    if (k < 2)
        return;
    const Point3d towardsVi = vi->position() - w->position();
    for (std::uint32_t h = static_cast<std::uint32_t>(k) + 1; h < e.vertexCount(); ++h) {
        StlVertex *later = e.vertex(static_cast<int>(h));
        if ((later->position() - w->position()).dot(towardsVi) > 0)
            b->addVertex(later);
        else
            c->addVertex(later);
    }
}

// The shell of `side`'s first triangle, when it is another than t's, is joined with
// t's shell across `side`: the smaller shell goes into the larger, t's shell absorbing
// on a tie. The absorbed shell leaves the object and goes to removedShells, or is
// destroyed when there is none (nothing else owns it then).
void joinShellsAcross(StlObject &object, StlEdge *side, StlTriangle *t, std::vector<StlShell *> *removedShells)
{
    StlTriangle *s = side->firstTriangle();
    StlShell *mine = t->shell();
    StlShell *theirs = s ? s->shell() : nullptr;
    if (!mine || !theirs || theirs == mine)
        return;
    const bool mineAbsorbs = mine->triangleCount() >= theirs->triangleCount();
    StlShell *absorbed = mineAbsorbs ? theirs : mine;
    const int merged = mineAbsorbs ? mine->mergeAcrossEdge(theirs, side, t, s) : theirs->mergeAcrossEdge(mine, side, s, t);
    if (!merged)
        return;
    object.removeShell(absorbed);
    if (removedShells)
        removedShells->push_back(absorbed);
    else
        object.releaseShellLists(absorbed, false);
}

} // namespace

int StlTriangle::splitOnEdge(StlEdge *e, StlVertex *w, SplitMode mode, std::vector<StlShell *> *removedShells)
{
    const int i = e ? edgeIndex(e) : -1;
    StlObject *object = i >= 0 ? objectOf(*this, *e) : nullptr;
    if (!w || !object)
        return -1;
    const int r = (i + 1) % 3, o = (i + 2) % 3;
    StlVertex *vi = m_vertices[i], *vr = m_vertices[r], *vo = m_vertices[o];
    if (w == vo) {
        object->removeTriangle(this, true);
        return 1;
    }
    if (w == vi || w == vr)
        return -1;

    const SplitEdge a = edgeThrough(*object, vo, w);
    const SplitEdge b = edgeThrough(*object, vi, w);
    const SplitEdge c = edgeThrough(*object, vr, w);
    if (mode == SplitMode::JoiningShells) {
        if (b.created)
            object->addBorderEdge(b.edge);
        if (c.created)
            object->addBorderEdge(c.edge);
    }

    auto *t = new StlTriangle(m_shell, w, vr, vo);
    const std::uint32_t inherited = mode == SplitMode::Repair ? (InheritedBits | PassStateMask) : InheritedBits;
    t->setFlags(t->flags() | (flags() & inherited));
    if (m_shell)
        m_shell->addTriangle(t, false);

    StlEdge *oldR = m_edges[r];
    vr->removeTriangle(this);
    m_vertices[r] = w;
    w->addTriangle(this);
    m_edges[i] = b.edge;
    m_edges[r] = a.edge;
    t->setEdge(0, c.edge);
    t->setEdge(1, oldR);
    t->setEdge(2, a.edge);

    a.edge->addTriangle(this);
    a.edge->addTriangle(t);
    b.edge->addTriangle(this);
    c.edge->addTriangle(t);
    if (oldR)
        oldR->replaceTriangle(this, t);

    computeNormal();
    t->computeNormal();
    object->appendTriangle(t);

    if (mode == SplitMode::JoiningShells) {
        if (!b.created)
            joinShellsAcross(*object, b.edge, this, removedShells);
        if (!c.created)
            joinShellsAcross(*object, c.edge, t, removedShells);
    }
    handOnLaterVertices(*e, w, vi, b.edge, c.edge);
    return 0;
}

int StlTriangle::splitAt(StlEdge *e, StlVertex *w) { return splitOnEdge(e, w, SplitMode::Repair, nullptr); }

int StlTriangle::splitAtJoiningShells(StlEdge *e, StlVertex *w, std::vector<StlShell *> *removedShells)
{
    return splitOnEdge(e, w, SplitMode::JoiningShells, removedShells);
}

int StlTriangle::collectNeighbours(std::set<StlTriangle *> &out) const
{
    for (const StlVertex *v : m_vertices) {
        if (!v)
            continue;
        for (std::uint32_t k = 0; k < v->triangleCount(); ++k) {
            StlTriangle *t = v->triangleAt(k);
            if (t != this)
                out.insert(t);
        }
    }
    return static_cast<int>(out.size());
}

bool StlTriangle::neighboursStayConnected() const
{
    std::vector<StlTriangle *> ring;
    for (const StlVertex *v : m_vertices)
        for (std::uint32_t k = 0; v && k < v->triangleCount(); ++k) {
            StlTriangle *t = v->triangleAt(k);
            if (t != this && !t->isDeleted() && t->passState() == 0) {
                t->setPassState(1);
                ring.push_back(t);
            }
        }
    std::vector<StlTriangle *> neighbours;
    for (const StlEdge *e : m_edges) {
        StlTriangle *n = e ? e->neighbourInShell(this) : nullptr;
        if (n && !n->isDeleted())
            neighbours.push_back(n);
    }
    bool connected = true;
    if (neighbours.size() > 1) {
        for (StlTriangle *n : neighbours)
            n->setPassState(2);
        int reached = 1;
        neighbours.front()->setPassState(0);
        std::vector<StlTriangle *> front{neighbours.front()};
        while (!front.empty()) {
            StlTriangle *t = front.back();
            front.pop_back();
            for (const StlEdge *e : t->m_edges) {
                StlTriangle *n = e ? e->neighbourInShell(t) : nullptr;
                if (!n || n == this || n->isDeleted() || n->passState() == 0)
                    continue;
                if (n->passState() == 2)
                    ++reached;
                n->setPassState(0);
                front.push_back(n);
            }
        }
        connected = reached == static_cast<int>(neighbours.size());
        for (StlTriangle *n : neighbours)
            n->setPassState(0);
    }
    for (StlTriangle *t : ring)
        t->setPassState(0);
    return connected;
}
