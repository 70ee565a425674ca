#include "StlObject.h"

#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

// The triangle reduction refills the ring of a removed vertex with the records it has
// just retired, so that a reduction of millions of triangles allocates nothing.

namespace {

// cos(20 degrees): the crease angle of every edge classification.
constexpr double CreaseCosine = 0.9396926;

bool coincide(const StlVertex *v, const StlVertex *w) { return v == w || v->isAt(*w); }

} // namespace

StlEdge *StlObject::recycledEdge(StlVertex *from, StlVertex *to)
{
    if (StlEdge *e = popRetiredEdge()) {
        e->setVertex(0, from);
        e->setVertex(1, to);
        return e;
    }
    auto *e = new StlEdge(from, to);
    VertexRemovalWork &work = removalWork();
    if (work.deferred)
        work.madeEdges.push_back({work.order, e});
    else
        addEdge(e);
    return e;
}

StlTriangle *StlObject::takeTriangleRecord(StlVertex *a, StlVertex *b)
{
    VertexRemovalWork &work = removalWork();
    if (!work.retiredTriangles.empty()) {
        StlTriangle *t = work.retiredTriangles.back();
        work.retiredTriangles.pop_back();
        t->setDeleted(false);
        return t;
    }
    // Asked for outside a reduction: a record of its own, in the shell beside it.
    auto *t = new StlTriangle();
    StlEdge *e = a->edgeTo(b);
    StlTriangle *beside = e ? e->neighbourInShell(nullptr) : nullptr;
    StlShell *shell = beside ? beside->shell() : nullptr;
    if (work.deferred)
        work.madeTriangles.push_back({work.order, t, shell});
    else
        placeMadeTriangle(t, shell);
    return t;
}

void StlObject::placeMadeTriangle(StlTriangle *t, StlShell *shell)
{
    appendToTriangleArray(t);
    if (!shell) {
        shell = new StlShell(this);
        m_shells.push_back(shell);
    }
    shell->addTriangle(t, false);
}

StlTriangle *StlObject::addRecycledTriangle(StlVertex *a, StlVertex *b, StlVertex *c)
{
    if (!a || !b || !c || coincide(a, b) || coincide(b, c) || coincide(c, a))
        return nullptr;
    StlEdge *existing[3] = {a->edgeTo(b), b->edgeTo(c), c->edgeTo(a)};
    if (existing[0] && existing[1]) {
        StlTriangle *closing = existing[0]->neighbourInShell(nullptr);
        if (closing && closing == existing[1]->neighbourInShell(nullptr)) {
            retireTriangle(closing);
            return nullptr;
        }
    }
    // A new record is counted live as it joins the array; a recycled one is counted here.
    VertexRemovalWork &work = removalWork();
    const bool recycled = !work.retiredTriangles.empty();
    StlTriangle *t = takeTriangleRecord(a, b);
    if (m_markReducedTriangles)
        t->setMarked(true);
    StlVertex *corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        t->setVertex(i, corners[i]);
        corners[i]->addTriangle(t);
    }
    for (int i = 0; i < 3; ++i) {
        StlEdge *e = existing[i];
        if (e)
            e->addTriangle(t);
        else {
            e = recycledEdge(corners[i], corners[(i + 1) % 3]);
            e->setFirstTriangle(t);
        }
        t->setEdge(i, e);
    }
    if (recycled)
        countLiveChange(work, 1);
    t->computeNormal();
    for (int i = 0; i < 3; ++i)
        t->edge(i)->classifyCrease(CreaseCosine);
    return t;
}
