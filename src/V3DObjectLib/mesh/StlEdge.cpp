/*
 * Keeps an edge's vertices and triangles in two small pointer lists and derives its kind from the
 * number of triangles listed. Each list works with a state byte held in the record, so the two are
 * copied, swapped and released together. Adding or removing a triangle resets the kind, while
 * replacing one leaves it alone. The triangles are not told of these changes, so callers keep
 * their edge references in step.
 */
#include "StlEdge.h"

#include "StlVertex.h"

#include <new>
#include <utility>

// Records are the memory of the whole program; keep them this small (a word of small fields and two lists of two inline slots).
static_assert(sizeof(void *) != 8 || sizeof(StlEdge) == 40, "StlEdge grew");

namespace {

// Both lists start with two slots and grow by two.
constexpr std::uint32_t FirstCapacity = 2;
constexpr std::uint32_t GrowthStep = 2;

} // namespace

// --- lifetime ---------------------------------------------------------------

StlEdge::StlEdge() = default;

StlEdge::StlEdge(StlVertex *v0, StlVertex *v1)
{
    // Appended without the duplicate check of addVertex, so slots 0 and 1 are filled even when v0
    // equals v1.
    m_vertexList.append(m_vertexState, v0, FirstCapacity, GrowthStep);
    m_vertexList.append(m_vertexState, v1, FirstCapacity, GrowthStep);
    m_triangleList.reserve(m_triangleState, FirstCapacity);
}

StlEdge::~StlEdge()
{
    m_vertexList.release(m_vertexState);
    m_triangleList.release(m_triangleState);
}

// --- copies -------------------------------------------------------------------

void StlEdge::copyFrom(const StlEdge &e)
{
    if (&e == this)
        return;
    m_scratch = e.m_scratch;
    m_kind = e.m_kind;
    m_index = e.m_index;
    m_vertexList.copyFrom(m_vertexState, e.m_vertexList, e.m_vertexState);
    m_triangleList.copyFrom(m_triangleState, e.m_triangleList, e.m_triangleState);
}

void StlEdge::swapContents(StlEdge &other)
{
    std::swap(m_scratch, other.m_scratch);
    std::swap(m_kind, other.m_kind);
    std::swap(m_index, other.m_index);
    std::swap(m_vertexState, other.m_vertexState);
    std::swap(m_triangleState, other.m_triangleState);
    std::swap(m_vertexList, other.m_vertexList);
    std::swap(m_triangleList, other.m_triangleList);
}

// --- triangle list ----------------------------------------------------------------

void StlEdge::setKindFromCount(std::uint32_t count)
{
    // The count alone decides, so a Crease edge that gains and then loses a triangle comes back as
    // Regular until classifyCrease runs again.
    if (count == 0)
        setKind(EdgeKind::Retired);
    else if (count == 1)
        setKind(EdgeKind::Border);
    else if (count == 2)
        setKind(EdgeKind::Regular);
    else
        setKind(EdgeKind::NonManifold);
}

std::uint32_t StlEdge::addTriangle(StlTriangle *t)
{
    // The position matters: a third triangle lands in slot 2, where otherTriangle finds no partner
    // for it until a fourth arrives.
    m_triangleList.append(m_triangleState, t, FirstCapacity, GrowthStep);
    const std::uint32_t count = triangleCount();
    setKindFromCount(count);
    return count;
}

void StlEdge::setFirstTriangle(StlTriangle *t)
{
    // A default-constructed edge has no storage, so room is made before slot 0 is written. Setting
    // the count to 1 then drops the other entries.
    m_triangleList.reserve(m_triangleState, FirstCapacity);
    m_triangleList.set(m_triangleState, 0, t);
    m_triangleList.setCount(m_triangleState, 1);
    setKind(EdgeKind::Border);
}

std::uint32_t StlEdge::removeTriangle(const StlTriangle *t)
{
    const int i = m_triangleList.indexOf(m_triangleState, t);
    if (i >= 0)
        m_triangleList.removeAt(m_triangleState, static_cast<std::uint32_t>(i));
    const std::uint32_t count = triangleCount();
    setKindFromCount(count);
    return count;
}

int StlEdge::replaceTriangle(const StlTriangle *oldT, StlTriangle *newT)
{
    const int i = m_triangleList.indexOf(m_triangleState, oldT);
    if (i < 0)
        return 0;
    m_triangleList.set(m_triangleState, static_cast<std::uint32_t>(i), newT);
    return 1;
}

StlTriangle *StlEdge::triangleAt(int i) const
{
    if (i < 0 || static_cast<std::uint32_t>(i) >= triangleCount())
        return nullptr;
    return m_triangleList.at(m_triangleState, static_cast<std::uint32_t>(i));
}

// --- vertex list --------------------------------------------------------------------

int StlEdge::addVertex(StlVertex *v)
{
    if (vertexSlotOf(v) >= 0)
        return 0;
    m_vertexList.append(m_vertexState, v, FirstCapacity, GrowthStep);
    return 1;
}

void StlEdge::dropExtraVertices() { m_vertexList.truncate(m_vertexState, 2); }

bool StlEdge::hasVertex(const StlVertex *v) const
{
    // vertex() gives null for a missing end, so without the test of v a null would match an edge
    // with fewer than two vertices.
    return v && (vertex(0) == v || vertex(1) == v);
}

StlVertex *StlEdge::otherVertex(const Point3d &p) const
{
    const StlVertex *end0 = vertex(0);
    // End 1 is not compared, so a point at neither end also yields end 0.
    if (end0 && end0->position().isSame(p))
        return vertex(1);
    return vertex(0);
}
