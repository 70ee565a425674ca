#include "StlShell.h"

#include "StlTriangle.h"

// The parts are flood-filled straight from the two lists, which stay untouched until
// the last part takes their place: no copy of a large shell's lists is made.
int StlShell::splitIntoConnectedParts(std::vector<StlShell *> &newShells, bool ownAll)
{
    newShells.clear();
    if (m_triangles.size() + m_invertedTriangles.size() == m_triangleCount)
        return 0;
    if (ownAll)
        assignTrianglesTo(this);
    for (const TriangleList *list : {&m_triangles, &m_invertedTriangles})
        for (StlTriangle *t : *list) {
            if (t->isDeleted())
                continue;
            if (t->passState() == 0) {
                StlShell *part = splitOffFrom(t);
                if (part->isReversed() != m_reversed)
                    part->setReversed(m_reversed);
                newShells.push_back(part);
            }
            t->setPassState(0);
        }
    if (!newShells.empty())
        takeOverLastPart(newShells);
    return 1;
}

void StlShell::takeOverLastPart(std::vector<StlShell *> &newShells)
{
    // The deleted triangles leave the lists now; a restore lists them again.
    for (const TriangleList *list : {&m_triangles, &m_invertedTriangles})
        for (StlTriangle *t : *list)
            if (t->isDeleted() && t->shell() == this)
                t->setUnlisted(true);
    StlShell *last = newShells.back();
    newShells.pop_back();
    m_triangles.swap(last->m_triangles);
    m_invertedTriangles.swap(last->m_invertedTriangles);
    m_boxMin = last->m_boxMin;
    m_boxMax = last->m_boxMax;
    m_mainMisoriented = last->m_mainMisoriented;
    m_open = last->m_open;
    m_markedCount = last->m_markedCount;
    m_area = last->m_area;
    m_volume = last->m_volume;
    m_triangleCount = last->m_triangleCount;
    assignTrianglesTo(this);
    delete last;
}
