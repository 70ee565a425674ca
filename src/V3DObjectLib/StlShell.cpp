/*
 * Creates, copies and destroys shell records, and judges whether a shell is negligible beside the
 * object that owns it.
 */
#include "StlShell.h"

#include "StlObject.h"

StlShell::StlShell() = default;

StlShell::StlShell(StlObject *owner) : m_owner(owner) {}

// The triangle count starts at 0, so isNoise() holds for the copy until its count is set.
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
    // The comparisons are strict, so an object volume of 0 rules out every shell.
    const bool tiny = std::fabs(m_area) < 0.001 * objectArea && std::fabs(m_volume) < 0.001 * objectVolume;
    // objectVolume < 0.6 * objectArea is a thin-object test: volume figure against area.
    const bool few = (n < 0.001 * objectTriangles && (m_open || objectVolume < 0.6 * objectArea)) || n < 20;
    // Among 50000 live triangles, an open shell of 40 counts as few, one of 60 does not.
    return tiny && few;
}
