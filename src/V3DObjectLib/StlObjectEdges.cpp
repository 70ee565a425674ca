#include "StlObject.h"

#include "HugePages.h"
#include "PercentProgress.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace {

constexpr unsigned CollectingEdgesTask = 33;
constexpr int EdgeBuildTask = 3;
constexpr double BuildCreaseAngle = 20.0;

// The edge joining a and b that a live triangle holds, as a->edgeTo(b) finds it, but
// searched through whichever of the two has fewer triangles: such a triangle holds both
// vertices, and while the edges are built a pair has at most one edge held by a live
// triangle (a second is made only when the first has none left), so either list gives
// the same edge. Around the hub of a fan of thousands of triangles this keeps the
// search short. A triangle's edges join its own vertices, so only the triangles that
// hold the other vertex too have their edges looked at: the vertex pointers sit in the
// triangle record already at hand, the edges each in a record of their own.
StlEdge *liveEdgeBetween(const StlVertex *a, const StlVertex *b)
{
    const StlVertex *from = a->triangleCount() <= b->triangleCount() ? a : b;
    const StlVertex *to = from == a ? b : a;
    const std::uint32_t count = from->triangleCount();
    StlTriangle *const *triangles = from->triangles();
    for (std::uint32_t i = 0; i < count; ++i) {
        const StlTriangle *t = triangles[i];
        if (t->isDeleted() || (t->vertex(0) != to && t->vertex(1) != to && t->vertex(2) != to))
            continue;
        if (StlEdge *e = t->edgeBetween(from, to))
            return e;
    }
    return nullptr;
}

} // namespace

int StlObject::buildEdges(bool showProgress)
{
    const std::uint32_t n = m_triangleCount;
    if (n == 0)
        return 0;
    // A closed mesh has 1.5 edges per triangle.
    const std::uint32_t capacity = static_cast<std::uint32_t>(3ull * n / 2);
    auto *array = static_cast<StlEdge **>(std::calloc(std::max<std::uint32_t>(capacity, 1), sizeof(StlEdge *)));
    if (!array)
        throw std::bad_alloc();
    Platform::adviseHugePages(array, std::size_t(capacity) * sizeof(StlEdge *));
    Platform::prefaultPages(array, std::size_t(capacity) * sizeof(StlEdge *));
    if (m_edgeCount == 0)
        std::free(m_edges);
    m_edges = array;
    m_edgeCapacity = capacity;
    m_edgeCount = 0;
    StlEdge::reserveRecords(capacity);

    const bool reporting = showProgress && progressEnabled.load(std::memory_order_relaxed);
    if (reporting)
        callProgressSink(-2, CollectingEdgesTask, nameW());
    PercentProgress progress(reporting ? n : 0);
    for (std::uint32_t i = 0; i < n; ++i) {
        progress.report(i);
        if (isCalcTaskRestarting(EdgeBuildTask)) {
            discardEdgesBuiltBefore(i);
            return 0;
        }
        StlTriangle *t = m_triangles[i];
        if (!t->isDeleted())
            connectTriangleEdges(t, n - i);
    }

    collectSharpEdges(BuildCreaseAngle);
    // Only many repeated triangles leave so few vertices.
    if (m_vertexCount < 0.3 * n)
        for (std::uint32_t i = 0; i < m_edgeCount; ++i)
            if (m_edges[i]->kind() == EdgeKind::NonManifold)
                m_edges[i]->removeDuplicateTriangles(*this);
    return 0;
}

// Gives t the edges of its vertex pairs (v0, v1), (v1, v2), (v2, v0): the existing edge
// that a live triangle around the first vertex holds, or a new one. A triangle with two
// slots on one vertex has no area and is deleted on the spot; `remaining` counts it and
// the triangles after it, for growing the edge array.
void StlObject::connectTriangleEdges(StlTriangle *t, std::uint32_t remaining)
{
    for (int slot = 0; slot < 3; ++slot) {
        StlVertex *a = t->vertex(slot);
        StlVertex *b = t->vertex((slot + 1) % 3);
        if (a == b) {
            t->setDeleted(true);
            if (m_liveTriangles)
                --m_liveTriangles;
            return;
        }
        StlEdge *e = liveEdgeBetween(a, b);
        if (e) {
            e->addTriangle(t);
        } else {
            e = new StlEdge(a, b);
            e->setFirstTriangle(t);
            if (m_edgeCount == m_edgeCapacity)
                growEdgeArray(slot == 0 ? remaining : static_cast<std::uint32_t>(remaining * 1.8));
            m_edges[m_edgeCount++] = e;
        }
        t->setEdge(slot, e);
    }
}

void StlObject::growEdgeArray(std::uint32_t extra)
{
    const std::uint64_t capacity = std::uint64_t(m_edgeCapacity) + std::max<std::uint32_t>(extra, 1);
    if (capacity > UINT32_MAX)
        throw std::bad_alloc();
    auto *grown = static_cast<StlEdge **>(std::realloc(m_edges, capacity * sizeof(StlEdge *)));
    if (!grown)
        throw std::bad_alloc();
    m_edges = grown;
    m_edgeCapacity = static_cast<std::uint32_t>(capacity);
}

// A stopped build leaves no edges: the edges go, and so do the triangles' references to
// them, so that a later build does not find freed edges through the triangles.
void StlObject::discardEdgesBuiltBefore(std::uint32_t end)
{
    for (std::uint32_t i = 0; i < end; ++i)
        for (int slot = 0; slot < 3; ++slot)
            m_triangles[i]->setEdge(slot, nullptr);
    freeEdgeArray(true);
}

int StlObject::collectSharpEdges(double angle)
{
    const double threshold = std::cos(angle * 3.141592653 / 180);
    m_borderEdges.clear();
    for (std::uint32_t i = 0; i < m_edgeCount; ++i) {
        StlEdge *e = m_edges[i];
        if (e->kind() == EdgeKind::Border)
            m_borderEdges.push_back(e);
        else if (!e->isRetired())
            e->classifyCrease(threshold);
    }
    m_badEdgesChecked = true;
    return 0;
}
