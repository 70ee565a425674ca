/*
 * Keeps a column's vertices in a growing plain array that the point owns, and answers questions
 * about them by scanning it in insertion order. addVertex takes vertices over and settles their
 * off-axis flag against the column's XY; the destructor deletes them before it frees the array.
 */
#include "BaseLinePoint.h"

#include "PlainBlocks.h"
#include "SlaVertex.h"
#include "StlVertex.h"

#include <cmath>
#include <limits>

namespace SupportGen {

namespace {

constexpr std::uint32_t FirstSlots = 3;
constexpr std::uint32_t GrowthSlots = 3;
// A vertex nearer than this to the column's XY on both axes lies on it.
constexpr double OnAxisTolerance = 1e-5;
constexpr double PlatformHeight = 1e-6;

bool liesOnAxis(const Point3d &p, const Point2D &axis)
{
    return std::fabs(p.x - axis.x) < OnAxisTolerance && std::fabs(p.y - axis.y) < OnAxisTolerance;
}

} // namespace

BaseLinePoint::BaseLinePoint(const Point2D &xy) : m_position(xy) {}

BaseLinePoint::~BaseLinePoint()
{
    for (std::uint32_t i = 0; i < m_count; ++i)
        delete m_vertices[i];
    memFree(m_vertices);
}

void BaseLinePoint::setOffsetPosition(const Point2D &xy)
{
    if (m_offsetPosition)
        *m_offsetPosition = xy;
    else
        m_offsetPosition = std::make_unique<Point2D>(xy);
}

std::uint32_t BaseLinePoint::addVertex(SlaVertex *v)
{
    if (m_count == m_capacity) {
        if (m_capacity > std::numeric_limits<std::uint32_t>::max() - GrowthSlots)
            throw std::bad_alloc();
        const std::uint32_t grown = m_vertices ? m_capacity + GrowthSlots : FirstSlots;
        // The capacity changes only after the array has grown, so a throw leaves the point as it
        // was.
        resizeArray(m_vertices, grown);
        m_capacity = grown;
    }
    m_vertices[m_count++] = v;
    // The flag can only be cleared here: in a column at (2, 3), a vertex at (2.000001, 3) loses
    // it.
    if (v->flag())
        v->setFlag(!liesOnAxis(*v->position(), m_position));
    return m_count;
}

SlaVertex *BaseLinePoint::findVertex(const Point3d &point) const
{
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (StlVertex::isAt(*m_vertices[i]->position(), point))
            return m_vertices[i];
    return nullptr;
}

bool BaseLinePoint::touchesPlatform() const
{
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (m_vertices[i]->position()->z < PlatformHeight)
            return true;
    return false;
}

} // namespace SupportGen
