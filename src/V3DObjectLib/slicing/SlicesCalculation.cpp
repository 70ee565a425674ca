#include "SlicesCalculation.h"

#include "Point3d.h"
#include "SegmentChain.h"
#include "SegmentContourList.h"
#include "SliceSegment.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VLOG.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>

// The cut: every triangle is classified against the plane once, its cut points come
// from the crossings of its edges, each edge's crossing computed from its lower end
// so that both triangles of the edge get the same numbers, and the segment is turned
// to run where the triangle's boundary goes down through the plane.
//
// The chaining grows each chain by the lowest-index free segment that continues it.
// Scanning for that segment after every take is quadratic; here the free segments
// are listed in two hash tables, by start and by end, each bucket holding its
// segments in index order, so each take looks at a few short lists only.

namespace {

// Ends of a segment closer than this on both axes are the same point.
constexpr double DegenerateSegment = 1e-6;
// An edge lies in the plane, or a start lies on a border edge, within this.
constexpr double OnPlaneTolerance = 1e-6;
constexpr double JoinTolerance = 1e-15;
constexpr double CloseTolerance = 1e-6;
constexpr const char *SegmentAllocationFailure = "SlicesCalculation::intersectZPlane() : cannot allocate memory";

// --- classification -----------------------------------------------------------------

Point2D planar(const StlVertex &v)
{
    return {v.x, v.y};
}

// The crossing of edge P–Q with the plane, interpolated from P.
Point2D crossing(const StlVertex &p, const StlVertex &q, double z, double eps)
{
    if (std::fabs(z - p.z) <= eps)
        return planar(p);
    if (std::fabs(z - q.z) <= eps)
        return planar(q);
    const double t = (z - p.z) / (q.z - p.z);
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
}

double distance2D(const Point2D &a, const Point2D &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The corners from low to high; equal heights keep their slot order.
void sortByHeight(const StlTriangle &t, const StlVertex *&low, const StlVertex *&mid, const StlVertex *&high)
{
    low = t.vertex(0);
    mid = t.vertex(1);
    high = t.vertex(2);
    if (mid->z < low->z)
        std::swap(low, mid);
    if (high->z < mid->z) {
        std::swap(mid, high);
        if (mid->z < low->z)
            std::swap(low, mid);
    }
}

// --- segments of one triangle -------------------------------------------------------------

double lowestHeight(const StlTriangle &t)
{
    return std::min({t.vertex(0)->z, t.vertex(1)->z, t.vertex(2)->z});
}

// The edge lying in the plane is cut only by a triangle that rises from it, so an edge
// between a triangle above and one below gives one segment.
bool risesFromEdgeInPlane(const StlTriangle &t, double z)
{
    for (int i = 0; i < 3; ++i) {
        const StlVertex &p = *t.vertex(i);
        const StlVertex &q = *t.vertex((i + 1) % 3);
        if (std::fabs(p.z - z) <= OnPlaneTolerance && std::fabs(q.z - z) <= OnPlaneTolerance)
            return !(p.z > lowestHeight(t));
    }
    return false;
}

// The first of slots 1 and 2 whose height is beyond slot 0's in the given sense, else 0.
template <typename Beyond>
int firstBeyondSlotZero(const StlTriangle &t, Beyond beyond)
{
    const double z0 = t.vertex(0)->z;
    if (beyond(t.vertex(1)->z, z0))
        return 1;
    if (beyond(t.vertex(2)->z, z0))
        return 2;
    return 0;
}

bool higher(double a, double b)
{
    return a > b;
}

bool lower(double a, double b)
{
    return a < b;
}

// Turns a–b so that the segment starts where the boundary, walked in vertex order,
// goes down through the plane.
void orientSegment(const StlTriangle &t, PlaneContact code, double z, double eps, Point2D &a, Point2D &b)
{
    bool startsAtA = true;
    if (code == PlaneContact::Segment) {
        int i = firstBeyondSlotZero(t, higher);
        int n = (i + 1) % 3;
        if (t.vertex(n)->z > z) {
            i = n;
            n = (n + 1) % 3;
        }
        startsAtA = pointsClose(crossing(*t.vertex(i), *t.vertex(n), z, eps), a, OnPlaneTolerance);
    } else {
        const double zl = lowestHeight(t);
        const double zh = std::max({t.vertex(0)->z, t.vertex(1)->z, t.vertex(2)->z});
        int i = -1;
        if (z + OnPlaneTolerance >= zh)
            i = firstBeyondSlotZero(t, lower);
        else if (z - OnPlaneTolerance < zl)
            i = firstBeyondSlotZero(t, higher);
        if (i >= 0)
            startsAtA = pointsClose(planar(*t.vertex((i + 1) % 3)), a, OnPlaneTolerance);
    }
    if (!startsAtA)
        std::swap(a, b);
}

bool startsOnBorderEdge(const StlTriangle &t, const Point2D &start, double z)
{
    const Point3d p(start.x, start.y, z);
    for (int i = 0; i < 3; ++i) {
        const StlEdge *e = t.edge(i);
        if (!e || e->kind() != EdgeKind::Border)
            continue;
        const StlVertex &v0 = *e->vertex(0);
        const StlVertex &v1 = *e->vertex(1);
        const Point3d origin(v0.x, v0.y, v0.z);
        const Point3d direction = Point3d(v1.x, v1.y, v1.z) - origin;
        if (direction.squaredLength() > 0 &&
            pointLineSquaredDistance(origin, p, direction) <= OnPlaneTolerance * OnPlaneTolerance)
            return true;
    }
    return false;
}

void widenBounds(const Point2D &p, bool first, double *minXY, double *maxXY)
{
    if (minXY) {
        minXY[0] = first ? p.x : std::min(minXY[0], p.x);
        minXY[1] = first ? p.y : std::min(minXY[1], p.y);
    }
    if (maxXY) {
        maxXY[0] = first ? p.x : std::max(maxXY[0], p.x);
        maxXY[1] = first ? p.y : std::max(maxXY[1], p.y);
    }
}

// --- the tables of free segment ends ----------------------------------------------------

// Cells 2^-46 (about 1.4e-14) wide: wider than twice the join tolerance, so the points
// within the tolerance of a point lie in at most two cells per axis.
constexpr double CellsPerUnit = 70368744177664.0;

double cellOf(double v)
{
    // + 0.0 turns -0 into 0, so that both zeros share their cell.
    return std::floor(v * CellsPerUnit) + 0.0;
}

std::uint64_t bitsOf(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

std::uint64_t hashOfCell(double cellX, double cellY)
{
    std::uint64_t h = bitsOf(cellX) * 0x9E3779B97F4A7C15ull;
    h ^= bitsOf(cellY) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    return h * 0xBF58476D1CE4E5B9ull;
}

// Segment indices listed by the hashed cell of one of their ends, each bucket's list in
// increasing index order. A bucket may hold several cells, so every candidate's end is
// compared itself; taken segments leave the lists as the searches meet them.
class EndTable
{
public:
    EndTable(const std::vector<SliceSegment *> &segments, bool byStart)
        : m_segments(segments), m_byStart(byStart), m_next(segments.size(), -1)
    {
        std::size_t buckets = 16;
        while (buckets < 2 * segments.size())
            buckets *= 2;
        m_heads.assign(buckets, -1);
        m_mask = buckets - 1;
        for (std::size_t i = segments.size(); i-- > 0;) {
            const Point2D &p = endOf(i);
            std::int32_t &head = m_heads[bucketOf(cellOf(p.x), cellOf(p.y))];
            m_next[i] = head;
            head = std::int32_t(i);
        }
    }

    // The lowest free index whose end lies within the join tolerance of p; -1 if none.
    template <typename IsTaken>
    std::int32_t lowestNear(const Point2D &p, IsTaken isTaken)
    {
        const double xs[2] = {cellOf(p.x - JoinTolerance), cellOf(p.x + JoinTolerance)};
        const double ys[2] = {cellOf(p.y - JoinTolerance), cellOf(p.y + JoinTolerance)};
        const int nx = xs[1] != xs[0] ? 2 : 1, ny = ys[1] != ys[0] ? 2 : 1;
        std::size_t seen[4];
        int seenCount = 0;
        std::int32_t best = -1;
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                const std::size_t bucket = bucketOf(xs[i], ys[j]);
                if (std::find(seen, seen + seenCount, bucket) != seen + seenCount)
                    continue;
                seen[seenCount++] = bucket;
                const std::int32_t found = lowestInBucket(bucket, p, isTaken);
                if (found >= 0 && (best < 0 || found < best))
                    best = found;
            }
        return best;
    }

private:
    const Point2D &endOf(std::size_t i) const
    {
        return m_byStart ? m_segments[i]->start : m_segments[i]->end;
    }

    std::size_t bucketOf(double cellX, double cellY) const
    {
        return std::size_t(hashOfCell(cellX, cellY) >> 32) & m_mask;
    }

    template <typename IsTaken>
    std::int32_t lowestInBucket(std::size_t bucket, const Point2D &p, IsTaken isTaken)
    {
        for (std::int32_t *link = &m_heads[bucket]; *link >= 0;) {
            const std::int32_t i = *link;
            if (isTaken(i)) {
                *link = m_next[std::size_t(i)];
                continue;
            }
            if (pointsClose(endOf(std::size_t(i)), p, JoinTolerance))
                return i;
            link = &m_next[std::size_t(i)];
        }
        return -1;
    }

    const std::vector<SliceSegment *> &m_segments;
    const bool m_byStart;
    std::vector<std::int32_t> m_next;
    std::vector<std::int32_t> m_heads;
    std::size_t m_mask = 0;
};

// --- chains ---------------------------------------------------------------------------

// The segments in order as one chain. Should that fail, every segment of ordered has
// been deleted.
std::unique_ptr<SegmentChain> makeChain(const std::deque<SliceSegment *> &ordered, double h, StlObject *owner)
{
    std::unique_ptr<SegmentChain> chain;
    std::size_t appended = 0;
    try {
        chain = std::make_unique<SegmentChain>(h);
        for (; appended < ordered.size(); ++appended)
            chain->append(ordered[appended]);
    } catch (...) {
        // The chain deletes the segments it took.
        for (std::size_t i = appended; i < ordered.size(); ++i)
            delete ordered[i];
        throw;
    }
    chain->setOwner(owner);
    const bool closed = ordered.size() > 2 && pointsClose(chain->firstStart(), chain->lastEnd(), CloseTolerance);
    if (closed)
        chain->tryClose();
    chain->setOpen(!closed);
    return chain;
}

void traceChain(int chainsBefore, std::size_t segmentCount, std::size_t stoppedAt)
{
    VLOG_AT(VLOG::Trace) << qPrintable(QStringLiteral("contourCount=%1;segCount=%2;nextSegNum=%3;")
                                           .arg(chainsBefore)
                                           .arg(segmentCount)
                                           .arg(stoppedAt));
}

} // namespace

PlaneContact SlicesCalculation::classify(const StlTriangle &triangle, double z, double eps, Point2D &a, Point2D &b)
{
    const StlVertex *low, *mid, *high;
    sortByHeight(triangle, low, mid, high);
    const double zl = low->z, zm = mid->z, zh = high->z;
    if ((zl >= z && zl - z > eps) || (zh <= z && z - zh > eps))
        return PlaneContact::None;
    if (std::fabs(zl - zh) <= eps)
        return PlaneContact::InPlane;
    if (std::fabs(z - zl) <= eps || std::fabs(z - zh) <= eps) {
        // Through the lowest or the highest vertex: with the middle one an edge in the
        // plane, else a single point.
        const StlVertex *end = std::fabs(z - zl) <= eps ? low : high;
        if (std::fabs(z - zm) <= eps) {
            a = planar(*end);
            b = planar(*mid);
            return PlaneContact::EdgeInPlane;
        }
        a = end == low ? crossing(*low, *mid, z, eps) : crossing(*low, *high, z, eps);
        b = end == low ? crossing(*low, *high, z, eps) : crossing(*mid, *high, z, eps);
        return distance2D(a, b) > eps ? PlaneContact::Segment : PlaneContact::Point;
    }
    if (std::fabs(z - zm) <= eps)
        a = planar(*mid);
    else
        a = zm >= z ? crossing(*low, *mid, z, eps) : crossing(*mid, *high, z, eps);
    b = crossing(*low, *high, z, eps);
    return PlaneContact::Segment;
}

int SlicesCalculation::intersectZPlane(StlTriangle *const *triangles, std::size_t count, double h,
                                       std::vector<SliceSegment *> &segments, double *minXY, double *maxXY,
                                       double eps)
{
    if (!std::isfinite(h) || !std::isfinite(eps))
        return 0;
    int result = 0;
    bool first = true;
    for (std::size_t k = 0; k < count; ++k) {
        const StlTriangle &t = *triangles[k];
        if (t.isDeleted())
            continue;
        Point2D a, b;
        const PlaneContact code = classify(t, h, eps, a, b);
        if (code != PlaneContact::Segment && code != PlaneContact::EdgeInPlane)
            continue;
        if (code == PlaneContact::EdgeInPlane && !risesFromEdgeInPlane(t, h))
            continue;
        if (pointsClose(a, b, DegenerateSegment))
            continue;
        orientSegment(t, code, h, eps, a, b);

        SliceSegment *segment;
        try {
            auto made = std::make_unique<SliceSegment>(a, b);
            segments.push_back(made.get());
            segment = made.release();
        } catch (const std::bad_alloc &) {
            VLOG_AT(VLOG::Warn) << SegmentAllocationFailure;
            return -1;
        }
        segment->triangle = &t;
        widenBounds(a, first, minXY, maxXY);
        widenBounds(b, false, minXY, maxXY);
        first = false;
        if (startsOnBorderEdge(t, segment->start, h)) {
            segment->borderStart = 1;
            result = 2;
        }
    }
    return result;
}

int SlicesCalculation::linkSegments(const std::vector<SliceSegment *> &segments, double h, StlObject *owner,
                                    SegmentContourList &chains)
{
    const std::size_t n = segments.size();
    if (n == 0)
        return 0;
    std::vector<char> taken;
    auto isTaken = [&](std::int32_t i) { return taken[std::size_t(i)] != 0; };
    int made = 0;
    std::deque<SliceSegment *> ordered;
    bool handedOver = false; // ordered belongs to a chain, made or failed
    try {
        taken.assign(n, 0);
        EndTable byStart(segments, true);
        EndTable byEnd(segments, false);
        for (std::size_t seed = 0; seed < n; ++seed) {
            if (taken[seed])
                continue;
            taken[seed] = 1;
            handedOver = false;
            ordered.assign(1, segments[seed]);
            for (;;) {
                const std::int32_t append = byStart.lowestNear(ordered.back()->end, isTaken);
                const std::int32_t prepend = byEnd.lowestNear(ordered.front()->start, isTaken);
                if (append < 0 && prepend < 0)
                    break;
                if (append >= 0 && (prepend < 0 || append <= prepend)) {
                    taken[std::size_t(append)] = 1;
                    ordered.push_back(segments[std::size_t(append)]);
                } else {
                    taken[std::size_t(prepend)] = 1;
                    ordered.push_front(segments[std::size_t(prepend)]);
                }
            }
            handedOver = true;
            std::unique_ptr<SegmentChain> chain = makeChain(ordered, h, owner);
            traceChain(made, ordered.size(), n);
            chains.append(chain.get());
            chain.release();
            ++made;
        }
    } catch (...) {
        for (std::size_t i = 0; i < n; ++i)
            if (taken.size() != n || !taken[i])
                delete segments[i];
        if (!handedOver)
            for (SliceSegment *segment : ordered)
                delete segment;
        throw;
    }
    return made;
}

int SlicesCalculation::chainsAtHeight(StlTriangle *const *triangles, std::size_t count, double h, StlObject *owner,
                                      SegmentContourList &chains)
{
    // Scratch kept by each thread from height to height: fresh memory costs page faults.
    thread_local std::vector<SliceSegment *> segments;
    segments.clear();
    const int cut = intersectZPlane(triangles, count, h, segments, nullptr, nullptr, SlicePlaneTolerance);
    if (cut < 0) {
        for (SliceSegment *segment : segments)
            delete segment;
        segments.clear();
        return cut;
    }
    // The segments belong to the chains, or are freed, from here on.
    try {
        linkSegments(segments, h, owner, chains);
    } catch (...) {
        segments.clear();
        throw;
    }
    segments.clear();
    chains.mergeAll();
    chains.computeOrientation();
    return cut;
}
