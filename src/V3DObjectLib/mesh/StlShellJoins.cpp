#include "StlShell.h"

#include "ShellListWalks.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"

using namespace ShellListWalks;

namespace {

// n and u wind consistently unless they run a shared edge the same way: edge slot k of
// n is edge slot j of u and both start at the same vertex.
bool windsConsistently(const StlTriangle *n, const StlTriangle *u)
{
    if (!u)
        return true;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            if (n->edge(k) && n->edge(k) == u->edge(j) && n->vertex(k) == u->vertex(j))
                return false;
    return true;
}

// Appends source to destination, giving each appended triangle the inverted bit and
// the owner.
void appendWithBit(TriangleList &destination, const TriangleList &source, bool inverted, StlShell *owner)
{
    const std::size_t start = destination.size();
    destination.insert(destination.end(), source.begin(), source.end());
    for (std::size_t i = start; i < destination.size(); ++i) {
        destination[i]->setInverted(inverted);
        destination[i]->setShell(owner);
    }
}

} // namespace

void StlShell::absorbAcrossTriangle(StlShell *other, StlTriangle *n, const StlTriangle *u, const StlTriangle *v)
{
    if (!other || !n || other->triangleCount() == 0)
        return;
    // A third shell is absorbed through a triangle that the second one already brought in.
    const bool nWasListed = n->shell() == this && !n->isDeleted();
    bool nInMain;
    if (nWasListed) {
        nInMain = isMainClass(n);
    } else {
        const bool uInMain = u && isMainClass(u);
        const bool nWithU = windsConsistently(n, u);
        nInMain = nWithU == uInMain;
        n->setInverted(u ? (nWithU ? u->isInverted() : !u->isInverted()) : false);
        (nInMain ? m_triangles : m_invertedTriangles).push_back(n);
        n->setUnlisted(false);
        n->setShell(this);
    }
    TriangleList &nList = nInMain ? m_triangles : m_invertedTriangles;
    TriangleList &restList = nInMain ? m_invertedTriangles : m_triangles;

    const bool vInOtherMain = v && other->isMainClass(v);
    TriangleList &vList = vInOtherMain ? other->m_triangles : other->m_invertedTriangles;
    TriangleList &otherRest = vInOtherMain ? other->m_invertedTriangles : other->m_triangles;
    const bool vListToN = windsConsistently(n, v);
    TriangleList &vDestination = vListToN ? nList : restList;
    TriangleList &restDestination = vListToN ? restList : nList;

    const bool mainBit = mainClassBit();
    appendWithBit(vDestination, vList, &vDestination == &m_triangles ? mainBit : !mainBit, this);
    appendWithBit(restDestination, otherRest, &restDestination == &m_triangles ? mainBit : !mainBit, this);
    vList.clear();
    otherRest.clear();

    // Counted, not sized: listed deleted triangles are no part of either count.
    m_triangleCount += other->m_triangleCount + (nWasListed ? 0 : 1);
    m_markedCount += other->m_markedCount;
    other->m_triangleCount = 0;
    other->m_markedCount = 0;
    setDirty();
}

int StlShell::mergeAcrossEdge(StlShell *other, const StlEdge *e, const StlTriangle *q, const StlTriangle *s)
{
    if (!other || !e || !q || !s)
        return 0;
    const int k = q->edgeIndex(e);
    const int l = s->edgeIndex(e);
    if (k < 0 || l < 0)
        return 0;
    const StlVertex *a = q->vertex(k), *b = q->vertex((k + 1) % 3);
    const StlVertex *c = s->vertex(l), *d = s->vertex((l + 1) % 3);
    if (!((a == c && b == d) || (a == d && b == c)))
        return 0;
    const bool qMain = isMainClass(q);
    const bool sMain = other->isMainClass(s);
    // d = a: the two triangles run the edge in opposite directions.
    const bool aligned = qMain == sMain ? d == a : c == a;
    other->m_mergedAligned = aligned;
    appendRecorded(other, aligned);
    return 1;
}

int StlShell::absorbRecorded(StlShell *other)
{
    if (!other || other->triangleCount() == 0)
        return 1;
    appendRecorded(other, other->m_mergedAligned);
    return 0;
}

bool StlShell::mainClassBit() const
{
    if (!m_triangles.empty())
        return classBit(m_triangles);
    return m_invertedTriangles.empty() ? false : !classBit(m_invertedTriangles);
}

void StlShell::appendRecorded(const StlShell *other, bool aligned)
{
    // The bit comes from this shell's own lists, so that both classes stay one bit each
    // whatever other's lists held.
    const bool mainBit = m_triangles.empty() && m_invertedTriangles.empty() && !other->m_triangles.empty()
                             ? other->m_triangles.front()->isInverted() == aligned
                             : mainClassBit();
    const bool otherMainBit = aligned ? mainBit : !mainBit;
    appendWithBit(aligned ? m_triangles : m_invertedTriangles, other->m_triangles, otherMainBit, this);
    appendWithBit(aligned ? m_invertedTriangles : m_triangles, other->m_invertedTriangles, !otherMainBit, this);
    m_triangleCount += other->m_triangleCount;
    m_markedCount += other->m_markedCount;
    setDirty();
}

void StlShell::appendShellTriangles(const StlShell *other)
{
    if (!other || other == this)
        return;
    m_triangles.insert(m_triangles.end(), other->m_triangles.begin(), other->m_triangles.end());
    m_triangles.insert(m_triangles.end(), other->m_invertedTriangles.begin(), other->m_invertedTriangles.end());
}
