#include "OffsetGrid.h"

#include "GridAxes.h"
#include "ParallelLoop.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "VLOG.h"

#include <algorithm>

// Casting one shell: every triangle is crossed with the rays inside its box (on the cores,
// block by block in triangle order); the hits are sorted by ray, position and then triangle
// order, which is the order a serial cast sees them in; each ray's hits become pending
// intervals; gaps that the crossing rays see as material are filled, walking the rays in
// number order so that later probes see earlier fills; and the intervals are committed.

using GridAxes::after;
using GridAxes::component;
using GridAxes::next;

namespace {

// A triangle's box is widened by this much so that rays along its edges are tried.
constexpr double BoxWidening = 0.00001;
// Gaps no wider than this are never probed.
constexpr double ShortestGap = 0.001;
// The probe's grid index takes a point on a line as that line.
constexpr double ProbeNudge = 1e-6;
// A triangle crossing the rays of its box costs about this many light items.
constexpr std::size_t TriangleWeight = 32;

} // namespace

struct OffsetGrid::CastHit
{
    std::uint32_t ray;
    std::uint32_t order; // the hit's place in triangle order
    double position;
    bool exiting;
};

bool OffsetGrid::castCurrentShell()
{
    if (!isPrepared() || !m_shell)
        return false;
    std::vector<StlTriangle *> triangles;
    m_shell->gatherTriangles(false, triangles);
    const std::size_t ownTriangles = triangles.size();
    const bool closesHoles = !m_shell->holeLoops().empty();
    if (!closesHoles && (m_shell->isOpen() || !shellIsClosed(triangles))) {
        VLOG_AT(VLOG::Warn) << "Offset grid: an open shell of" << triangles.size()
                            << "triangles is not cast (its holes were not traced)";
        return false;
    }
    std::vector<CastHit> hits;
    try {
        // Temporary triangles close the traced holes for the cast; the loops go with them.
        if (closesHoles)
            m_shell->processHoleLoops(triangles);
        hits = castTriangles(triangles);
    } catch (...) {
        deleteClosingTriangles(triangles, ownTriangles);
        throw;
    }
    deleteClosingTriangles(triangles, ownTriangles);
    PendingIntervals pending = pairRayHits(hits);
    std::vector<CastHit>().swap(hits);
    repairGaps(pending);
    commit(pending);
    return true;
}

void OffsetGrid::deleteClosingTriangles(std::vector<StlTriangle *> &triangles, std::size_t ownTriangles)
{
    for (std::size_t i = ownTriangles; i < triangles.size(); ++i)
        delete triangles[i];
    triangles.resize(ownTriangles);
}

bool OffsetGrid::shellIsClosed(const std::vector<StlTriangle *> &triangles) const
{
    for (const StlTriangle *t : triangles) {
        if (t->isDeleted())
            continue;
        for (int slot = 0; slot < 3; ++slot) {
            const StlEdge *e = t->edge(slot);
            if (!e || !e->neighbourInShell(t))
                return false;
        }
    }
    return true;
}

void OffsetGrid::castTriangle(const StlTriangle &t, std::vector<CastHit> &out) const
{
    if (t.isDeleted() || !t.normal())
        return;
    const Point3d &normal = *t.normal();
    Point3d low, high;
    t.bounds(low, high);
    std::int64_t first[3], last[3];
    bool crossed[3];
    for (int k = 0; k < 3; ++k)
        crossed[k] =
            linesWithin(k, component(low, k) - BoxWidening, component(high, k) + BoxWidening, first[k], last[k]);
    for (int a : GridAxes::FamilyOrder) {
        const int rowAxis = next(a);
        const int columnAxis = after(a);
        if (!crossed[rowAxis] || !crossed[columnAxis])
            continue;
        const bool exiting = component(normal, a) > 0;
        for (std::int64_t r = first[rowAxis]; r <= last[rowAxis]; ++r)
            for (std::int64_t c = first[columnAxis]; c <= last[columnAxis]; ++c) {
                double position;
                if (t.heightAlongAxis(a, {line(rowAxis, r), line(columnAxis, c)}, position))
                    out.push_back({rayNumber(a, std::uint32_t(r), std::uint32_t(c)), 0, position, exiting});
            }
    }
}

std::vector<OffsetGrid::CastHit> OffsetGrid::castTriangles(const std::vector<StlTriangle *> &triangles) const
{
    const Parallel::Blocks blocks = Parallel::blocksFor(triangles.size(), TriangleWeight, 4);
    std::vector<std::vector<CastHit>> parts =
        Parallel::eachBlockGives<std::vector<CastHit>>(blocks, [&](std::size_t begin, std::size_t end) {
            std::vector<CastHit> part;
            for (std::size_t i = begin; i < end; ++i)
                castTriangle(*triangles[i], part);
            return part;
        });
    std::size_t total = 0;
    for (const auto &part : parts)
        total += part.size();
    std::vector<CastHit> hits;
    hits.reserve(total);
    for (auto &part : parts) {
        hits.insert(hits.end(), part.begin(), part.end());
        std::vector<CastHit>().swap(part);
    }
    for (std::size_t i = 0; i < hits.size(); ++i)
        hits[i].order = std::uint32_t(i);
    return hits;
}

PendingIntervals OffsetGrid::pairRayHits(std::vector<CastHit> &hits) const
{
    std::sort(hits.begin(), hits.end(), [](const CastHit &a, const CastHit &b) {
        if (a.ray != b.ray)
            return a.ray < b.ray;
        if (a.position != b.position)
            return a.position < b.position;
        return a.order < b.order;
    });
    PendingIntervals pending;
    // A ray's intervals never outnumber its hits.
    pending.reserve(hits.size());
    std::vector<RayHit> rayHits;
    std::vector<PendingInterval> intervals;
    for (std::size_t i = 0; i < hits.size();) {
        const std::uint32_t ray = hits[i].ray;
        rayHits.clear();
        for (; i < hits.size() && hits[i].ray == ray; ++i)
            rayHits.push_back({hits[i].position, hits[i].exiting});
        intervals.clear();
        pairHits(rayHits, intervals);
        pending.addRay(ray, intervals);
    }
    return pending;
}

bool OffsetGrid::gapIsMaterial(const PendingIntervals &pending, std::uint32_t rayNo, double gapStart,
                               double gapEnd) const
{
    const OffsetRay &gapRay = rayByNumber(rayNo);
    const int a = gapRay.axis();
    Point3d p;
    component(p, a) = (gapStart + gapEnd) / 2;
    component(p, next(a)) = gapRay.u();
    component(p, after(a)) = gapRay.v();
    std::int64_t index[3];
    for (int k = 0; k < 3; ++k)
        index[k] = lineAtOrBelow(k, component(p, k), ProbeNudge);
    std::int64_t g = index[a];
    const double gLine = line(a, g);
    if (!(gapStart < gLine && gLine < gapEnd)) {
        if (!(gapEnd > gLine + m_cellSize) || g + 1 >= m_lines[a])
            return false;
        ++g;
    }
    // The two rays through the node: along (a + 1) mod 3 at row index[(a + 2) mod 3] and
    // column g, and along (a + 2) mod 3 at row g and column index[(a + 1) mod 3].
    const int first = next(a);
    const int second = after(a);
    return pending.holds(rayNumber(first, std::uint32_t(index[second]), std::uint32_t(g)), component(p, first))
           || pending.holds(rayNumber(second, std::uint32_t(g), std::uint32_t(index[first])), component(p, second));
}

void OffsetGrid::repairGaps(PendingIntervals &pending) const
{
    for (const PendingIntervals::Ray &ray : pending.rays()) {
        PendingInterval *intervals = pending.intervalsOf(ray);
        for (std::uint32_t i = 0; i + 1 < ray.count; ++i) {
            const double gapStart = intervals[i].end;
            const double gapEnd = intervals[i + 1].start;
            if (gapEnd - gapStart > ShortestGap && gapIsMaterial(pending, ray.ray, gapStart, gapEnd))
                intervals[i].gapFilledAfter = true;
        }
    }
}

void OffsetGrid::commit(const PendingIntervals &pending)
{
    for (const PendingIntervals::Ray &ray : pending.rays()) {
        const PendingInterval *intervals = pending.intervalsOf(ray);
        std::uint32_t added = ray.count;
        for (std::uint32_t i = 0; i < ray.count; ++i)
            added += intervals[i].gapFilledAfter ? 1 : 0;
        OffsetRay &target = rayByNumber(ray.ray);
        target.reserveExactly(target.count() + added);
        for (std::uint32_t i = 0; i < ray.count; ++i) {
            target.addInterval(intervals[i].start, intervals[i].end);
            if (intervals[i].gapFilledAfter)
                target.addInterval(intervals[i].end, intervals[i + 1].start);
        }
    }
}

void OffsetGrid::mergeIntervals()
{
    for (int a : GridAxes::FamilyOrder)
        if (m_rays[a])
            for (std::uint64_t i = 0; i < rayCount(a); ++i)
                m_rays[a][i].mergeOverlaps();
}
