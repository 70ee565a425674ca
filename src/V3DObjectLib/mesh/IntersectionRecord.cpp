#include "IntersectionRecord.h"

#include "StlObject.h"
#include "StlTriangle.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

constexpr std::uint16_t CapacityStep = 3;
// Past this many slots a triangle crosses so much of the mesh that listing more helps
// nobody.
constexpr std::uint16_t CapacityLimit = 252;

template <typename T>
T **reallocated(T **array, std::uint16_t capacity)
{
    auto *grown = static_cast<T **>(std::realloc(array, std::size_t(capacity) * sizeof(T *)));
    if (!grown)
        throw std::bad_alloc();
    return grown;
}

} // namespace

void IntersectionRecord::destroyLists()
{
    std::free(m_triangles);
    std::free(m_segments);
    std::free(m_loops);
    std::free(m_extra);
    m_triangles = nullptr;
    m_segments = nullptr;
    m_loops = nullptr;
    m_extra = nullptr;
    m_loopCapacity = m_loopCount = m_capacity = m_triangleCount = m_segmentCount = 0;
}

StlTriangle *IntersectionRecord::triangleAt(int i) const
{
    return i >= 0 && i < m_triangleCount ? m_triangles[i] : nullptr;
}

int IntersectionRecord::addTriangle(StlTriangle *t)
{
    if (m_capacity > CapacityLimit)
        return 0;
    if (std::find(m_triangles, m_triangles + m_triangleCount, t) != m_triangles + m_triangleCount)
        return m_triangleCount;
    if (m_triangleCount == m_capacity)
        growArrays(static_cast<std::uint16_t>(m_capacity + CapacityStep));
    m_triangles[m_triangleCount++] = t;
    return m_triangleCount;
}

void IntersectionRecord::growArrays(std::uint16_t newCapacity)
{
    m_triangles = reallocated(m_triangles, newCapacity);
    m_segments = reallocated(m_segments, newCapacity);
    m_capacity = newCapacity;
}

void IntersectionRecord::copyInto(IntersectionRecord &other, const StlObject &object) const
{
    other.destroyLists();
    if (m_capacity == 0)
        return;
    other.growArrays(m_capacity);
    for (std::uint16_t i = 0; i < m_triangleCount; ++i)
        if (StlTriangle *t = object.triangleAt(static_cast<std::uint32_t>(m_triangles[i]->index())))
            other.m_triangles[other.m_triangleCount++] = t;
}
