// Support surface detection over one shell. Each live triangle facing down past the
// threshold that no region has taken seeds a region, which grows breadth first across
// Regular edges to neighbours in the same shell: steep ones join, and so does a gap, a
// neighbour that is not steep itself but lies between steep or surface triangles on two
// sides, or touches two such triangles that do. Every other edge met bounds the region.
// Once grown, the boundary is cleaned of edges that turned inner, and a region with more
// than two boundary edges becomes a surface unless it is a speck (fewer than five
// triangles under the minimum area beside a plain triangle reaching lower); a region
// that makes no surface gives back its number.

#include "SupportSurfaceDetector.h"

#include "HugePages.h"
#include "ParallelLoop.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "SupportSurface.h"
#include "SurfaceOutline.h"
#include "VLOG.h"

#include <cmath>

namespace {

constexpr double Pi = 3.141592653;
// A region of fewer triangles may be dropped as a speck.
constexpr std::size_t SpeckTriangles = 5;
// How far ahead in the region's queue the walk asks for the edges of a triangle, and
// for the triangles across them.
constexpr std::size_t EdgesAhead = 6;
constexpr std::size_t NeighboursAhead = 3;
// Surfaces made before their records are reserved ahead.
constexpr std::size_t FirstReservedSurfaces = 1024;

double normalZ(const StlTriangle &t)
{
    return t.normal() ? t.normal()->z : 0.0;
}

// Written as an acceptance, so that a NaN normal never faces down.
bool facesDown(const StlTriangle &t, double threshold)
{
    return normalZ(t) < threshold;
}

} // namespace

SupportSurfaceDetector::SupportSurfaceDetector(double selectionAngle, double minArea,
                                               std::vector<std::unique_ptr<SupportSurface>> &surfaces, int &nextNumber)
    : m_angle(selectionAngle), m_threshold(-std::cos(selectionAngle * Pi / 180)), m_minArea(minArea),
      m_surfaces(surfaces), m_nextNumber(nextNumber)
{
}

// The main list, then the inverted list, walked in place. Afterwards the pass state is
// cleared through the surfaces made here and the regions dropped, so that it costs as
// much as the regions and not the shell. The working lists are reserved for the whole
// shell at once, on huge pages: the pages they never fill are never touched, those they
// fill cost one fault per 2 MB, and they are not copied as they grow.
void SupportSurfaceDetector::detectIn(const StlShell &shell)
{
    const std::size_t triangles = shell.triangles().size() + shell.invertedTriangles().size();
    Platform::reserveOnHugePages(m_region, triangles);
    Platform::reserveOnHugePages(m_boundary, triangles);
    m_dropped.clear();
    m_object = shell.object();
    m_teamUsable = shellMayUseTeam(shell);
    const std::size_t firstSurface = m_surfaces.size();
    for (const StlShell::TriangleList *list : {&shell.triangles(), &shell.invertedTriangles()})
        for (StlTriangle *t : *list) {
            if (t->isDeleted() || t->passState() == TakenPass || !facesDown(*t, m_threshold))
                continue;
            if (!reserveNumber())
                break;
            growRegion(t, shell);
        }
    for (std::size_t k = firstSurface; k < m_surfaces.size(); ++k)
        clearPassStates(m_surfaces[k]->triangles());
    clearPassStates(m_dropped);
}

// No triangle is listed twice, so a long list is cleared on the cores.
void SupportSurfaceDetector::clearPassStates(const std::vector<StlTriangle *> &triangles)
{
    const auto clear = [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k)
            triangles[k]->setPassState(0);
    };
    if (!Parallel::runsOnCores(triangles.size()))
        clear(0, 0, triangles.size());
    else
        Parallel::forEachBlock(Parallel::blocksFor(triangles.size()), clear);
}

// A surface's records fault in fresh pages one by one on this thread, which makes a mesh
// of tens of thousands of surfaces wait on the system; past the first thousand, room for
// as many again as made so far is backed on the cores ahead of them.
void SupportSurfaceDetector::reserveSurfaceRecords()
{
    const std::size_t made = m_surfaces.size();
    if (made < FirstReservedSurfaces || made < m_reservedUpTo)
        return;
    SupportSurface::reserveRecords(made);
    SupportGen::SurfaceOutline::reserveRecords(made);
    m_reservedUpTo = 2 * made;
}

bool SupportSurfaceDetector::reserveNumber()
{
    if (m_full)
        return false;
    if (m_nextNumber < 1 || std::uint32_t(m_nextNumber) > LastSurfaceNumber) {
        m_full = true;
        VLOG_AT(VLOG::Warn) << "Support surface detection: no surface number left after" << int(LastSurfaceNumber)
                            << "surfaces; the other overhangs get no surface";
        return false;
    }
    m_number = std::uint32_t(m_nextNumber);
    return true;
}

void SupportSurfaceDetector::growRegion(StlTriangle *seed, const StlShell &shell)
{
    m_region.clear();
    m_boundary.clear();
    takeIntoRegion(seed);
    m_measures.start(*seed);
    const std::size_t next = walkInOrder(0, teamWalkFrom());
    if (next < m_region.size())
        walkOnTeam(next);
    cleanBoundary(shell);
    finishRegion();
}

// The region list is the work queue: triangles join at its back in visiting order,
// which is the surface's order, so the measures add up as the surface's own would. The
// walk stops early, returning where, once the queue holds untilPending triangles not yet
// visited and the team may take them.
std::size_t SupportSurfaceDetector::walkInOrder(std::size_t next, std::size_t untilPending)
{
    for (; next < m_region.size(); ++next) {
        if (m_teamUsable && m_region.size() - next >= untilPending)
            return next;
        visit(next);
    }
    return next;
}

void SupportSurfaceDetector::visit(std::size_t position)
{
    fetchAhead(position);
    StlTriangle *v = m_region[position];
    m_measures.add(*v);
    for (int slot = 0; slot < 3; ++slot)
        if (StlEdge *e = v->edge(slot))
            lookAcross(e, v);
}

// The walk waits on memory more than it computes, and its queue is known ahead: the
// edges and corners of a triangle a few places on, and the triangles across the edges
// of a nearer one (fetched by then), are asked for before they are needed.
void SupportSurfaceDetector::fetchAhead(std::size_t next) const
{
    if (next + EdgesAhead < m_region.size())
        for (int slot = 0; slot < 3; ++slot) {
            __builtin_prefetch(m_region[next + EdgesAhead]->edge(slot));
            __builtin_prefetch(m_region[next + EdgesAhead]->vertex(slot));
        }
    if (next + NeighboursAhead >= m_region.size())
        return;
    for (int slot = 0; slot < 3; ++slot)
        if (const StlEdge *e = m_region[next + NeighboursAhead]->edge(slot))
            fetchTrianglesOf(*e);
}

void SupportSurfaceDetector::fetchTrianglesOf(const StlEdge &e)
{
    StlTriangle *const *triangles = e.triangles();
    for (std::uint32_t i = 0; i < e.triangleCount() && i < 2; ++i)
        __builtin_prefetch(triangles[i]);
}

void SupportSurfaceDetector::markTaken(StlTriangle *t) const
{
    t->setSurfaceNumber(m_number);
    t->setPassState(TakenPass);
}

// A triangle joining is read already: its edges and corners are asked for at once,
// since in the small regions the queue rarely runs far enough ahead to fetch them.
void SupportSurfaceDetector::takeIntoRegion(StlTriangle *t)
{
    markTaken(t);
    m_region.push_back(t);
    for (int slot = 0; slot < 3; ++slot) {
        __builtin_prefetch(t->edge(slot));
        __builtin_prefetch(t->vertex(slot));
    }
}

bool SupportSurfaceDetector::isSteep(const StlTriangle &t) const
{
    return facesDown(t, m_threshold);
}

SupportSurfaceDetector::Across SupportSurfaceDetector::across(StlEdge &e, const StlTriangle *v, StlTriangle *&f) const
{
    if (e.kind() != EdgeKind::Regular)
        return Across::Rim;
    f = e.neighbourInShell(v);
    if (!f || f->isDeleted())
        return Across::Gone;
    if (f->passState() == TakenPass || f->surfaceNumber() != 0)
        return f->surfaceNumber() == m_number ? Across::Own : Across::Other;
    if (m_inTeam && claimedBefore(*f, m_batchFirstKey))
        return Across::Own;
    return isSteep(*f) ? Across::Steep : Across::Plain;
}

void SupportSurfaceDetector::lookAcross(StlEdge *e, StlTriangle *v)
{
    StlTriangle *f = nullptr;
    switch (across(*e, v, f)) {
    case Across::Rim:
        // The clean-up reads its triangles, which the walk does not.
        fetchTrianglesOf(*e);
        addBoundaryEdge(e);
        break;
    case Across::Gone:
        addBoundaryEdge(e);
        break;
    case Across::Own:
        break;
    case Across::Other:
        // Another region's edge keeps that region's number.
        e->setState(BoundaryState);
        m_boundary.push_back(e);
        break;
    case Across::Steep:
        takeIntoRegion(f);
        break;
    case Across::Plain:
        if (fillsGap(*f)) {
            takeIntoRegion(f);
            clearSideEdgesOf(*f);
        } else {
            addBoundaryEdge(e);
        }
        break;
    }
}

void SupportSurfaceDetector::markBoundaryEdge(StlEdge *e) const
{
    e->setState(BoundaryState);
    e->setIndex(m_number);
}

void SupportSurfaceDetector::addBoundaryEdge(StlEdge *e)
{
    markBoundaryEdge(e);
    m_boundary.push_back(e);
}

bool SupportSurfaceDetector::fillsGap(const StlTriangle &f) const
{
    return f.countSteepOrSurfaceNeighbours(m_threshold) > 1 || f.countNeighboursWithTwo(m_threshold) > 1;
}

// An edge that a gap triangle made inner (state 0), or that has the region on both
// sides, leaves the list; the others keep their order. A Regular edge can only turn
// inner through a gap triangle, which clears its state (the walk lists no Regular edge
// towards its own region), so only the other kinds need their triangles read. Whether an
// edge leaves follows from the states as the walk left them (an edge listed twice leaves
// either both times or never), so a long list is judged on the cores first; the edges
// that leave are then written in list order.
void SupportSurfaceDetector::cleanBoundary(const StlShell &shell)
{
    const std::size_t count = m_boundary.size();
    Platform::reserveOnHugePages(m_leaves, count);
    m_leaves.resize(count);
    constexpr std::size_t JudgeWeight = 16;
    const auto judge = [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            if (k + EdgesAhead < end)
                __builtin_prefetch(m_boundary[k + EdgesAhead]);
            m_leaves[k] = leavesBoundary(*m_boundary[k], shell);
        }
    };
    if (!Parallel::runsOnCores(count, JudgeWeight))
        judge(0, 0, count);
    else
        Parallel::forEachBlock(Parallel::blocksFor(count, JudgeWeight), judge);
    std::size_t kept = 0;
    for (std::size_t k = 0; k < count; ++k) {
        StlEdge *e = m_boundary[k];
        if (m_leaves[k]) {
            e->setState(0);
            e->setIndex(m_number);
        } else {
            m_boundary[kept++] = e;
        }
    }
    m_boundary.resize(kept);
}

bool SupportSurfaceDetector::leavesBoundary(const StlEdge &e, const StlShell &shell)
{
    return e.state() == 0 || (e.kind() != EdgeKind::Regular && e.liveSurfaceTrianglesOfShell(&shell) > 1);
}

void SupportSurfaceDetector::finishRegion()
{
    if (m_boundary.size() > 2 && !isDroppable())
        makeSurface();
    else
        releaseRegion();
}

bool SupportSurfaceDetector::isDroppable() const
{
    if (m_region.size() >= SpeckTriangles)
        return false;
    if (!(m_measures.area < m_minArea))
        return false;
    for (const StlEdge *e : m_boundary)
        if (e->hasPlainNeighbourBelow())
            return true;
    return false;
}

// The region's triangles and the edges it numbered, inner ones included, give the
// number back, and its boundary edges their state; edges of other surfaces keep their
// numbers. The triangles stay taken, so that no later seed grows the same region again.
void SupportSurfaceDetector::releaseRegion()
{
    for (StlTriangle *t : m_region) {
        t->setSurfaceNumber(0);
        for (int slot = 0; slot < 3; ++slot) {
            StlEdge *e = t->edge(slot);
            if (e && e->index() == m_number)
                e->setIndex(0);
        }
    }
    for (StlEdge *e : m_boundary)
        e->setState(0);
    m_dropped.insert(m_dropped.end(), m_region.begin(), m_region.end());
}

// The index goes before the edges: the outline takes its id from it and walks the
// edges of the triangles that carry that id.
void SupportSurfaceDetector::makeSurface()
{
    reserveSurfaceRecords();
    auto surface = std::make_unique<SupportSurface>();
    surface->setIndex(int(m_number) - 1);
    surface->setSelectionAngle(m_angle, true);
    surface->takeTriangles(m_region);
    surface->setMeasures(m_measures);
    surface->setBoundaryEdges(m_boundary);
    m_surfaces.push_back(std::move(surface));
    ++m_nextNumber;
}
