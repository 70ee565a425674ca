#include "StlObject.h"

#include "StlEdge.h"
#include "StlTriangle.h"

// The triangle reduction retires a vertex's whole fan onto these stacks and refills
// the ring from them. The stacks grow as needed, so a fan of any size fits.

int StlObject::retireTriangle(StlTriangle *t)
{
    if (!t || t->isDeleted())
        return 1;
    VertexRemovalWork &work = removalWork();
    for (int i = 0; i < 3; ++i) {
        StlEdge *e = t->edge(i);
        if (!e)
            continue;
        e->removeTriangle(t);
        if (e->isRetired())
            work.retiredEdges.push_back(e);
    }
    t->detachFromVertices();
    t->setDeleted(true);
    countLiveChange(work, -1);
    work.retiredTriangles.push_back(t);
    return 0;
}

void StlObject::countLiveChange(VertexRemovalWork &work, int change)
{
    if (work.deferred)
        work.liveChange += change;
    else if (change > 0 || m_liveTriangles)
        m_liveTriangles += static_cast<std::uint32_t>(change);
}

StlEdge *StlObject::popRetiredEdge()
{
    std::vector<StlEdge *> &stack = removalWork().retiredEdges;
    if (stack.empty())
        return nullptr;
    stack.pop_back();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if ((*it)->isRetired())
            return *it;
    return nullptr;
}

int StlObject::discardTriangle(StlTriangle *t)
{
    if (!t)
        return 0;
    const bool wasLive = !t->isDeleted();
    t->detachFromEdges();
    t->setDeleted(true);
    t->detachFromVertices();
    // A second discard of the same triangle must not count it twice.
    if (wasLive && m_liveTriangles)
        --m_liveTriangles;
    return 0;
}
