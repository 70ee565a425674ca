#include "StlObject.h"

#include "HugePages.h"
#include "ParallelLoop.h"
#include "PercentProgress.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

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

// --- connecting the edges of a large mesh on the cores ---------------------------------
//
// Without collapsed triangles, the serial build gives every live triangle holding both
// vertices of a pair one edge, made by the first of them in array order at its slot
// joining the two, and lists the others in array order after it. That is computed here
// for all slots at once: each vertex finds the makers of the pairs it shares with
// vertices at higher addresses (an order both ends agree on without reading the other's
// record), the edges are made in the order of their makers, and each slot joins its
// maker's edge. Only pairs held by more than two triangles are joined one after another,
// since their edges take several triangles in order.

// A slot's maker: 3 · triangle index + slot of the triangle that makes the slot's edge,
// with CrowdedBit set when more than two live triangles hold the pair.
constexpr std::uint32_t CrowdedBit = 1u << 31;

std::uint32_t makerSlot(std::uint32_t maker) { return maker & ~CrowdedBit; }
bool isCrowded(std::uint32_t maker) { return (maker & CrowdedBit) != 0; }

// A live triangle's slot that joins v to a vertex at a higher address.
struct PairSlot
{
    const StlVertex *other;
    std::uint32_t slot; // 3 · triangle index + slot
};

// The makers of the pairs that v shares with vertices at higher addresses, for every live
// slot on such a pair: the first slot in array order on each pair. pairs is scratch.
void findMakersAt(const StlVertex &v, std::vector<PairSlot> &pairs, std::uint32_t *makers)
{
    pairs.clear();
    StlTriangle *const *triangles = v.triangles();
    for (std::uint32_t i = 0; i < v.triangleCount(); ++i) {
        const StlTriangle *t = triangles[i];
        if (t->isDeleted())
            continue;
        for (int s = 0; s < 3; ++s) {
            const StlVertex *p = t->vertex(s), *q = t->vertex((s + 1) % 3);
            const StlVertex *other = p == &v ? q : (q == &v ? p : nullptr);
            if (other && std::less<const StlVertex *>()(&v, other))
                pairs.push_back({other, 3 * std::uint32_t(t->index()) + std::uint32_t(s)});
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const PairSlot &a, const PairSlot &b) {
        return a.other != b.other ? std::less<const StlVertex *>()(a.other, b.other) : a.slot < b.slot;
    });
    for (std::size_t first = 0; first < pairs.size();) {
        std::size_t end = first + 1;
        while (end < pairs.size() && pairs[end].other == pairs[first].other)
            ++end;
        const std::uint32_t maker = end - first > 2 ? pairs[first].slot | CrowdedBit : pairs[first].slot;
        for (std::size_t k = first; k < end; ++k)
            makers[pairs[k].slot] = maker;
        first = end;
    }
}

// The i of the blocks' ranges for which matches(i) holds, in order, found on the cores.
template <typename Matches>
std::vector<std::size_t> indicesMatching(const Parallel::Blocks &blocks, Matches matches)
{
    const std::vector<std::size_t> first = Parallel::firstOutputOfMatches(blocks, matches);
    std::vector<std::size_t> found(first.back());
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::size_t *out = found.data() + first[b];
        for (std::size_t i = begin; i < end && out != found.data() + first[b + 1]; ++i)
            if (matches(i))
                *out++ = i;
    });
    return found;
}

// The edge array's room for a mesh of n triangles and `edges` edges: the 1.5 edges per
// triangle of a closed mesh; a mesh with more (open, or with fins) gets a quarter more than
// that, or room for its edges where they need more, since the passes after the build add
// edges and growing the array copies it.
std::uint32_t edgeArrayCapacity(std::uint32_t n, std::uint32_t edges)
{
    const auto closed = static_cast<std::uint32_t>(3ull * n / 2);
    if (edges <= closed)
        return closed;
    const std::uint64_t grown = std::uint64_t(closed) + std::max<std::uint32_t>(100, closed / 4);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(UINT32_MAX, std::max<std::uint64_t>(edges, grown)));
}

bool isCollapsed(const StlTriangle &t)
{
    return t.vertex(0) == t.vertex(1) || t.vertex(1) == t.vertex(2) || t.vertex(2) == t.vertex(0);
}

} // namespace

bool StlObject::canConnectEdgesOnCores() const
{
    const std::vector<char> fit = Parallel::eachBlockGives<char>(
        Parallel::blocksFor(m_triangleCount), [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const StlTriangle *t = m_triangles[i];
                if (std::size_t(t->index()) != i || (!t->isDeleted() && isCollapsed(*t)))
                    return char(0);
            }
            return char(1);
        });
    return std::all_of(fit.begin(), fit.end(), [](char blockFits) { return blockFits != 0; });
}

bool StlObject::connectEdgesOnCores()
{
    const std::size_t slotCount = 3 * std::size_t(m_triangleCount);
    // A slot whose vertices do not list its triangle makes an edge of its own. The list is
    // written on the cores alone, so that its fresh pages are cleared side by side.
    Platform::UnwrittenList<std::uint32_t> makers = Platform::unwrittenListOnHugePages<std::uint32_t>(slotCount);
    Parallel::forEach(slotCount, [&](std::size_t i) { makers[i] = static_cast<std::uint32_t>(i); });
    // Each vertex is taken at the first triangle it lists, which visits the vertices
    // near the order in which they lie in memory. Vertices differ much in their work,
    // hence many blocks. This is the long step: a restart is looked for between blocks.
    const bool found = Parallel::forEachBlock(
        Parallel::blocksFor(m_triangleCount, 1, 4),
        [&](std::size_t, std::size_t begin, std::size_t end) {
            std::vector<PairSlot> pairs;
            for (std::size_t i = begin; i < end; ++i) {
                const StlTriangle *t = m_triangles[i];
                for (int c = 0; c < 3; ++c) {
                    const StlVertex *v = t->vertex(c);
                    if (v->triangleCount() > 0 && v->triangles()[0] == t && (c == 0 || t->vertex(0) != v)
                        && (c < 2 || t->vertex(1) != v))
                        findMakersAt(*v, pairs, makers.data());
                }
            }
        },
        [this] { return isCalcTaskRestarting(EdgeBuildTask); });
    if (!found)
        return false;
    const auto makes = [&](std::size_t i) {
        return !m_triangles[i / 3]->isDeleted() && makerSlot(makers[i]) == std::uint32_t(i);
    };

    // The edges, numbered in the order of their makers as the serial build numbers them:
    // each block of slots counts its makers, then makes their edges in records taken
    // from the pool at once.
    const Parallel::Blocks slotBlocks = Parallel::blocksFor(slotCount, 1, 4);
    const std::vector<std::size_t> firstEdge =
        Parallel::firstOutputOfMatches(slotBlocks, makes);
    const auto made = static_cast<std::uint32_t>(firstEdge.back());
    startEdgeArray(edgeArrayCapacity(m_triangleCount, made));
    StlEdge::reserveRecords(made);
    StlEdge::allocateRecords(made, reinterpret_cast<void **>(m_edges));
    Parallel::forEachBlock(slotBlocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::size_t k = firstEdge[b];
        for (std::size_t i = begin; i < end; ++i) {
            if (!makes(i))
                continue;
            StlTriangle *t = m_triangles[i / 3];
            const int s = int(i % 3);
            auto *e = new (m_edges[k++]) StlEdge(t->vertex(s), t->vertex((s + 1) % 3));
            e->setFirstTriangle(t);
            t->setEdge(s, e);
        }
    });
    m_edgeCount = made;

    // Every other slot joins its maker's edge; a pair's only other holder joins on the
    // cores, the holders of crowded pairs one after another in array order.
    Parallel::forEach(
        slotCount,
        [&](std::size_t i) {
            StlTriangle *t = m_triangles[i / 3];
            const std::uint32_t maker = makerSlot(makers[i]);
            if (t->isDeleted() || maker == std::uint32_t(i))
                return;
            StlEdge *e = m_triangles[maker / 3]->edge(int(maker % 3));
            t->setEdge(int(i % 3), e);
            if (!isCrowded(makers[i]))
                e->addTriangle(t);
        },
        1, 4);
    const auto joinsCrowded = [&](std::size_t i) {
        const std::uint32_t maker = makers[i];
        return isCrowded(maker) && makerSlot(maker) != std::uint32_t(i) && !m_triangles[i / 3]->isDeleted();
    };
    for (const std::size_t i : indicesMatching(slotBlocks, joinsCrowded)) {
        StlTriangle *t = m_triangles[i / 3];
        t->edge(int(i % 3))->addTriangle(t);
    }
    return true;
}

int StlObject::buildEdges(bool showProgress)
{
    const std::uint32_t n = m_triangleCount;
    if (n == 0)
        return 0;
    // The build on the cores counts its edges before it makes them and sizes the array
    // then, so that it never copies the array to grow it; the serial build starts from
    // the room a closed mesh needs.
    const bool onCores = Parallel::runsOnCores(n) && canConnectEdgesOnCores();
    startEdgeArray(onCores ? 0 : edgeArrayCapacity(n, 0));
    if (!onCores)
        StlEdge::reserveRecords(m_edgeCapacity);

    const bool reporting = showProgress && progressEnabled.load(std::memory_order_relaxed);
    if (reporting)
        callProgressSink(-2, CollectingEdgesTask, nameW());
    if (onCores) {
        if (!connectEdgesOnCores()) {
            discardEdgesBuiltBefore(0);
            return 0;
        }
        if (reporting)
            reportProgress(100, 100);
    } else {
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

void StlObject::startEdgeArray(std::uint32_t capacity)
{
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
    // The border edges are listed before any edge is classed, in array order. An edge's
    // class depends on its own triangles alone: both passes run on the cores for a large mesh.
    m_borderEdges.clear();
    for (const std::size_t i : indicesMatching(Parallel::blocksFor(m_edgeCount), [&](std::size_t i) {
             return m_edges[i]->kind() == EdgeKind::Border;
         }))
        m_borderEdges.push_back(m_edges[i]);
    Parallel::forEach(m_edgeCount, [&](std::size_t i) {
        StlEdge *e = m_edges[i];
        if (e->kind() != EdgeKind::Border && !e->isRetired())
            e->classifyCrease(threshold);
    });
    m_badEdgesChecked = true;
    return 0;
}
