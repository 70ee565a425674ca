/*
 * Keeps the growable pointer arrays of a triangle's cut record: crossing triangles, segments and
 * loops. Segments and loops belong to the record and are deleted with it, while crossing triangles
 * are only pointed at. Triangles and segments share one capacity, so filling either list enlarges
 * both; loops have their own. Arrays come from realloc and start null, so an empty record holds no
 * memory and the first addition allocates.
 */
#include "IntersectionRecord.h"

#include "HoleLoop.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

constexpr std::uint16_t CapacityStep = 3;
// Past this many slots a triangle crosses so much of the mesh that listing more helps
// nobody.
constexpr std::uint16_t CapacityLimit = 252;

// On failure realloc leaves the old block alone, and the throw comes before the caller assigns, so
// its array stays valid.
template <typename T>
T **reallocated(T **array, std::uint16_t capacity)
{
    auto *grown = static_cast<T **>(std::realloc(array, std::size_t(capacity) * sizeof(T *)));
    if (!grown)
        throw std::bad_alloc();
    return grown;
}

constexpr std::uint16_t LoopStep = 2;

bool isVertexCode(int c) { return c >= 1 && c <= 3; }
bool isEdgeCode(int c) { return c >= 4 && c <= 6; }

// A vertex code and the code of an edge that leaves that vertex (not the one opposite
// it), or two equal edge codes: both ends lie along one side of the triangle.
bool alongOneSide(int a, int b)
{
    // The edge opposite vertex a has code a % 3 + 4: vertex 1 faces edge 5 and vertex 3 faces edge
    // 4. So the pair 1 and 4 lies along a side, while 1 and 5 crosses the inside.
    if (isVertexCode(a) && isEdgeCode(b))
        return b != a % 3 + 4;
    if (isEdgeCode(a) && isVertexCode(b))
        return a != b % 3 + 4;
    return isEdgeCode(a) && a == b;
}

} // namespace

int IntersectionRecord::segmentKind(int a, int b)
{
    if (a <= 0)
        return b <= 0 ? 0 : 2;
    if (b <= 0)
        return 1;
    return alongOneSide(a, b) ? 5 : 3;
}

IntersectionRecord::~IntersectionRecord() { destroyLists(); }

void IntersectionRecord::deleteAllSegmentsAndLoops()
{
    // Only the entries go; the arrays and their capacity stay for reuse.
    for (std::uint16_t i = 0; i < m_segmentCount; ++i)
        delete m_segments[i];
    for (std::uint16_t i = 0; i < m_loopCount; ++i)
        delete m_loops[i];
    m_segmentCount = 0;
    m_loopCount = 0;
}

void IntersectionRecord::destroyLists()
{
    deleteAllSegmentsAndLoops();
    std::free(m_triangles);
    std::free(m_segments);
    std::free(m_loops);
    m_triangles = nullptr;
    m_segments = nullptr;
    m_loops = nullptr;
    m_loopCapacity = m_loopCount = m_capacity = m_triangleCount = m_segmentCount = 0;
}

StlTriangle *IntersectionRecord::triangleAt(int i) const
{
    return i >= 0 && i < m_triangleCount ? m_triangles[i] : nullptr;
}

int IntersectionRecord::addTriangle(StlTriangle *t)
{
    // Slots grow 3 at a time, so a full list of 252 still grows to 255, and then every call is
    // refused, even with slots free. Segments raise the same capacity and can close this list too.
    if (m_capacity > CapacityLimit)
        return 0;
    if (std::find(m_triangles, m_triangles + m_triangleCount, t) != m_triangles + m_triangleCount)
        return m_triangleCount;
    if (m_triangleCount == m_capacity)
        growArrays(static_cast<std::uint16_t>(m_capacity + CapacityStep));
    m_triangles[m_triangleCount++] = t;
    return m_triangleCount;
}

bool IntersectionRecord::hasTriangle(const StlTriangle *t) const
{
    return std::find(m_triangles, m_triangles + m_triangleCount, t) != m_triangles + m_triangleCount;
}

int IntersectionRecord::removeTriangle(const StlTriangle *t)
{
    StlTriangle **end = m_triangles + m_triangleCount;
    StlTriangle **found = std::find(m_triangles, end, t);
    if (found != end) {
        // Shifting keeps the remaining triangles in the order they were added.
        std::move(found + 1, end, found);
        --m_triangleCount;
    }
    return m_triangleCount;
}

void IntersectionRecord::detachAll()
{
    for (std::uint16_t i = 0; i < m_triangleCount; ++i)
        m_triangles[i]->forgetIntersectingTriangle(m_owner);
}

const IntersectionSegment *IntersectionRecord::segmentAt(int i) const
{
    return i >= 0 && i < m_segmentCount ? m_segments[i] : nullptr;
}

int IntersectionRecord::addEdge(IntersectionSegment *segment)
{
    // The negated comparison also drops a segment whose distance is not a number. The limit is
    // squared, so ends closer than 1e-6 count as one point.
    if (!(segment->start->position().squaredDistance(segment->end->position()) >= 1e-12)) {
        delete segment;
        return 0;
    }
    if (m_segmentCount == m_capacity)
        growArrays(static_cast<std::uint16_t>(m_capacity + CapacityStep));
    m_segments[m_segmentCount++] = segment;
    return 1;
}

void IntersectionRecord::deleteSegmentAt(int i)
{
    delete m_segments[i];
    // The last segment fills the gap, so order is not kept and a caller walking by index must look
    // at slot i again. The index must be below the count.
    m_segments[i] = m_segments[--m_segmentCount];
}

void IntersectionRecord::remapVertices()
{
    StlObject *object = m_owner->shell() ? m_owner->shell()->object() : nullptr;
    if (!object)
        return;
    for (std::uint16_t i = 0; i < m_segmentCount; ++i) {
        m_segments[i]->start = object->findOrAddVertex(m_segments[i]->start->position());
        m_segments[i]->end = object->findOrAddVertex(m_segments[i]->end->position());
    }
}

void IntersectionRecord::appendLoop(HoleLoop *loop)
{
    if (m_loopCount == m_loopCapacity) {
        // Capacities run 3, 5, 7 and so on.
        const auto grown = static_cast<std::uint16_t>(m_loopCapacity == 0 ? 3 : m_loopCapacity + LoopStep);
        m_loops = reallocated(m_loops, grown);
        m_loopCapacity = grown;
    }
    m_loops[m_loopCount++] = loop;
}

void IntersectionRecord::growArrays(std::uint16_t newCapacity)
{
    m_triangles = reallocated(m_triangles, newCapacity);
    m_segments = reallocated(m_segments, newCapacity);
    // Set last: if the second array cannot grow, the old capacity still holds for both.
    m_capacity = newCapacity;
}

void IntersectionRecord::copyInto(IntersectionRecord &other, const StlObject &object) const
{
    other.destroyLists();
    if (m_capacity == 0)
        return;
    other.growArrays(m_capacity);
    // Triangles the copy lacks are skipped without leaving a gap, so the copied count can be
    // smaller.
    for (std::uint16_t i = 0; i < m_triangleCount; ++i)
        if (StlTriangle *t = object.triangleAt(static_cast<std::uint32_t>(m_triangles[i]->index())))
            other.m_triangles[other.m_triangleCount++] = t;
}
