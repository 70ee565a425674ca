/*
 * Changes which way a shell's triangles face while keeping them in two lists split by their
 * inverted bit. m_mainMisoriented says which list faces the wrong way: the main list when set, the
 * inverted list otherwise. An operation flips triangles and then either moves them to the other
 * list or toggles that flag, so that lists, bits and flag stay in agreement. classBit is asked
 * only about a list known to hold something.
 */
#include "StlShell.h"

#include "ShellListWalks.h"
#include "StlObject.h"
#include "StlTriangle.h"

#include <algorithm>

using namespace ShellListWalks;

bool StlShell::isMainClass(const StlTriangle *t) const
{
    return t && !m_triangles.empty() && t->isInverted() == classBit(m_triangles);
}

// A right list that holds nothing but deleted triangles counts as empty here.
bool StlShell::isWhollyMisoriented() const
{
    const TriangleList &wrong = m_mainMisoriented ? m_triangles : m_invertedTriangles;
    const TriangleList &right = m_mainMisoriented ? m_invertedTriangles : m_triangles;
    return !wrong.empty() && !holdsLiveTriangle(right);
}

// No triangle changes list: both sides turn over together, so the list that was wrong becomes the
// right one and only the flag has to follow.
void StlShell::invertNormals()
{
    flipAll(m_triangles, nullptr);
    flipAll(m_invertedTriangles, nullptr);
    m_mainMisoriented = !m_mainMisoriented;
    setDirty();
}

void StlShell::flipTriangle(StlTriangle *t)
{
    if (t && !m_triangles.empty() && t->isInverted() == classBit(m_triangles)) {
        // The orientation changes only when moveOne reports success, so that bit and list do not
        // drift apart.
        if (moveOne(m_triangles, m_invertedTriangles, t))
            t->flipOrientation();
    } else if (t && !m_invertedTriangles.empty() && t->isInverted() == classBit(m_invertedTriangles)) {
        if (moveOne(m_invertedTriangles, m_triangles, t))
            t->flipOrientation();
    }
    if (m_owner)
        m_owner->setModified(true);
    setDirty();
}

void StlShell::regroupByOrientation()
{
    // Read before the moves, because updateStatistics below works the flag out anew. With false,
    // the main list keeps the triangles whose inverted bit is clear. The two tests are opposites,
    // so nothing moved by the first call comes back in the second.
    const bool misoriented = m_mainMisoriented;
    takeOutFromEnd(m_triangles, m_invertedTriangles,
                   [misoriented](const StlTriangle *t) { return t->isInverted() != misoriented; });
    takeOutFromEnd(m_invertedTriangles, m_triangles,
                   [misoriented](const StlTriangle *t) { return t->isInverted() == misoriented; });
    updateStatistics();
    setDirty();
}

void StlShell::splitByMark(const TriangleList &list, TriangleList &flippedOut, TriangleList &keptOut)
{
    for (StlTriangle *t : list) {
        // A deleted triangle left its shell's marked count when it was removed; it stays
        // where it is, so that the count is not lowered twice.
        if (t && t->isMarked() && !t->isDeleted()) {
            t->flipOrientation();
            // This also lowers the marked count of the shell the triangle points at.
            t->setMarked(false);
            flippedOut.push_back(t);
        } else {
            keptOut.push_back(t);
        }
    }
}

void StlShell::invertMarked(std::deque<StlTriangle *> *flipped)
{
    TriangleList a, b, c, d;
    splitByMark(m_triangles, a, b);
    splitByMark(m_invertedTriangles, c, d);
    // Flipped triangles change sides: main {1, 2} and inverted {3, 4} with 2 and 3 marked become
    // main {1, 3} and inverted {4, 2}.
    b.insert(b.end(), c.begin(), c.end());
    d.insert(d.end(), a.begin(), a.end());
    m_triangles.swap(b);
    m_invertedTriangles.swap(d);
    if (flipped) {
        flipped->insert(flipped->end(), a.begin(), a.end());
        flipped->insert(flipped->end(), c.begin(), c.end());
    }
    setDirty();
}

void StlShell::flipClassOf(StlTriangle *t, std::deque<StlTriangle *> *flipped)
{
    if (!m_triangles.empty() && !m_invertedTriangles.empty()) {
        // A null triangle selects the main list.
        const bool inInverted = t && t->isInverted() != classBit(m_triangles);
        TriangleList &from = inInverted ? m_invertedTriangles : m_triangles;
        TriangleList &to = inInverted ? m_triangles : m_invertedTriangles;
        for (StlTriangle *u : from) {
            u->flipOrientation();
            if (flipped)
                flipped->push_front(u);
        }
        moveAll(from, to);
    } else if (!m_triangles.empty()) {
        flipAll(m_triangles, nullptr);
        moveAll(m_triangles, m_invertedTriangles);
    } else if (!m_invertedTriangles.empty()) {
        flipAll(m_invertedTriangles, nullptr);
        moveAll(m_invertedTriangles, m_triangles);
    }
    if (m_owner)
        m_owner->setModified(true);
    setDirty();
}

void StlShell::fixOrientation(std::deque<StlTriangle *> *flipped)
{
    TriangleList &wrong = m_mainMisoriented ? m_triangles : m_invertedTriangles;
    TriangleList &right = m_mainMisoriented ? m_invertedTriangles : m_triangles;
    if (wrong.empty())
        return;
    flipAll(wrong, flipped, true);
    // Example: flag false, main list empty, five triangles in the inverted list. They are flipped
    // in place and the flag becomes true, which names the inverted list as right.
    if (right.empty()) {
        // One list holds everything: it is now the right one.
        m_mainMisoriented = !m_mainMisoriented;
    } else {
        moveAll(wrong, right);
    }
    setDirty();
}
