#include "StlObject.h"

#include "HoleLoop.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <vector>

// The hole diagnosis: every closed loop of border edges becomes a HoleLoop of the object.
// A loop is traced from a border edge a → b (its triangle's winding) backwards over the
// border edges that end at the current vertex, so it runs against the surrounding
// winding — counter-clockwise about the outward normal, as the fills expect — until it
// arrives at b. Edge flag 1 marks the edges already taken, so every border edge belongs
// to one loop at most and every walk ends; where holes touch at a vertex, the vertex's
// turn rule picks the way on. A walk that does not come back to b (an open chain) makes
// no loop.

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
    // A restart that cut the last trace short shows only after it.
    stopped = stopped || isHoleCheckRestarting();
    if (stopped)
        releaseHoleLoops();
    clearWalkedFlags(m_borderEdges);
    // A stopped check found nothing it can vouch for: the holes stay to be checked.
    m_holesChecked = !stopped;
    return static_cast<int>(m_holes.size());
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

    e->setFlag(WalkedFlag, true);
    std::vector<StlVertex *> chain{a};
    std::vector<StlShell *> shells;
    if (isCalcTaskRestarting(ImportChecksTask))
        return nullptr;
    StlEdge *taken = e;
    StlVertex *current = a;
    for (StlVertex *d = current->nextBorderVertex(taken); d; d = current->nextBorderVertex(taken)) {
        if (isCalcTaskRestarting(UpdateChecksTask))
            return nullptr;
        taken->setFlag(WalkedFlag, true);
        addShellOf(*taken, shells);
        chain.push_back(d);
        current = d;
        if (d == b) {
            // Closed at b unless another hole touches there and the walk goes on round it.
            StlVertex *y = b->nextBorderVertex(taken);
            if (!y)
                break;
            taken->setFlag(WalkedFlag, true);
            addShellOf(*taken, shells);
            chain.push_back(y);
            current = y;
        }
        if (isCalcTaskRestarting(ImportChecksTask))
            return nullptr;
    }
    if (chain.back() != b)
        return nullptr;

    auto *loop = new HoleLoop(this);
    loop->buildFromEdges(chain);
    loop->setShells(shells);
    loop->computeCenterAndNormal();
    return loop;
}
