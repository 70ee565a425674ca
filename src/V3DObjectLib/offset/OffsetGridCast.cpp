#include "OffsetGrid.h"

#include "GridAxes.h"
#include "HugePages.h"
#include "ParallelLoop.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "VLOG.h"

#include <algorithm>
#include <limits>
#include <new>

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
// Checking a triangle's three neighbours costs about this many light items.
constexpr std::size_t NeighbourCheckWeight = 8;
// Committing one ray's few intervals costs about this many light items.
constexpr std::size_t RayWeight = 32;
// The rays' hits are sorted and paired in this many bands of consecutive rays.
constexpr std::uint64_t RayBands = 64;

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
    std::vector<std::vector<CastHit>> hits;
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
    std::vector<std::vector<CastHit>>().swap(hits);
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

namespace {

bool hasEveryNeighbour(const StlTriangle &t)
{
    for (int slot = 0; slot < 3; ++slot) {
        const StlEdge *e = t.edge(slot);
        if (!e || !e->neighbourInShell(&t))
            return false;
    }
    return true;
}

} // namespace

bool OffsetGrid::shellIsClosed(const std::vector<StlTriangle *> &triangles) const
{
    // Blocks on the cores, each told whether all its live triangles have their neighbours.
    const std::vector<char> closed = Parallel::eachBlockGives<char>(
        Parallel::blocksFor(triangles.size(), NeighbourCheckWeight), [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                if (!triangles[i]->isDeleted() && !hasEveryNeighbour(*triangles[i]))
                    return char(0);
            return char(1);
        });
    return std::all_of(closed.begin(), closed.end(), [](char c) { return c != 0; });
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

std::vector<std::vector<OffsetGrid::CastHit>>
OffsetGrid::castTriangles(const std::vector<StlTriangle *> &triangles) const
{
    const Parallel::Blocks blocks = Parallel::blocksFor(triangles.size(), TriangleWeight, 4);
    std::vector<std::vector<CastHit>> parts =
        Parallel::eachBlockGives<std::vector<CastHit>>(blocks, [&](std::size_t begin, std::size_t end) {
            std::vector<CastHit> part;
            for (std::size_t i = begin; i < end; ++i)
                castTriangle(*triangles[i], part);
            return part;
        });
    std::size_t order = 0;
    for (auto &part : parts)
        for (CastHit &hit : part)
            hit.order = std::uint32_t(order++);
    return parts;
}

namespace {

// Where the hits of each band of rays go in the one list sorted band by band: entry
// [p][b] is the first place of part p's hits in band b; bands follow one another, and in
// a band the parts keep their order.
std::vector<std::vector<std::size_t>> bandPlaces(const std::vector<std::vector<std::size_t>> &counts,
                                                 std::size_t bands, std::vector<std::size_t> &bandStarts)
{
    std::vector<std::vector<std::size_t>> places(counts.size(), std::vector<std::size_t>(bands));
    bandStarts.assign(bands + 1, 0);
    std::size_t next = 0;
    for (std::size_t b = 0; b < bands; ++b) {
        bandStarts[b] = next;
        for (std::size_t p = 0; p < counts.size(); ++p) {
            places[p][b] = next;
            next += counts[p][b];
        }
    }
    bandStarts[bands] = next;
    return places;
}

} // namespace

PendingIntervals OffsetGrid::pairRayHits(std::vector<std::vector<CastHit>> &parts) const
{
    // The rays are cut into bands of consecutive numbers; the hits are spread band by band
    // (each part counted and then written on the cores), and each band is sorted and paired
    // on its own: band by band this is the one sort by ray, position and triangle order.
    const std::uint64_t rays = std::max<std::uint64_t>(totalRayCount(), 1);
    const std::size_t bands = std::size_t(std::min<std::uint64_t>(RayBands, rays));
    const auto bandOf = [&](std::uint32_t ray) { return std::size_t(std::uint64_t(ray) * bands / rays); };
    std::vector<std::vector<std::size_t>> counts(parts.size(), std::vector<std::size_t>(bands, 0));
    Parallel::forEach(
        parts.size(),
        [&](std::size_t p) {
            for (const CastHit &hit : parts[p])
                ++counts[p][bandOf(hit.ray)];
        },
        Parallel::WholeBlock);
    std::vector<std::size_t> bandStarts;
    std::vector<std::vector<std::size_t>> places = bandPlaces(counts, bands, bandStarts);
    // Fresh lists of megabytes cost more in page faults than in filling: huge pages.
    Platform::UnwrittenList<CastHit> hits = Platform::unwrittenListOnHugePages<CastHit>(bandStarts.back());
    Parallel::forEach(
        parts.size(),
        [&](std::size_t p) {
            for (const CastHit &hit : parts[p])
                hits[places[p][bandOf(hit.ray)]++] = hit;
            std::vector<CastHit>().swap(parts[p]);
        },
        Parallel::WholeBlock);
    std::vector<PendingIntervals> pendingOfBands(bands);
    Parallel::forEach(
        bands,
        [&](std::size_t b) {
            pendingOfBands[b] = pairSortedBand(hits.data() + bandStarts[b], hits.data() + bandStarts[b + 1]);
        },
        Parallel::WholeBlock);
    std::size_t intervals = 0;
    for (const PendingIntervals &band : pendingOfBands)
        intervals += band.intervalCount();
    PendingIntervals pending;
    // A ray has at least one interval.
    pending.reserve(intervals);
    for (const PendingIntervals &band : pendingOfBands)
        pending.append(band);
    return pending;
}

PendingIntervals OffsetGrid::pairSortedBand(CastHit *begin, CastHit *end)
{
    std::sort(begin, end, [](const CastHit &a, const CastHit &b) {
        if (a.ray != b.ray)
            return a.ray < b.ray;
        if (a.position != b.position)
            return a.position < b.position;
        return a.order < b.order;
    });
    PendingIntervals pending;
    // A ray's intervals never outnumber its hits.
    pending.reserve(std::size_t(end - begin));
    std::vector<RayHit> rayHits;
    std::vector<PendingInterval> intervals;
    for (const CastHit *hit = begin; hit != end;) {
        const std::uint32_t ray = hit->ray;
        rayHits.clear();
        for (; hit != end && hit->ray == ray; ++hit)
            rayHits.push_back({hit->position, hit->exiting});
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

namespace {

// A ray's pending intervals and the filled gaps between them.
std::uint32_t committedCount(const PendingIntervals &pending, const PendingIntervals::Ray &ray)
{
    const PendingInterval *intervals = pending.intervalsOf(ray);
    std::uint32_t count = ray.count;
    for (std::uint32_t i = 0; i < ray.count; ++i)
        count += intervals[i].gapFilledAfter ? 1 : 0;
    return count;
}

} // namespace

void OffsetGrid::commit(const PendingIntervals &pending)
{
    // Each pending ray is its own grid ray, so the rays are filled on the cores: first their
    // arrays are grown (the only step that may fail, before any record is taken), then the
    // records of all of them are taken at once in ray order, the very blocks one-by-one
    // allocation would give, and each ray builds its intervals in its own share.
    const std::vector<PendingIntervals::Ray> &rays = pending.rays();
    std::vector<std::size_t> firstRecord(rays.size() + 1, 0);
    for (std::size_t r = 0; r < rays.size(); ++r)
        firstRecord[r + 1] = firstRecord[r] + committedCount(pending, rays[r]);
    Parallel::forEach(
        rays.size(),
        [&](std::size_t r) {
            OffsetRay &target = rayByNumber(rays[r].ray);
            const std::uint64_t total = std::uint64_t(target.count()) + (firstRecord[r + 1] - firstRecord[r]);
            if (total > std::numeric_limits<std::uint32_t>::max())
                throw std::bad_alloc();
            target.reserveExactly(std::uint32_t(total));
        },
        RayWeight);
    std::vector<void *> records(firstRecord.back());
    RayInterval::allocateRecords(records.size(), records.data());
    Parallel::forEach(
        rays.size(),
        [&](std::size_t r) {
            const PendingInterval *intervals = pending.intervalsOf(rays[r]);
            OffsetRay &target = rayByNumber(rays[r].ray);
            void **record = records.data() + firstRecord[r];
            for (std::uint32_t i = 0; i < rays[r].count; ++i) {
                target.placeInterval(*record++, intervals[i].start, intervals[i].end);
                if (intervals[i].gapFilledAfter)
                    target.placeInterval(*record++, intervals[i].end, intervals[i + 1].start);
            }
        },
        RayWeight);
}

void OffsetGrid::mergeIntervals()
{
    for (int a : GridAxes::FamilyOrder)
        if (m_rays[a])
            for (std::uint64_t i = 0; i < rayCount(a); ++i)
                m_rays[a][i].mergeOverlaps();
}
