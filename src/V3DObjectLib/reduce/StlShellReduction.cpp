#include "StlShell.h"

#include "ShellListWalks.h"
#include "StlTriangle.h"

// What the triangle reduction asks of a shell.

std::uint32_t StlShell::dropDeletedTriangles()
{
    const auto deleted = [](const StlTriangle *t) { return t->isDeleted(); };
    const auto dropped = [](const StlTriangle *) {};
    ShellListWalks::dropIf(m_triangles, deleted, dropped);
    ShellListWalks::dropIf(m_invertedTriangles, deleted, dropped);
    // Recycled records may have been marked by the fill: count what is left.
    m_markedCount = 0;
    for (const TriangleList *list : {&m_triangles, &m_invertedTriangles})
        for (const StlTriangle *t : *list)
            m_markedCount += t->isMarked() ? 1 : 0;
    m_triangleCount = static_cast<std::uint32_t>(m_triangles.size() + m_invertedTriangles.size());
    setDirty();
    return m_triangleCount;
}
