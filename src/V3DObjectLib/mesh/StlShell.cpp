/*
 * Keeps one shell of a mesh as two triangle lists, main and inverted, and marks, collects, deletes
 * and counts their triangles. Mark changes go to the triangles themselves, while removal, validity
 * checks and whole-object figures go through the owner. A shell can exist without an owner, so the
 * methods that need one test for it first. Changes that must show pass through setDirty, which
 * flags the shell and tells the owner.
 */
#include "StlShell.h"

#include "StlObject.h"
#include "StlTriangle.h"

StlShell::StlShell() = default;

StlShell::StlShell(StlObject *owner) : m_owner(owner) {}

// Owner, triangle lists and sub-shells are left out, so the copy starts detached and the two
// destructors never delete the same pieces. It starts dirty whatever the source's state.
StlShell::StlShell(const StlShell &other)
    : m_mainMisoriented(other.m_mainMisoriented),
      m_visible(other.m_visible),
      m_open(other.m_open),
      m_reversed(other.m_reversed),
      m_dirty(true),
      m_index(other.m_index),
      m_markedCount(other.m_markedCount),
      m_area(other.m_area),
      m_volume(other.m_volume),
      m_boxMin(other.m_boxMin),
      m_boxMax(other.m_boxMax)
{
}

StlShell::~StlShell()
{
    for (StlShell *piece : m_subShells)
        delete piece;
}

bool StlShell::isNoise() const
{
    const std::uint32_t n = m_triangleCount;
    if (n < 4)
        return true;
    if (!m_owner)
        return false;
    const double objectArea = m_owner->area();
    const double objectVolume = m_owner->volume();
    const double objectTriangles = m_owner->liveTriangleCount();
    // Both figures must be under a thousandth of the object's: with an object area of 5000, the
    // shell's must be below 5. Absolute values are taken because a volume can be negative.
    const bool tiny = std::fabs(m_area) < 0.001 * objectArea && std::fabs(m_volume) < 0.001 * objectVolume;
    // objectVolume < 0.6 * objectArea is a thin-object test: volume figure against area.
    const bool few = (n < 0.001 * objectTriangles && (m_open || objectVolume < 0.6 * objectArea)) || n < 20;
    return tiny && few;
}

// --- marks and redraw ---------------------------------------------------------

namespace {

template <typename Visit>
void forEachLive(const StlShell::TriangleList &list, Visit visit)
{
    for (StlTriangle *t : list)
        if (t && !t->isDeleted())
            visit(t);
}

} // namespace

void StlShell::setDirty()
{
    m_dirty = true;
    if (m_owner)
        m_owner->setShellsChanged();
}

void StlShell::setMarked(bool on)
{
    // Skips the walk when the count shows nothing to change, for example marking with 12 of 12
    // already marked. The redraw is requested either way.
    const bool changes = on ? m_markedCount < static_cast<std::int64_t>(m_triangleCount) : m_markedCount != 0;
    if (changes) {
        const auto mark = [on](StlTriangle *t) { t->setMarked(on); };
        forEachLive(m_triangles, mark);
        forEachLive(m_invertedTriangles, mark);
    }
    setDirty();
}

// Unlike the walks over the shell's own lists, this also reaches deleted triangles, and it leaves
// the redraw to the caller.
void StlShell::setMarkedTriangles(const TriangleList &list, bool on)
{
    for (StlTriangle *t : list)
        if (t)
            t->setMarked(on);
}

void StlShell::toggleMarks()
{
    const auto toggle = [](StlTriangle *t) { t->setMarked(!t->isMarked()); };
    forEachLive(m_triangles, toggle);
    forEachLive(m_invertedTriangles, toggle);
}

void StlShell::collectMarkedTriangles(std::deque<StlTriangle *> &out) const
{
    const auto collect = [&out](StlTriangle *t) {
        if (t->isMarked())
            out.push_back(t);
    };
    forEachLive(m_triangles, collect);
    forEachLive(m_invertedTriangles, collect);
}

void StlShell::deleteMarkedTriangles()
{
    if (m_markedCount == 0)
        return;
    for (const TriangleList *list : {&m_triangles, &m_invertedTriangles})
        for (StlTriangle *t : *list)
            if (t && t->isMarked() && m_owner)
                m_owner->removeTriangle(t, true);
    m_markedCount = 0;
}

void StlShell::markOnly(const std::vector<StlTriangle *> &triangles)
{
    // Must come before the marking below, or it would wipe the new marks too.
    if (m_owner)
        m_owner->unmarkAllShells();
    for (StlTriangle *t : triangles)
        if (t)
            t->setMarked(true);
    setDirty();
}

void StlShell::setReversed(bool reversed)
{
    // The orientation flag is toggled, not set, so a repeated call with the same value must not
    // reach it.
    if (reversed == m_reversed)
        return;
    m_reversed = reversed;
    m_mainMisoriented = !m_mainMisoriented;
}

// --- membership -----------------------------------------------------------------

namespace {

std::uint32_t countValid(const StlObject *owner, const StlShell::TriangleList &list)
{
    if (!owner)
        return 0;
    std::uint32_t valid = 0;
    for (const StlTriangle *t : list)
        if (owner->isValidTriangle(t))
            ++valid;
    return valid;
}

} // namespace

std::uint32_t StlShell::validMainCount() const { return countValid(m_owner, m_triangles); }

std::uint32_t StlShell::validInvertedCount() const { return countValid(m_owner, m_invertedTriangles); }
