#include "StlShell.h"

#include "HoleLoop.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <deque>
#include <utility>

// Tracing one hole of a shell. The walk steps from vertex to vertex over the border edges
// that end there in the shell's winding (a triangle of the inverted class counts wound
// the other way), so it runs against the winding of the surface around the hole: counter-clockwise about its outward normal, the order the
// fills expect. Where two holes touch at a vertex, the vertex's turn rule keeps the walk
// on one of them; where the walk stops short of closing, it is continued from the other
// end of the start edge the other way round.

namespace {

constexpr int WalkedFlag = 1;

bool bordersShell(const StlEdge &e, const StlShell *shell)
{
    if (e.kind() == EdgeKind::Border)
        return true;
    return e.kind() == EdgeKind::NonManifold && e.trianglesInShell(shell) == 1;
}

// The shell's own live triangle on e: a non-manifold edge lists triangles of other
// shells too, whose winding says nothing about this shell's hole.
StlTriangle *triangleInShell(const StlEdge &e, const StlShell *shell)
{
    for (std::uint32_t i = 0; i < e.triangleCount(); ++i) {
        StlTriangle *t = e.triangleAt(int(i));
        if (t && t->shell() == shell && !t->isDeleted())
            return t;
    }
    return nullptr;
}

} // namespace

void StlShell::setLoopEdgesVisited(bool on)
{
    for (StlEdge *e : m_loopEdges)
        e->setFlag(WalkedFlag, on);
}

void StlShell::clearHoleWork()
{
    m_loopEdges.clear();
    m_holeLoops.clear();
}

// The start edge: one of this shell's border edges, not taken yet, with the shell's own
// triangle on it; its ends a → b in the shell's winding (the triangle's, reversed for one
// of the inverted class). Null otherwise.
StlTriangle *StlShell::holeStartTriangle(StlEdge *e, StlVertex *&a, StlVertex *&b) const
{
    if (e->flag(WalkedFlag) || !bordersShell(*e, this))
        return nullptr;
    StlTriangle *t = triangleInShell(*e, this);
    const int slot = t ? t->edgeIndex(e) : -1;
    if (slot < 0)
        return nullptr;
    a = t->vertex(slot);
    b = t->vertex((slot + 1) % 3);
    if (t->isInverted())
        std::swap(a, b);
    return e->hasVertex(a) && e->hasVertex(b) ? t : nullptr;
}

HoleLoop *StlShell::traceHoleLoop(StlEdge *e)
{
    if (!e)
        return nullptr;
    // Non-manifold edges taken by earlier loops of this shell are skipped, the start
    // edge among them.
    setLoopEdgesVisited(true);
    StlVertex *a = nullptr, *b = nullptr;
    if (!holeStartTriangle(e, a, b)) {
        setLoopEdgesVisited(false);
        return nullptr;
    }
    StlEdge *edge = e;
    auto take = [this](StlEdge *taken) {
        taken->setFlag(WalkedFlag, true);
        if (taken->kind() == EdgeKind::NonManifold)
            m_loopEdges.push_back(taken);
    };
    auto step = [&](StlVertex *v, bool reverse) {
        StlVertex *x = v->nextShellBorderVertex(edge, this, reverse);
        if (x)
            take(edge);
        return x;
    };
    take(e);

    std::deque<StlVertex *> chain{a};
    for (StlVertex *x = step(a, false); x; x = step(x, false)) {
        chain.push_back(x);
        if (x == b) {
            StlVertex *y = step(b, false);
            if (!y)
                break;
            chain.push_back(y);
            x = y;
        }
    }
    if (chain.back() != b) {
        StlVertex *z = chain.back();
        edge = e;
        bool found = false;
        for (StlVertex *x = step(b, true); x; x = step(x, true)) {
            found = true;
            chain.push_front(x);
            if (x == z) {
                StlVertex *y = step(z, true);
                if (!y)
                    break;
                chain.push_front(y);
                x = y;
            }
        }
        if (!found)
            chain.push_front(b);
    }
    if (chain.size() > 1 && chain.front() == chain.back())
        chain.pop_back();
    setLoopEdgesVisited(false);

    if (chain.size() <= 2)
        return nullptr;
    auto *loop = new HoleLoop(m_owner);
    loop->buildFromEdges(chain);
    loop->setShells({this});
    loop->computeCenterAndNormal();
    m_holeLoops.push_back(loop);
    return loop;
}
