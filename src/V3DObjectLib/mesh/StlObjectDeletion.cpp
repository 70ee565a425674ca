/*
 * Soft-deletes triangles and keeps the shell list in step. A removed triangle is only flagged and
 * taken out of the counts, so that it can be restored. Shells that end up empty leave the list,
 * and shells that fell apart are split, with the pieces recorded in groups from which they can
 * later be joined again. Throughout, a shell that leaves goes to the caller's removed list if
 * there is one, and is released otherwise.
 */
#include "StlObject.h"

#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <deque>
#include <vector>

// Returns 0 when t was removed and 1 when there was nothing to do, the reverse of restoreTriangle.
// Without detach, the edges and the border list stay untouched.
int StlObject::removeTriangle(StlTriangle *t, bool detach)
{
    if (!t || t->isDeleted())
        return 1;
    StlShell *shell = t->shell();
    // The mark bit stays, so that an undo restores the triangle as it was.
    if (t->isMarked() && shell)
        shell->addToMarkedCount(-1);
    if (detach) {
        t->detachFromEdges();
        // Looked at after the detach, because losing t is what can turn a shared edge into a
        // border edge.
        for (int i = 0; i < 3; ++i) {
            StlEdge *e = t->edge(i);
            if (e && e->kind() == EdgeKind::Border) {
                m_borderEdges.push_back(e);
                break;
            }
        }
    }
    t->setDeleted(true);
    if (m_liveTriangles)
        --m_liveTriangles;
    if (shell) {
        shell->decreaseTriangleCount(1);
        shell->setDirty();
    }
    m_modified = true;
    m_shellsChanged = true;
    return 0;
}

// Does not touch m_shells: the caller must take the shell out of it. A shell handed to removed
// keeps its triangles pointing at it.
void StlObject::dropShell(StlShell *shell, std::vector<StlShell *> *removed)
{
    if (removed) {
        removed->push_back(shell);
        return;
    }
    // No undo keeps it: its triangles must not point at a freed shell.
    shell->assignTrianglesTo(nullptr);
    releaseShellLists(shell, false);
}

// Returns 1 if a shell lost triangles or left the list, else 0. Shells that are fully marked or
// already empty go as a whole; the others lose just their marked triangles.
int StlObject::deleteMarked(ShellGroupList &groups, std::vector<StlShell *> *removed)
{
    bool changed = false;
    std::deque<StlShell *> kept;
    for (StlShell *shell : m_shells) {
        if (!shell->allMarked() && shell->triangleCount() != 0) {
            if (shell->hasMarked()) {
                shell->deleteMarkedTriangles();
                changed = true;
            }
            kept.push_back(shell);
            continue;
        }
        shell->removeTriangles(true);
        releaseShellLists(shell, true);
        dropShell(shell, removed);
        changed = true;
    }
    // The shortened list must be in place first, since regroupShells walks m_shells.
    m_shells.swap(kept);
    regroupShells(groups, removed);
    m_modified = true;
    if (!changed)
        return 0;
    m_badEdgesChecked = false;
    m_holesChecked = false;
    m_intersectionsChecked = false;
    return 1;
}

// Each group starts with the shell that was split, followed by the pieces that came off it. Take
// A, N, B with N noise, where B sheds P and a noise piece Q: the pass keeps A, B, then appends N,
// then puts P in front and Q at the back, giving P, A, B, N, Q.
int StlObject::regroupShells(ShellGroupList &groups, std::vector<StlShell *> *removed)
{
    groups.clear();
    std::deque<StlShell *> kept;
    StlShell *firstNoise = nullptr;
    std::vector<StlShell *> parts;
    for (StlShell *shell : m_shells) {
        if (shell->triangleCount() == 0) {
            dropShell(shell, removed);
            continue;
        }
        if (shell->splitIntoConnectedParts(parts, false)) {
            groups.emplace_back();
            groups.back().reserve(parts.size() + 1);
            groups.back().push_back(shell);
            groups.back().insert(groups.back().end(), parts.begin(), parts.end());
        }
        // The first noise shell of the pass goes to the back; later ones stay.
        if (!firstNoise && shell->isNoise())
            firstNoise = shell;
        else
            kept.push_back(shell);
    }
    if (firstNoise)
        kept.push_back(firstNoise);
    // Starts at 1 because entry 0, the split shell itself, was placed by the loop above.
    for (const ShellGroup &group : groups)
        for (std::size_t i = 1; i < group.size(); ++i) {
            if (group[i]->isNoise())
                kept.push_back(group[i]);
            else
                kept.push_front(group[i]);
        }
    m_shells.swap(kept);
    return 0;
}

// Pools each group in its first shell and splits that anew, so pieces that connect again end up as
// one shell. Returns those still apart; m_shells is out of reach here, so the caller must update
// it.
std::vector<StlShell *> rejoinShellGroups(ShellGroupList &groups)
{
    std::vector<StlShell *> apart;
    std::vector<StlShell *> parts;
    for (ShellGroup &group : groups) {
        if (group.empty())
            continue;
        StlShell *first = group.front();
        if (group.size() == 1) {
            first->updateStatistics();
            continue;
        }
        for (std::size_t i = 1; i < group.size(); ++i)
            first->appendShellTriangles(group[i]);
        first->splitIntoConnectedParts(parts, true);
        apart.insert(apart.end(), parts.begin(), parts.end());
        first->setDirty();
    }
    return apart;
}

namespace {

// The first other overlapping triangle on t's first edge with t's three vertices.
StlTriangle *overlappingTwin(const StlTriangle *t)
{
    const StlEdge *e = t->edge(0);
    if (!e)
        return nullptr;
    for (std::uint32_t i = 0; i < e->triangleCount(); ++i) {
        StlTriangle *u = e->triangleAt(static_cast<int>(i));
        if (u && u != t && u->isOverlapping() && u->hasSameVertices(*t))
            return u;
    }
    return nullptr;
}

} // namespace

// Returns 1 only if a shell left the list; duplicates removed from shells that remain still give
// 0.
int StlObject::removeDuplicateTriangles(std::vector<StlShell *> *removed)
{
    bool shellLeft = false;
    // Runs backwards so that erasing entry i does not shift the entries still to be visited.
    for (std::size_t i = m_shells.size(); i-- > 0;) {
        StlShell *shell = m_shells[i];
        if (const std::vector<StlTriangle *> *overlaps = shell->overlapTriangles())
            for (StlTriangle *t : *overlaps) {
                if (t->isDeleted())
                    continue;
                if (StlTriangle *twin = overlappingTwin(t)) {
                    // Clearing the flag keeps one copy: for a pair, t goes, and when the twin's
                    // turn comes it finds no partner and stays.
                    twin->setOverlapping(false);
                    removeTriangle(t, true);
                }
            }
        if (shell->triangleCount() == 0) {
            m_shells.erase(m_shells.begin() + static_cast<std::ptrdiff_t>(i));
            dropShell(shell, removed);
            shellLeft = true;
        }
    }
    // A second pass, so that shells are judged after their duplicates have gone.
    for (std::size_t i = m_shells.size(); i-- > 0;) {
        StlShell *shell = m_shells[i];
        if (!shell->isNoiseWithOverlaps())
            continue;
        shell->removeTriangles(true);
        m_shells.erase(m_shells.begin() + static_cast<std::ptrdiff_t>(i));
        dropShell(shell, removed);
        m_intersectionsChecked = false;
        shellLeft = true;
    }
    return shellLeft ? 1 : 0;
}
