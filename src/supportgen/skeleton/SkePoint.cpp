/*
 * Keeps a point's list of triangulation sides in an array that doubles when full, and finds a side
 * by scanning it linearly.
 */
#include "SkePoint.h"

#include "TriEdge2D.h"

#include <algorithm>
#include <stdexcept>

namespace SupportGen {

namespace {

constexpr std::uint32_t FirstSideCapacity = 2;
constexpr std::uint32_t LargestSideCapacity = 1u << 31;

} // namespace

void SkePoint::addSide(TriEdge2D *side)
{
    if (m_sideCount == m_sideCapacity) {
        // Doubling 2^31 would wrap the 32-bit capacity to 0, so growth stops here.
        if (m_sideCapacity >= LargestSideCapacity)
            throw std::length_error("SkePoint: too many sides at one point");
        const std::uint32_t capacity = m_sideCapacity == 0 ? FirstSideCapacity : m_sideCapacity * 2;
        // Allocated before any member changes, so a failed allocation leaves the list intact.
        std::unique_ptr<TriEdge2D *[]> sides(new TriEdge2D *[capacity]);
        std::copy(m_sides.get(), m_sides.get() + m_sideCount, sides.get());
        m_sides = std::move(sides);
        m_sideCapacity = capacity;
    }
    // Duplicates are not checked; sideTo returns the earliest match.
    m_sides[m_sideCount++] = side;
}

TriEdge2D *SkePoint::sideTo(const SkePoint *other) const
{
    for (std::uint32_t i = 0; i < m_sideCount; ++i)
        if (m_sides[i]->joins(this, other))
            return m_sides[i];
    return nullptr;
}

} // namespace SupportGen
