#include "StlObject.h"

#include "StlTriangle.h"

#include <algorithm>

// Compaction of the triangle array. A soft-deleted triangle may still be named by an undo
// list, by vertex, edge and shell lists and by the octree, so a record that leaves the
// array is not freed: the object keeps it aside until its mesh goes, and a restore puts it
// back into the array.

namespace {

bool isAtItsPlace(const StlTriangle *t, StlTriangle *const *array, std::uint32_t count)
{
    const int index = t->index();
    return index >= 0 && static_cast<std::uint32_t>(index) < count && array[index] == t;
}

} // namespace

void StlObject::compactTriangles()
{
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        StlTriangle *t = m_triangles[i];
        if (t->isDeleted()) {
            m_compactedTriangles.push_back(t);
            continue;
        }
        t->setIndex(static_cast<int>(kept));
        m_triangles[kept++] = t;
    }
    std::fill(m_triangles + kept, m_triangles + m_triangleCount, nullptr);
    m_triangleCount = kept;
}

void StlObject::returnCompactedTriangle(StlTriangle *t)
{
    if (isAtItsPlace(t, m_triangles, m_triangleCount))
        return;
    // Its entry aside stays: releaseCompactedTriangles passes over records in the array.
    reserveTriangles(m_triangleCount + 1);
    t->setIndex(static_cast<int>(m_triangleCount));
    m_triangles[m_triangleCount++] = t;
}

void StlObject::releaseCompactedTriangles()
{
    std::vector<StlTriangle *> &aside = m_compactedTriangles;
    // A record compacted, restored and compacted again is listed twice.
    std::sort(aside.begin(), aside.end());
    aside.erase(std::unique(aside.begin(), aside.end()), aside.end());
    if (!m_meshShared)
        for (StlTriangle *t : aside)
            if (!isAtItsPlace(t, m_triangles, m_triangleCount))
                delete t;
    aside.clear();
    aside.shrink_to_fit();
}
