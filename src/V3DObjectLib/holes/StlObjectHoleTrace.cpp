/*
 * Starts hole traces from the object's border and non-manifold edges, with edge flag 1 keeping
 * border edges already walked from starting another.
 */
#include "StlObject.h"

#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"

namespace {

// Edge flag 1: already taken by a hole trace.
constexpr int WalkedFlag = 1;

void clearWalkedBorderEdges(StlEdge *const *edges, std::uint32_t count, const std::vector<StlEdge *> &borderEdges)
{
    for (std::uint32_t i = 0; i < count; ++i)
        if (edges[i] && edges[i]->kind() == EdgeKind::Border)
            edges[i]->setFlag(WalkedFlag, false);
    for (StlEdge *e : borderEdges)
        if (e && !e->isRetired())
            e->setFlag(WalkedFlag, false);
}

} // namespace

void StlObject::traceShellHoles()
{
    // Marks still set from before would make the loop below skip those edges.
    clearWalkedBorderEdges(m_edges, m_edgeCount, m_borderEdges);
    for (std::uint32_t i = 0; i < m_edgeCount; ++i) {
        StlEdge *e = m_edges[i];
        if (!e || e->flag(WalkedFlag))
            continue;
        if (e->kind() == EdgeKind::Border) {
            StlTriangle *t = e->otherTriangle(nullptr);
            if (t && t->shell())
                t->shell()->traceHoleLoop(e);
        } else if (e->kind() == EdgeKind::NonManifold) {
            // traceHoleLoop unmarks non-manifold edges before it returns, so each adjoining shell
            // can still trace its own hole through this one.
            e->traceHolesOfShells();
        }
    }
    clearWalkedBorderEdges(m_edges, m_edgeCount, m_borderEdges);
}
