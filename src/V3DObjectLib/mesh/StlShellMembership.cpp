#include "StlShell.h"

#include "HugePages.h"
#include "ShellListWalks.h"
#include "StlObject.h"
#include "StlTriangle.h"

#include <malloc.h>

using namespace ShellListWalks;

namespace {

// A list of this many bytes or more that grew leaves a hole behind (see resizePointerArray).
constexpr std::size_t LargeListBytes = std::size_t(1) << 20;

// A triangle is listed by the shell it points at unless a walk took it out after its
// deletion: live triangles always sit in their shell, and removing one leaves it listed.
// This answers the duplicate test of every restore without a search of the shell.
bool isListedIn(const StlTriangle *t, const StlShell *shell)
{
    return t->shell() == shell && !(t->isDeleted() && t->isUnlisted());
}

} // namespace

int StlShell::addTriangle(StlTriangle *t, bool refuseDuplicate)
{
    if (!t || (refuseDuplicate && isListedIn(t, this)))
        return 0;
    const bool toInverted = (!m_invertedTriangles.empty() && t->isInverted() == classBit(m_invertedTriangles)) ||
                            (!m_triangles.empty() && t->isInverted() != classBit(m_triangles));
    TriangleList &list = toInverted ? m_invertedTriangles : m_triangles;
    const bool movesLargeList =
        list.size() == list.capacity() && list.capacity() * sizeof(StlTriangle *) >= LargeListBytes;
    list.push_back(t);
    // The heap keeps a large list's old block resident after the move; its pages go back.
    if (movesLargeList)
        malloc_trim(0);
    t->setUnlisted(false);
    ++m_triangleCount;
    t->setShell(this);
    setDirty();
    return 1;
}

void StlShell::reserveListsOf(const StlShell &other)
{
    Platform::reserveOnHugePages(m_triangles, other.m_triangles.size());
    Platform::reserveOnHugePages(m_invertedTriangles, other.m_invertedTriangles.size());
}

void StlShell::assignTrianglesTo(StlShell *shell)
{
    for (const TriangleList *list : {&m_triangles, &m_invertedTriangles})
        for (StlTriangle *t : *list)
            t->setShell(shell);
}

void StlShell::setPassStates(int state)
{
    for (const TriangleList *list : {&m_triangles, &m_invertedTriangles})
        for (StlTriangle *t : *list)
            t->setPassState(state);
}

std::uint32_t StlShell::reattachTriangles(bool reattachEdges, bool addToLive)
{
    for (const TriangleList *list : {&m_triangles, &m_invertedTriangles})
        for (StlTriangle *t : *list) {
            t->setDeleted(false);
            t->setUnlisted(false);
            if (reattachEdges)
                t->attachToEdges();
            if (t->isMarked())
                ++m_markedCount;
        }
    m_triangleCount = static_cast<std::uint32_t>(m_triangles.size() + m_invertedTriangles.size());
    if (addToLive && m_owner)
        m_owner->addLiveTriangles(static_cast<int>(m_triangleCount));
    setDirty();
    return m_triangleCount;
}

void StlShell::removeTriangles(bool detach)
{
    StlObject *owner = m_owner;
    const auto removeLive = [owner, detach](StlTriangle *t) {
        if (t->isDeleted()) {
            t->setUnlisted(true);
            return true;
        }
        if (owner)
            owner->removeTriangle(t, detach);
        else
            t->setDeleted(true);
        return false;
    };
    dropIf(m_triangles, removeLive, [](StlTriangle *) {});
    dropIf(m_invertedTriangles, removeLive, [](StlTriangle *) {});
    m_triangleCount = 0;
    m_markedCount = 0;
    setDirty();
}

void StlShell::dropForeignTriangles()
{
    const auto foreign = [this](const StlTriangle *t) { return t->shell() != this; };
    const auto dropped = [this](const StlTriangle *t) {
        if (t->isMarked())
            --m_markedCount;
    };
    dropIf(m_triangles, foreign, dropped);
    dropIf(m_invertedTriangles, foreign, dropped);
    m_triangleCount = static_cast<std::uint32_t>(m_triangles.size() + m_invertedTriangles.size());
    setDirty();
}

void StlShell::dropVisitedTriangles()
{
    const auto visited = [](const StlTriangle *t) { return t->passState() != 0; };
    // The triangles leave this shell, so its counts follow them.
    const auto dropped = [this](StlTriangle *t) {
        t->setPassState(0);
        if (t->isDeleted())
            return;
        decreaseTriangleCount(1);
        if (t->isMarked())
            --m_markedCount;
    };
    dropIf(m_triangles, visited, dropped);
    dropIf(m_invertedTriangles, visited, dropped);
}

void StlShell::reclaimTriangles(bool takeFromPrevious)
{
    if (takeFromPrevious) {
        const StlTriangle *first = firstListedTriangle();
        StlShell *previous = first ? first->shell() : nullptr;
        if (previous == this)
            return;
        if (previous) {
            setPassStates(1);
            previous->dropVisitedTriangles();
            // Triangles that the previous shell did not list keep the state set above.
            setPassStates(0);
            previous->setDirty();
        }
    }
    assignTrianglesTo(this);
}

void StlShell::gatherTriangles(bool markedOnly, std::vector<StlTriangle *> &out) const
{
    out.reserve(out.size() + m_triangles.size() + m_invertedTriangles.size());
    for (const TriangleList *list : {&m_triangles, &m_invertedTriangles})
        for (StlTriangle *t : *list)
            if (!markedOnly || t->isMarked())
                out.push_back(t);
    if (markedOnly)
        out.shrink_to_fit();
}
