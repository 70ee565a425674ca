#include "StlShell.h"

#include "StlTriangle.h"

int StlShell::splitIntoConnectedParts(std::vector<StlShell *> &newShells, bool ownAll)
{
    newShells.clear();
    if (m_triangles.size() + m_invertedTriangles.size() == m_triangleCount)
        return 0;
    TriangleList listed;
    listed.reserve(m_triangles.size() + m_invertedTriangles.size());
    listed.insert(listed.end(), m_triangles.begin(), m_triangles.end());
    listed.insert(listed.end(), m_invertedTriangles.begin(), m_invertedTriangles.end());
    if (ownAll)
        for (StlTriangle *t : listed)
            t->setShell(this);

    for (StlTriangle *t : listed) {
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
        takeOverLastPart(newShells, listed);
    return 1;
}

void StlShell::takeOverLastPart(std::vector<StlShell *> &newShells, const TriangleList &oldListed)
{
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
    // The deleted triangles are in no list now; a restore lists them again.
    for (StlTriangle *t : oldListed)
        if (t->isDeleted() && t->shell() == this)
            t->setUnlisted(true);
}
