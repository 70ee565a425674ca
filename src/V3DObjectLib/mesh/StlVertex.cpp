/*
 * Manages a vertex's contents and the list of triangles attached to it. The list is split between
 * m_triangleList and m_triangleState, which are only meaningful together: list operations take
 * both, and copying or swapping has to carry both.
 */
#include "StlVertex.h"


#include <new>
#include <utility>

// Records are the memory of the whole program; keep them this small (the position, eight inline triangle slots and the small fields).
static_assert(sizeof(void *) != 8 || sizeof(StlVertex) == 104, "StlVertex grew");

namespace {

// The list starts with five slots and grows by three.
constexpr std::uint32_t FirstCapacity = 5;
constexpr std::uint32_t GrowthStep = 3;

} // namespace

// --- lifetime ---------------------------------------------------------------

StlVertex::StlVertex() = default;

StlVertex::StlVertex(double px, double py, double pz) : x(px), y(py), z(pz) {}

StlVertex::StlVertex(const float p[3]) : x(p[0]), y(p[1]), z(p[2]) {}

StlVertex::StlVertex(const Point3d &p) : x(p.x), y(p.y), z(p.z) {}

StlVertex::~StlVertex() { m_triangleList.release(m_triangleState); }

// --- copies -------------------------------------------------------------------

void StlVertex::copyWithoutTriangles(const StlVertex &v)
{
    // Without this check a self-copy would go on to release the vertex's own triangle list.
    if (&v == this)
        return;
    x = v.x;
    y = v.y;
    z = v.z;
    m_index = v.m_index;
    for (int i = 0; i < 4; ++i)
        m_colour[i] = v.m_colour[i];
    m_scratch = 0;
    // The old triangles are dropped and those of v are not taken over, so the vertex ends up
    // attached to none.
    m_triangleList.release(m_triangleState);
}

void StlVertex::copyFrom(const StlVertex &v)
{
    if (&v == this)
        return;
    // Has to come first, because it clears m_scratch and releases the list, which the next two
    // lines then fill.
    copyWithoutTriangles(v);
    m_scratch = v.m_scratch;
    m_triangleList.copyFrom(m_triangleState, v.m_triangleList, v.m_triangleState);
}

// Triangles are not touched: their vertex pointers still name the same objects, whose contents
// have now changed places.
void StlVertex::swapContents(StlVertex &other)
{
    std::swap(x, other.x);
    std::swap(y, other.y);
    std::swap(z, other.z);
    std::swap(m_index, other.m_index);
    std::swap(m_colour, other.m_colour);
    std::swap(m_scratch, other.m_scratch);
    std::swap(m_triangleState, other.m_triangleState);
    std::swap(m_triangleList, other.m_triangleList);
}

// --- triangle list ----------------------------------------------------------------

void StlVertex::addTriangle(StlTriangle *t)
{
    m_triangleList.append(m_triangleState, t, FirstCapacity, GrowthStep);
}

void StlVertex::removeTriangle(const StlTriangle *t)
{
    // A triangle that is not in the list is ignored. The sign must be tested before the cast,
    // which would turn a negative result into a huge index.
    const int i = m_triangleList.indexOf(m_triangleState, t);
    if (i >= 0)
        m_triangleList.removeAt(m_triangleState, static_cast<std::uint32_t>(i));
}
