// The outline itself: settings, edge intake with the closing of open chains, the
// segment tree over the outline edges and the queries that read it.

#include "SurfaceOutline.h"

#include "GeometryTests2d.h"
#include "OutlineOwner.h"
#include "ParallelLoop.h"
#include "PointerMultiplicity.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "SurfaceOutlineStores.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace SupportGen {

namespace {

// Edge state of an outline edge not yet walked.
constexpr int Unwalked = 2;
constexpr double BoxMargin = 1e-6;
constexpr double Level = 1e-6;
// A surface rising more than this between its reference points is represented by its
// lowest vertex.
constexpr double RisingSurface = 0.001;
constexpr double AverageHeight = -100;
// An outline of at most this many edges checks its chains pair by pair, on the stack.
constexpr std::size_t SmallOutline = 32;

Point2D xy(const StlVertex *v)
{
    return {v->x, v->y};
}

Point3d position(const StlVertex *v)
{
    return {v->x, v->y, v->z};
}

void fetchTriangleList(const StlVertex *v)
{
    if (v)
        __builtin_prefetch(v->triangles());
}

bool liesOnSurfaceTriangle(const StlEdge &e, std::uint32_t id)
{
    StlTriangle *const *triangles = e.triangles();
    for (std::uint32_t i = 0; i < e.triangleCount(); ++i)
        if (triangles[i] && triangles[i]->surfaceNumber() == id)
            return true;
    return false;
}

// An edge with both ends, on a triangle of the surface, so that the chain walk finds
// it from both ends.
bool walkableFromBothEnds(const StlEdge &e, std::uint32_t id)
{
    return e.vertex(0) && e.vertex(1) && liesOnSurfaceTriangle(e, id);
}

// Whether the edges make closed chains only, as the chain walk sees them: none listed
// twice, each walkable from both ends, every vertex met an even number of times. A walk
// reaching a vertex other than its start has then used an odd number of its edges and
// finds one more, so every walk comes back to its start and closes nothing. The check
// tallies pointers (a long outline on the cores) and reads nothing around the vertices.
bool formsClosedChainsTallied(const std::vector<StlEdge *> &edges, std::uint32_t id)
{
    const std::size_t n = edges.size();
    std::vector<const void *> listed(n);
    std::vector<const void *> ends(2 * n);
    constexpr std::size_t ReadWeight = 16;
    const std::vector<char> walkable = Parallel::eachBlockGives<char>(
        Parallel::blocksFor(n, ReadWeight), [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) {
                const StlEdge *e = edges[k];
                if (!walkableFromBothEnds(*e, id))
                    return char(0);
                listed[k] = e;
                ends[2 * k] = e->vertex(0);
                ends[2 * k + 1] = e->vertex(1);
            }
            return char(1);
        });
    return std::all_of(walkable.begin(), walkable.end(), [](char w) { return w != 0; }) && noPointerRepeated(listed)
           && everyPointerPaired(ends);
}

// The same check for the small outlines, nearly all of a set's: every pair compared,
// which costs less than sorting pointers, whose comparisons branch at random.
bool formsClosedChainsPairwise(const std::vector<StlEdge *> &edges, std::uint32_t id)
{
    const std::size_t n = edges.size();
    std::array<const StlVertex *, 2 * SmallOutline> ends;
    for (std::size_t k = 0; k < n; ++k) {
        const StlEdge *e = edges[k];
        if (!walkableFromBothEnds(*e, id))
            return false;
        for (std::size_t j = 0; j < k; ++j)
            if (edges[j] == e)
                return false;
        ends[2 * k] = e->vertex(0);
        ends[2 * k + 1] = e->vertex(1);
    }
    for (std::size_t k = 0; k < 2 * n; ++k) {
        std::size_t met = 0;
        for (std::size_t j = 0; j < 2 * n; ++j)
            met += ends[j] == ends[k];
        if (met % 2)
            return false;
    }
    return true;
}

bool formsClosedChains(const std::vector<StlEdge *> &edges, std::uint32_t id)
{
    return edges.size() <= SmallOutline ? formsClosedChainsPairwise(edges, id) : formsClosedChainsTallied(edges, id);
}

} // namespace

SurfaceOutline::SurfaceOutline() = default;

SurfaceOutline::SurfaceOutline(OutlineOwner *owner) : m_owner(owner) {}

SurfaceOutline::~SurfaceOutline()
{
    reset();
}

SurfaceOutline::Stores &SurfaceOutline::stores()
{
    if (!m_stores)
        m_stores = std::make_unique<Stores>();
    return *m_stores;
}

void SurfaceOutline::reset()
{
    deleteTree();
    m_interiorPoint.reset();
    m_interiorPointDone = false;
    for (StlEdge *e : m_edges) {
        e->setState(0);
        e->setIndex(0);
    }
    m_edges.clear();
    m_perimeterGiven = false;
    m_closingEdges.clear();
    dropEdgeGroups();
    clearWallChains();
    m_bands.reset();
    m_stores.reset();
}

void SurfaceOutline::setIndex(int surfaceIndex)
{
    m_id = surfaceIndex + 1;
}

void SurfaceOutline::setXYOffset(double value, bool alsoApplied)
{
    m_xy.set(value, alsoApplied);
}

void SurfaceOutline::setNoSupportOffset(double value, bool alsoApplied)
{
    m_noSupport.set(value, alsoApplied);
}

void SurfaceOutline::setBaseOffset(double value, bool alsoApplied)
{
    m_base.set(value, alsoApplied);
}

void SurfaceOutline::setVerticalWallOffset(double value, bool alsoApplied)
{
    m_verticalWall.set(value, alsoApplied);
}

// --- edge intake ---------------------------------------------------------------------

void SurfaceOutline::setEdges(const EdgeList &edges)
{
    settleEdgeTree();
    if (m_hasFirstGroup)
        edgeGroup(0); // held before the list it starts is replaced
    m_edges = edges;
    addEdgeGroup(edges);
    closeOpenChains();
    computePerimeter();
    m_perimeterGiven = true;
}

// Edges appended come after those a waiting tree covers, so the tree may still wait.
void SurfaceOutline::appendEdges(const EdgeList &edges)
{
    m_edges.insert(m_edges.end(), edges.begin(), edges.end());
    m_perimeterGiven = false;
    addEdgeGroup(edges);
}

void SurfaceOutline::clearEdges()
{
    settleEdgeTree();
    m_edges.clear();
    m_perimeterGiven = false;
    dropEdgeGroups();
}

// Called once the edges are listed. Without a group the edge list was empty, so the
// first group is the list's start.
void SurfaceOutline::addEdgeGroup(const EdgeList &edges)
{
    if (m_hasFirstGroup) {
        m_moreGroups.push_back(std::make_unique<EdgeList>(edges));
        return;
    }
    m_hasFirstGroup = true;
    m_firstGroupSize = edges.size();
}

void SurfaceOutline::dropEdgeGroups()
{
    EdgeList().swap(m_firstGroup);
    m_hasFirstGroup = false;
    m_firstGroupSize = 0;
    m_firstGroupHeld = false;
    m_moreGroups.clear();
}

std::size_t SurfaceOutline::edgeGroupCount() const
{
    return m_hasFirstGroup ? 1 + m_moreGroups.size() : 0;
}

const SurfaceOutline::EdgeList &SurfaceOutline::edgeGroup(std::size_t k) const
{
    if (k > 0)
        return *m_moreGroups[k - 1];
    if (!m_firstGroupHeld) {
        const auto start = m_edges.begin();
        m_firstGroup.assign(start, start + static_cast<std::ptrdiff_t>(m_firstGroupSize));
        m_firstGroupHeld = true;
    }
    return m_firstGroup;
}

void SurfaceOutline::stampEdgeIds()
{
    for (StlEdge *e : m_edges)
        e->setIndex(static_cast<std::uint32_t>(m_id));
}

void SurfaceOutline::clearEdgeIds()
{
    for (StlEdge *e : m_edges)
        e->setIndex(0);
}

void SurfaceOutline::copyEdgeGroups(std::vector<const EdgeList *> &out) const
{
    out.clear();
    for (std::size_t k = 0; k < edgeGroupCount(); ++k)
        out.push_back(&edgeGroup(k));
}

// Walks each chain of outline edges in the winding of the surface's triangles, from
// one end and then from the other; a chain of more than one edge that does not come
// back to its start gets a closing edge from its last reached vertex to its first.
// Each step reads the triangles around a vertex, which nothing read before, so edges
// that plainly make closed chains are only marked, and otherwise the vertices and
// their triangle lists are asked for while the edges are marked.
void SurfaceOutline::closeOpenChains()
{
    const auto id = static_cast<std::uint32_t>(m_id);
    if (formsClosedChains(m_edges, id)) {
        for (StlEdge *e : m_edges) {
            e->setState(0);
            e->setIndex(id);
        }
        return;
    }
    for (StlEdge *e : m_edges) {
        __builtin_prefetch(e->vertex(0));
        __builtin_prefetch(e->vertex(1));
    }
    for (StlEdge *e : m_edges) {
        e->setState(Unwalked);
        e->setIndex(id);
        fetchTriangleList(e->vertex(0));
        fetchTriangleList(e->vertex(1));
    }
    const std::size_t count = m_edges.size();
    for (std::size_t k = 0; k < count; ++k)
        if (m_edges[k]->state() != 0)
            closeChainFrom(m_edges[k]);
}

void SurfaceOutline::closeChainFrom(StlEdge *edge)
{
    const auto id = static_cast<std::uint32_t>(m_id);
    const bool forward = edge->runsWithSurfaceTriangle(id);
    StlVertex *start = edge->vertex(forward ? 0 : 1);
    StlVertex *end = edge->vertex(forward ? 1 : 0);
    edge->setState(0);
    std::size_t count = 2;
    bool reversed = false;
    StlEdge *current = edge;
    for (;;) {
        StlVertex *next = end->nextOutlineVertex(id, current);
        current->setState(0);
        if (next == start)
            return;
        if (next) {
            ++count;
            end = next;
            continue;
        }
        if (!reversed) {
            std::swap(start, end);
            reversed = true;
            current = edge;
            continue;
        }
        break;
    }
    if (count > 2) {
        m_closingEdges.push_back(std::make_unique<StlEdge>(end, start));
        m_edges.push_back(m_closingEdges.back().get());
    }
}

// --- segment tree and queries -----------------------------------------------------------

void SurfaceOutline::deleteTree()
{
    m_tree.reset();
    m_treeWanted = false;
    m_treeEdgeCount = 0;
}

// Only the box is set here; the tree itself waits for edgeTree. A tree already made
// takes the edges once more, as each call used to insert them.
void SurfaceOutline::buildEdgeTree(const Point3d &min, const Point3d &max)
{
    m_origin = {min.x - BoxMargin, min.y - BoxMargin};
    m_extent = {max.x - min.x + 2 * BoxMargin, max.y - min.y + 2 * BoxMargin};
    m_treeSide = std::max(m_extent.x, m_extent.y);
    m_treeWanted = true;
    m_treeEdgeCount = m_edges.size();
    if (m_tree)
        insertIntoTree(m_edges.size());
}

const BaseType::Aabb2D<StlEdge> *SurfaceOutline::edgeTree() const
{
    if (m_treeWanted && !m_tree) {
        m_tree = std::make_unique<BaseType::Aabb2D<StlEdge>>();
        insertIntoTree(m_treeEdgeCount);
    }
    return m_tree.get();
}

// Made now, while the edges it covers are still listed.
void SurfaceOutline::settleEdgeTree()
{
    edgeTree();
}

void SurfaceOutline::insertIntoTree(std::size_t count) const
{
    for (std::size_t k = 0; k < count && k < m_edges.size(); ++k) {
        std::int32_t depth = 0;
        m_tree->insert(m_treeItemLimit, m_origin.x, m_origin.y, m_treeSide, m_edges[k], depth);
    }
}

void SurfaceOutline::rebuildEdgeTree(const Point3d &min, const Point3d &max)
{
    deleteTree();
    buildEdgeTree(min, max);
}

// A long outline's lengths are measured on the cores and summed in list order, so that
// the sum is that of one pass to the bit.
double SurfaceOutline::computePerimeter()
{
    constexpr std::size_t LengthWeight = 8;
    double sum = 0;
    if (Parallel::runsOnCores(m_edges.size(), LengthWeight)) {
        std::vector<double> lengths(m_edges.size());
        Parallel::forEach(
            m_edges.size(), [&](std::size_t k) { lengths[k] = m_edges[k]->length(); }, LengthWeight);
        for (double length : lengths)
            sum += length;
    } else {
        for (const StlEdge *e : m_edges)
            sum += e->length();
    }
    m_perimeter = sum;
    m_perimeterGiven = false;
    return sum;
}

// Detection hands over tens of thousands of outlines before the set prepares them; by
// then their vertices have left the cache, while setEdges finds them where the region's
// walk left them.
double SurfaceOutline::preparePerimeter()
{
    if (!m_perimeterGiven)
        return computePerimeter();
    m_perimeterGiven = false;
    return m_perimeter;
}

bool SurfaceOutline::containsPoint(const Point3d &p) const
{
    // Written as acceptances, so that a NaN point is outside.
    const bool inBox = p.x >= m_origin.x && p.x <= m_origin.x + m_extent.x && p.y >= m_origin.y
                       && p.y <= m_origin.y + m_extent.y;
    if (!inBox)
        return false;
    return m_bands ? containsPointByBands(p) : containsPointByEdges(p);
}

bool SurfaceOutline::containsPointByEdges(const Point3d &p) const
{
    bool inside = false;
    for (const StlEdge *e : m_edges) {
        const Point2D a = xy(e->vertex(0));
        const Point2D b = xy(e->vertex(1));
        if (!(p.y >= std::min(a.y, b.y) - Level && p.y <= std::max(a.y, b.y) + Level))
            continue;
        if (std::fabs(a.y - b.y) < Level) {
            if (std::min(a.x, b.x) < p.x && p.x < std::max(a.x, b.x))
                return true;
            continue;
        }
        if (std::fabs(p.y - std::min(a.y, b.y)) < Level)
            continue;
        const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
        if (std::fabs(x - p.x) < Level)
            return true;
        if (x > p.x)
            inside = !inside;
    }
    return inside;
}

bool SurfaceOutline::segmentHit(const Point3d &a, const Point3d &b, Point3d &out) const
{
    if (m_bands)
        return segmentHitBands(a, b, out);
    const BaseType::Aabb2D<StlEdge> *tree = edgeTree();
    if (!tree)
        return false;
    StlEdge **candidates = nullptr;
    std::uint32_t count = 0;
    tree->query(m_origin.x, m_origin.y, m_treeSide, a, b, candidates, count);
    bool hit = false;
    for (std::uint32_t k = 0; k < count && !hit; ++k)
        hit = intersectSegmentsXY(a, b, position(candidates[k]->vertex(0)), position(candidates[k]->vertex(1)), out);
    if (count)
        memFree(candidates);
    return hit;
}

bool SurfaceOutline::crossingsAlongLine(const Point2D &point, const Point2D &direction, double out[4]) const
{
    const BaseType::Aabb2D<StlEdge> *tree = edgeTree();
    if (!tree)
        return false;
    StlEdge **candidates = nullptr;
    std::uint32_t count = 0;
    tree->queryAlongLine(m_origin.x, m_origin.y, m_treeSide, point, direction, candidates, count);
    double bestAhead = std::numeric_limits<double>::infinity();
    double bestBehind = bestAhead;
    for (std::uint32_t k = 0; k < count; ++k) {
        Point2D h;
        if (!intersectLineSegment2D(point, direction, xy(candidates[k]->vertex(0)), xy(candidates[k]->vertex(1)), h))
            continue;
        const double q = squaredDistance2D(h, point);
        const bool ahead = (h.x - point.x) * direction.x + (h.y - point.y) * direction.y > 0;
        double &best = ahead ? bestAhead : bestBehind;
        if (q < best) {
            best = q;
            out[ahead ? 0 : 2] = h.x;
            out[ahead ? 1 : 3] = h.y;
        }
    }
    if (count)
        memFree(candidates);
    return std::isfinite(bestAhead) && std::isfinite(bestBehind);
}

bool SurfaceOutline::nearestCrossing3D(const Point3d &point, const Point3d &direction, Point3d &out) const
{
    const BaseType::Aabb2D<StlEdge> *tree = edgeTree();
    if (!tree)
        return false;
    const Point2D p(point.x, point.y);
    const Point2D d(direction.x, direction.y);
    StlEdge **candidates = nullptr;
    std::uint32_t count = 0;
    tree->queryAlongLine(m_origin.x, m_origin.y, m_treeSide, p, d, candidates, count);
    double best = std::numeric_limits<double>::infinity();
    for (std::uint32_t k = 0; k < count; ++k) {
        const StlVertex *a = candidates[k]->vertex(0);
        const StlVertex *b = candidates[k]->vertex(1);
        const Point2D ab(b->x - a->x, b->y - a->y);
        double t = 0;
        if (!lineParameter2D(xy(a), ab, p, d, t) || !(t > -0.00001 && t < 1.000001))
            continue;
        const Point2D h(a->x + t * ab.x, a->y + t * ab.y);
        const double q = squaredDistance2D(h, p);
        if (q < best) {
            best = q;
            out = {h.x, h.y, a->z + t * (b->z - a->z)};
        }
    }
    if (count)
        memFree(candidates);
    return std::isfinite(best);
}

const Point3d *SurfaceOutline::interiorPoint()
{
    if (m_interiorPointDone)
        return m_interiorPoint.get();
    m_interiorPointDone = true;
    if (m_owner && m_owner->upperReferencePoint().z > m_owner->lowerReferencePoint().z + RisingSurface) {
        if (const StlVertex *lowest = m_owner->lowestVertex())
            m_interiorPoint = std::make_unique<Point3d>(position(lowest));
        return m_interiorPoint.get();
    }
    if (m_edges.empty()) {
        m_interiorPointDone = false; // asked again once edges arrive
        return nullptr;
    }
    Point3d sum;
    for (const StlEdge *e : m_edges)
        for (int end = 0; end < 2; ++end) {
            sum.x += e->vertex(end)->x;
            sum.y += e->vertex(end)->y;
        }
    const double ends = 2.0 * static_cast<double>(m_edges.size());
    Point3d average(sum.x / ends, sum.y / ends, AverageHeight);
    if (!containsPointByEdges(average) && m_owner)
        if (const StlTriangle *t = m_owner->topDownTriangle())
            t->centroid(average);
    m_interiorPoint = std::make_unique<Point3d>(average);
    return m_interiorPoint.get();
}

} // namespace SupportGen
