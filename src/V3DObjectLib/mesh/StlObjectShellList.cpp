/*
 * Maintains the object's shell list and its list of border edges. Taking a shell off the list does
 * not delete it, but clears the checked states for bad edges, holes and intersections, so these no
 * longer count as checked. New shells come from fills that use each triangle's passState to tell
 * what has been reached.
 */
#include "StlObject.h"

#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <algorithm>
#include <utility>

void StlObject::removeShell(StlShell *shell)
{
    const auto listed = std::find(m_shells.begin(), m_shells.end(), shell);
    if (listed != m_shells.end())
        m_shells.erase(listed);
    m_badEdgesChecked = false;
    m_holesChecked = false;
    m_intersectionsChecked = false;
}

void StlObject::removeFlaggedShells()
{
    m_shells.erase(std::remove_if(m_shells.begin(), m_shells.end(), [](const StlShell *s) { return s->isRemoved(); }),
                   m_shells.end());
    m_badEdgesChecked = false;
    m_holesChecked = false;
    m_intersectionsChecked = false;
}

std::vector<StlShell *> StlObject::takeFlaggedShells(int value)
{
    std::vector<StlShell *> taken;
    for (StlShell *shell : m_shells)
        if (shell->removedByte() == value) {
            // The shell stays listed; resetting its byte keeps the next call with the same nonzero
            // value from taking it again.
            shell->setRemovedByte(0);
            taken.push_back(shell);
        }
    return taken;
}

void StlObject::moveSmallShellsLast()
{
    if (m_shells.size() < 2)
        return;
    std::size_t front = 0;
    std::size_t back = m_shells.size() - 1;
    // Swapping from both ends does not keep the order: small A, large B, small C, large D become
    // D, B, C, A.
    while (front < back) {
        while (front < back && !m_shells[front]->isSmall())
            ++front;
        while (front < back && m_shells[back]->isSmall())
            --back;
        if (front < back)
            std::swap(m_shells[front], m_shells[back]);
    }
}

void StlObject::buildShellsFromTriangles(const std::vector<StlTriangle *> &triangles, std::deque<StlShell *> *shells)
{
    for (StlTriangle *t : triangles)
        if (t && !t->isDeleted() && t->passState() == 0) {
            StlShell *shell = buildShellFrom(t, shells == nullptr);
            if (shells)
                shells->push_back(shell);
        }
    // Reset only after the last fill; a state cleared earlier would let a triangle already in a
    // shell seed another.
    for (StlTriangle *t : triangles)
        if (t)
            t->setPassState(0);
}

int StlObject::openShellCount() const
{
    return static_cast<int>(std::count_if(m_shells.begin(), m_shells.end(), [](const StlShell *s) { return s->isOpen(); }));
}

void StlObject::refreshBorderEdges()
{
    m_borderEdges.erase(std::remove_if(m_borderEdges.begin(), m_borderEdges.end(),
                                       [](const StlEdge *e) { return !e || e->kind() != EdgeKind::Border; }),
                        m_borderEdges.end());
}
