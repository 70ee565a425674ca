#include "StlObject.h"

#include "HoleLoop.h"
#include "HoleNode.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VLOG.h"

#include <algorithm>
#include <utility>
#include <vector>

// The hole diagnosis: every closed loop of border edges becomes a HoleLoop of the object.
// A loop is traced from a border edge a → b (its triangle's winding) backwards over the
// border edges that end at the current vertex, so it runs against the surrounding
// winding — counter-clockwise about the outward normal, as the fills expect — until it
// arrives at b. Edge flag 1 marks the edges already taken, so every border edge belongs
// to one loop at most and every walk ends; where holes touch at a vertex, the vertex's
// turn rule picks the way on. A walk that does not come back to b (an open chain) makes
// no loop.
//
// Two kinds of rim stop that walk: one along a triangle wound against its neighbours,
// and one that runs along a NonManifold edge another surface shares. When the loops
// found leave border edges over, those are traced again shell by shell, in the shell's
// winding and across the NonManifold edges that hold one triangle of the shell. What no
// loop takes is counted as untraceable and logged, so that border edges never go
// unexplained by holes.

namespace {

// Edge flag 1: taken by a loop of the running check.
constexpr int WalkedFlag = 1;
// The calculation tasks whose restart stops the check: the after-import checks and the
// diagnostics update.
constexpr int ImportChecksTask = 0;
constexpr int UpdateChecksTask = 3;

void clearWalkedFlags(const std::vector<StlEdge *> &borderEdges)
{
    for (StlEdge *e : borderEdges)
        if (!e->isRetired())
            e->setFlag(WalkedFlag, false);
}

// The shells around a loop, each once, in the order the walk meets them.
void addShellOf(const StlEdge &e, std::vector<StlShell *> &shells)
{
    const StlTriangle *t = e.firstTriangle();
    StlShell *shell = t ? t->shell() : nullptr;
    if (shell && std::find(shells.begin(), shells.end(), shell) == shells.end())
        shells.push_back(shell);
}

std::size_t nodesOf(const std::vector<HoleLoop *> &loops)
{
    std::size_t n = 0;
    for (const HoleLoop *loop : loops)
        n += loop->nodeCount();
    return n;
}

// Flag 1 on the edges of the loops, which each join one node to the next.
void flagLoopEdges(const std::vector<HoleLoop *> &loops)
{
    for (const HoleLoop *loop : loops)
        for (const HoleNode *n : loop->nodes())
            if (StlEdge *e = n->point()->edgeTo(n->next()->point()))
                e->setFlag(WalkedFlag, true);
}

// The closed rim through e from a back to b: each step asks next(current vertex, edge
// taken last) for the next vertex and edge; took(edge) hears of every edge taken after e.
// Edges taken keep flag 1. False when the walk does not close or the check is to
// restart; the chain then means nothing.
template <typename Step, typename Took>
bool walkClosedRim(const StlObject &object, StlEdge *e, StlVertex *a, StlVertex *b, Step next, Took took,
                   std::vector<StlVertex *> &chain, std::vector<StlShell *> &shells)
{
    e->setFlag(WalkedFlag, true);
    chain.assign(1, a);
    if (object.isCalcTaskRestarting(ImportChecksTask))
        return false;
    StlEdge *taken = e;
    StlVertex *current = a;
    const auto take = [&](StlVertex *d) {
        taken->setFlag(WalkedFlag, true);
        took(taken);
        addShellOf(*taken, shells);
        chain.push_back(d);
        current = d;
    };
    for (StlVertex *d = next(current, taken); d; d = next(current, taken)) {
        if (object.isCalcTaskRestarting(UpdateChecksTask))
            return false;
        take(d);
        if (d == b) {
            // Closed at b unless another hole touches there and the walk goes on round it.
            StlVertex *y = next(b, taken);
            if (!y)
                break;
            take(y);
        }
        if (object.isCalcTaskRestarting(ImportChecksTask))
            return false;
    }
    return chain.back() == b;
}

HoleLoop *newHoleLoop(StlObject *owner, const std::vector<StlVertex *> &chain, const std::vector<StlShell *> &shells)
{
    auto *loop = new HoleLoop(owner);
    loop->buildFromEdges(chain);
    loop->setShells(shells);
    loop->computeCenterAndNormal();
    return loop;
}

} // namespace

bool StlObject::isHoleCheckRestarting() const
{
    return isCalcTaskRestarting(ImportChecksTask) || isCalcTaskRestarting(UpdateChecksTask);
}

int StlObject::checkBadContours()
{
    collectBorderEdges();
    clearWalkedFlags(m_borderEdges);
    releaseHoleLoops();
    m_untraceableEdges = 0;
    bool stopped = false;
    for (StlEdge *e : m_borderEdges) {
        if (isHoleCheckRestarting()) {
            stopped = true;
            break;
        }
        if (e->kind() == EdgeKind::Border && !e->flag(WalkedFlag))
            if (HoleLoop *loop = traceBorderLoop(e))
                m_holes.push_back(loop);
    }
    // Each loop has as many nodes as edges: fewer nodes than border edges means rims the
    // winding walk could not follow.
    if (!stopped && nodesOf(m_holes) < m_borderEdges.size())
        stopped = !traceShellRims();
    // A restart that cut the last trace short shows only after it.
    stopped = stopped || isHoleCheckRestarting();
    if (stopped) {
        releaseHoleLoops();
        m_untraceableEdges = 0;
    }
    clearWalkedFlags(m_borderEdges);
    if (m_untraceableEdges > 0) {
        VLOG_AT(VLOG::Warn) << "Hole check:" << m_untraceableEdges << "of" << m_borderEdges.size()
                            << "border edges lie on no closed loop";
    }
    // A stopped check found nothing it can vouch for: the holes stay to be checked.
    m_holesChecked = !stopped;
    return static_cast<int>(m_holes.size());
}

bool StlObject::traceShellRims()
{
    // The failed walks left their edges flagged: only the loops' edges stay so.
    clearWalkedFlags(m_borderEdges);
    flagLoopEdges(m_holes);
    std::size_t taken = nodesOf(m_holes);
    for (StlEdge *e : m_borderEdges) {
        if (isHoleCheckRestarting())
            return false;
        if (e->kind() != EdgeKind::Border || e->flag(WalkedFlag))
            continue;
        std::size_t borderEdgesTaken = 0;
        if (HoleLoop *loop = traceShellRim(e, borderEdgesTaken)) {
            m_holes.push_back(loop);
            taken += borderEdgesTaken;
        }
    }
    m_untraceableEdges = m_borderEdges.size() - std::min(taken, m_borderEdges.size());
    return true;
}

HoleLoop *StlObject::traceBorderLoop(StlEdge *e)
{
    StlTriangle *t = e ? e->otherTriangle(nullptr) : nullptr;
    const int slot = t ? t->edgeIndex(e) : -1;
    if (slot < 0)
        return nullptr;
    StlVertex *a = t->vertex(slot);
    StlVertex *b = t->vertex((slot + 1) % 3);
    if (a == b || !e->hasVertex(a) || !e->hasVertex(b))
        return nullptr;
    std::vector<StlVertex *> chain;
    std::vector<StlShell *> shells;
    const auto next = [](StlVertex *v, StlEdge *&edge) { return v->nextBorderVertex(edge); };
    if (!walkClosedRim(*this, e, a, b, next, [](StlEdge *) {}, chain, shells))
        return nullptr;
    return newHoleLoop(this, chain, shells);
}

HoleLoop *StlObject::traceShellRim(StlEdge *e, std::size_t &borderEdgesTaken)
{
    StlTriangle *t = e->otherTriangle(nullptr);
    StlShell *shell = t ? t->shell() : nullptr;
    const int slot = shell ? t->edgeIndex(e) : -1;
    if (slot < 0)
        return nullptr;
    StlVertex *a = t->vertex(slot);
    StlVertex *b = t->vertex((slot + 1) % 3);
    if (t->isInverted())
        std::swap(a, b);
    if (a == b || !e->hasVertex(a) || !e->hasVertex(b))
        return nullptr;
    // NonManifold edges are taken for this walk only: another shell may border them too.
    std::vector<StlEdge *> shared;
    borderEdgesTaken = 1;
    const auto next = [shell](StlVertex *v, StlEdge *&edge) { return v->nextShellBorderVertex(edge, shell, false); };
    const auto took = [&](StlEdge *taken) {
        if (taken->kind() == EdgeKind::Border)
            ++borderEdgesTaken;
        else
            shared.push_back(taken);
    };
    std::vector<StlVertex *> chain;
    std::vector<StlShell *> shells;
    const bool closed = walkClosedRim(*this, e, a, b, next, took, chain, shells);
    for (StlEdge *s : shared)
        s->setFlag(WalkedFlag, false);
    // The shells of a shared edge's other triangles take no part in this shell's hole.
    return closed ? newHoleLoop(this, chain, {shell}) : nullptr;
}
