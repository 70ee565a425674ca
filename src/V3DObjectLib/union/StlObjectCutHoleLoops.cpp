#include "StlObject.h"

#include "HoleLoop.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "UnionEdgeFlags.h"

#include <algorithm>
#include <deque>
#include <vector>

// The holes that removing the faces shared by two shells leaves behind. Only border edges
// that bordered a removed face (flag 2) start a trace. A trace walks the border forward
// from the start edge and, should it end at a dead end, backward from the start, so that
// a chain broken by a stitch still yields one loop; edge flag 1 keeps every border edge
// in one trace at most. A restart of the after-import or the diagnostics task ends the
// work with nothing collected.

namespace {

constexpr int WalkedFlag = 1;
// A loop needs more vertex entries than this (a closed walk lists its start twice).
constexpr std::size_t MinLoopEntries = 4;

void clearWalkedFlags(const std::vector<StlEdge *> &borderEdges)
{
    for (StlEdge *e : borderEdges)
        if (!e->isRetired())
            e->setFlag(WalkedFlag, false);
}

void addShellOf(const StlEdge &e, std::vector<StlShell *> &shells)
{
    for (std::uint32_t i = 0; i < e.triangleCount(); ++i) {
        const StlTriangle *t = e.triangleAt(static_cast<int>(i));
        StlShell *shell = t ? t->shell() : nullptr;
        if (shell && std::find(shells.begin(), shells.end(), shell) == shells.end())
            shells.push_back(shell);
    }
}

StlTriangle *firstTriangleWithShell(const StlEdge &e)
{
    for (std::uint32_t i = 0; i < e.triangleCount(); ++i) {
        StlTriangle *t = e.triangleAt(static_cast<int>(i));
        if (t && t->shell())
            return t;
    }
    return nullptr;
}

} // namespace

HoleLoop *StlObject::traceHoleLoop(StlEdge *edge)
{
    StlTriangle *t = edge ? firstTriangleWithShell(*edge) : nullptr;
    const int slot = t ? t->edgeIndex(edge) : -1;
    if (slot < 0)
        return nullptr;
    StlVertex *a = t->vertex(slot);
    StlVertex *b = t->vertex((slot + 1) % 3);
    edge->setFlag(WalkedFlag, true);
    std::vector<StlShell *> shells;
    addShellOf(*edge, shells);

    // Forward from a against the winding, until the walk is back at b or stuck.
    std::deque<StlVertex *> walk{b, a};
    StlEdge *taken = edge;
    for (StlVertex *d = a->nextBorderVertex(taken); d; d = walk.back()->nextBorderVertex(taken)) {
        if (isHoleCheckRestarting())
            return nullptr;
        taken->setFlag(WalkedFlag, true);
        addShellOf(*taken, shells);
        walk.push_back(d);
        if (d == b)
            break;
    }
    // Stuck: on from b the other way.
    if (walk.back() != b) {
        taken = edge;
        for (StlVertex *d = b->previousBorderVertex(taken); d; d = walk.front()->previousBorderVertex(taken)) {
            if (isHoleCheckRestarting())
                return nullptr;
            taken->setFlag(WalkedFlag, true);
            addShellOf(*taken, shells);
            walk.push_front(d);
        }
    }
    if (isHoleCheckRestarting() || walk.size() <= MinLoopEntries)
        return nullptr;
    if (walk.front() == walk.back())
        walk.pop_back();
    auto *loop = new HoleLoop(this);
    loop->buildFromEdges(std::vector<StlVertex *>(walk.begin(), walk.end()));
    loop->setShells(shells);
    loop->computeCenterAndNormal();
    return loop;
}

int StlObject::collectCutHoleLoops(std::vector<HoleLoop *> &loops)
{
    clearWalkedFlags(m_borderEdges);
    for (std::size_t i = 0; i < m_borderEdges.size(); ++i) {
        if (isHoleCheckRestarting()) {
            for (HoleLoop *loop : loops)
                delete loop;
            loops.clear();
            break;
        }
        StlEdge *e = m_borderEdges[i];
        if (e->kind() == EdgeKind::Border && !e->flag(WalkedFlag) && e->flag(UnionEdgeFlags::OverlapRemoved))
            if (HoleLoop *loop = traceHoleLoop(e))
                loops.push_back(loop);
    }
    clearWalkedFlags(m_borderEdges);
    return 0;
}
