#include "StlObject.h"

#include "StlEdge.h"
#include "StlTriangle.h"

// The triangle reduction retires a vertex's whole fan onto these stacks and refills
// the ring from them. The stacks grow as needed, so a fan of any size fits.

int StlObject::retireTriangle(StlTriangle *t)
{
    if (!t || t->isDeleted())
        return 1;
    for (int i = 0; i < 3; ++i) {
        StlEdge *e = t->edge(i);
        if (!e)
            continue;
        e->removeTriangle(t);
        if (e->isRetired())
            m_retiredEdges.push_back(e);
    }
    t->detachFromVertices();
    t->setDeleted(true);
    if (m_liveTriangles)
        --m_liveTriangles;
    m_retiredTriangles.push_back(t);
    return 0;
}

StlEdge *StlObject::popRetiredEdge()
{
    if (m_retiredEdges.empty())
        return nullptr;
    m_retiredEdges.pop_back();
    for (auto it = m_retiredEdges.rbegin(); it != m_retiredEdges.rend(); ++it)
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
