#include "StlShell.h"

#include "StlTriangle.h"

// The shell side of joining a hole's wall: the wall's triangles join one shell, and the
// other shells the wall connects are absorbed into it.

namespace {

void moveList(StlShell::TriangleList &from, StlShell::TriangleList &to, StlShell *owner)
{
    for (StlTriangle *t : from)
        t->setShell(owner);
    to.insert(to.end(), from.begin(), from.end());
    from.clear();
}

} // namespace

void StlShell::appendTriangles(const std::deque<StlTriangle *> &triangles, bool main)
{
    TriangleList &list = main ? m_triangles : m_invertedTriangles;
    for (StlTriangle *t : triangles) {
        list.push_back(t);
        t->setShell(this);
    }
    m_triangleCount += static_cast<std::uint32_t>(triangles.size());
    setDirty();
}

void StlShell::absorbInto(StlShell *target, bool same)
{
    moveList(m_triangles, same ? target->m_triangles : target->m_invertedTriangles, target);
    moveList(m_invertedTriangles, same ? target->m_invertedTriangles : target->m_triangles, target);
    target->m_triangleCount += m_triangleCount;
    target->m_markedCount += m_markedCount;
    m_triangleCount = 0;
    m_markedCount = 0;
    target->setDirty();
}
