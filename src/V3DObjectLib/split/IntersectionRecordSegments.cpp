#include "IntersectionRecord.h"

#include "GeometryTests2d.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>

// The clean-up of a triangle's cut segments before its outline is divided: no segment
// may be doubled, overlap another along a line, or cross another without a shared vertex
// at the crossing, or the chains through them would not meet.

namespace {

constexpr double CollinearLimit = 1e-10;
constexpr double SecondOpinionLimit = 0.001;

Point3d at(const StlVertex *v) { return v->position(); }

// The far end `far` of one segment from `from` lies on the line of the other (from, to);
// a nearly collinear reading is checked the other way round as well.
bool collinear(const StlVertex *from, const StlVertex *to, const StlVertex *farOfOther, const StlVertex *farOfThis)
{
    const Point3d d = at(to) - at(from);
    const double first = pointLineSquaredDistance(at(from), at(farOfOther), d);
    if (first < CollinearLimit)
        return true;
    if (first >= SecondOpinionLimit)
        return false;
    return pointLineSquaredDistance(at(from), at(farOfThis), at(farOfOther) - at(from)) < CollinearLimit;
}

double squaredLength(const StlVertex *a, const StlVertex *b) { return at(a).squaredDistance(at(b)); }

// Edge 0-2 of t whose line is nearest to p (the first of equals).
int nearestEdgeLine(const StlTriangle &t, const Point3d &p)
{
    int best = 0;
    double bestDistance = 0;
    for (int k = 0; k < 3; ++k) {
        const Point3d a = t.vertex(k)->position();
        const Point3d d = t.vertex((k + 1) % 3)->position() - a;
        const double distance = d.squaredLength() > 0 ? pointLineSquaredDistance(a, p, d) : p.squaredDistance(a);
        if (k == 0 || distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

double squaredDistanceToEdge(const StlTriangle &t, int k, const StlVertex *v)
{
    return v->position().squaredDistanceToSegment(t.vertex(k)->position(), t.vertex((k + 1) % 3)->position());
}

// Both points on the line of one edge of t (1e-12).
bool onOneEdgeLine(const StlTriangle &t, const Point3d &p, const Point3d &q)
{
    for (int k = 0; k < 3; ++k) {
        const Point3d a = t.vertex(k)->position();
        const Point3d d = t.vertex((k + 1) % 3)->position() - a;
        if (d.squaredLength() > 0 && pointLineSquaredDistance(a, p, d) < 1e-12 && pointLineSquaredDistance(a, q, d) < 1e-12)
            return true;
    }
    return false;
}

// Kinds of the two pieces of a segment split inside: the first keeps its start, the
// second its end.
void splitKinds(int kind, std::int32_t &first, std::int32_t &second)
{
    switch (kind) {
    case 2:
        first = 0;
        second = 2;
        break;
    case 3:
        first = 1;
        second = 2;
        break;
    case 5:
        first = second = 5;
        break;
    default:
        first = kind;
        second = 0;
    }
}

} // namespace

void IntersectionRecord::intersectAll(std::vector<VertexPairRecord> &lonePoints)
{
    for (std::uint16_t i = 0; i < m_triangleCount; ++i) {
        StlTriangle *t = m_triangles[i];
        m_owner->recordIntersectionWith(t, lonePoints);
        t->forgetIntersectingTriangle(m_owner);
    }
    m_triangleCount = 0;
    resolveSegments();
}

bool IntersectionRecord::resolveSegments()
{
    if (m_segmentCount < 2)
        return true;
    const std::size_t n = std::max<std::size_t>(m_segmentCount, 4);
    // Every split restarts the comparisons of a segment; the bound keeps a tangle of
    // nearly coincident segments from holding the pass.
    std::size_t budget = 4 * n * n;
    for (int x = 0; x < m_segmentCount; ++x) {
        for (int y = x + 1; y < m_segmentCount;) {
            if (budget-- == 0) {
                m_failed = true;
                return false;
            }
            switch (resolvePair(x, y)) {
            case PairResult::Unchanged:
                ++y;
                break;
            case PairResult::SecondDeleted:
                break;
            case PairResult::FirstSplit:
                y = x + 1;
                break;
            case PairResult::Stop:
                return true;
            }
        }
    }
    return true;
}

IntersectionRecord::PairResult IntersectionRecord::resolvePair(int x, int y)
{
    const IntersectionSegment &a = *m_segments[x];
    const IntersectionSegment &b = *m_segments[y];
    if (a.start == b.start || a.start == b.end || a.end == b.start || a.end == b.end)
        return resolveSharedEnd(x, y);
    return resolveCrossing(x, y);
}

void IntersectionRecord::markShortenedAlongEdge(IntersectionSegment &s) const
{
    if (s.startOnBoundary && s.endOnBoundary && onOneEdgeLine(*m_owner, at(s.start), at(s.end)))
        s.kind = 5;
}

IntersectionRecord::PairResult IntersectionRecord::resolveSharedEnd(int x, int y)
{
    IntersectionSegment &X = *m_segments[x];
    IntersectionSegment &Y = *m_segments[y];
    StlVertex *P = X.start, *Q = X.end, *R = Y.start, *S = Y.end;
    // Shared vertex, the far ends of X and Y seen from it, and which of them moves.
    StlVertex *shared = nullptr, *farX = nullptr, *farY = nullptr;
    if (P == R) {
        if (Q == S) {
            deleteSegmentAt(y);
            return PairResult::SecondDeleted;
        }
        shared = P, farX = Q, farY = S;
    } else if (P == S) {
        if (Q == R) {
            deleteSegmentAt(y);
            return PairResult::SecondDeleted;
        }
        shared = P, farX = Q, farY = R;
    } else if (Q == R) {
        shared = Q, farX = P, farY = S;
    } else {
        shared = Q, farX = P, farY = R;
    }
    if (!collinear(shared, farX, farY, farX) || (at(farX) - at(shared)).dot(at(farY) - at(shared)) <= 0)
        return PairResult::Unchanged;
    const double lengthX = squaredLength(shared, farX), lengthY = squaredLength(shared, farY);
    if (std::fabs(lengthX - lengthY) < 1e-12) {
        // The same stretch twice.
        deleteSegmentAt(y);
        return PairResult::SecondDeleted;
    }
    // The longer one keeps only the part beyond the shorter one's far end, which it
    // takes with that end's boundary flag.
    const bool yLonger = lengthY > lengthX;
    IntersectionSegment &cut = yLonger ? Y : X;
    const IntersectionSegment &kept = yLonger ? X : Y;
    StlVertex *newEnd = yLonger ? farX : farY;
    const std::uint8_t flag = kept.start == newEnd ? kept.startOnBoundary : kept.endOnBoundary;
    if (cut.start == shared) {
        cut.start = newEnd;
        cut.startOnBoundary = flag;
    } else {
        cut.end = newEnd;
        cut.endOnBoundary = flag;
    }
    markShortenedAlongEdge(cut);
    return PairResult::Unchanged;
}

bool IntersectionRecord::splitSegmentAt(int i, StlVertex *b)
{
    IntersectionSegment &s = *m_segments[i];
    auto *piece = new IntersectionSegment{b, s.end, 0, s.endOnBoundary, 0};
    splitKinds(s.kind, s.kind, piece->kind);
    s.end = b;
    s.endOnBoundary = 0;
    return addEdge(piece) == 1;
}

IntersectionRecord::PairResult IntersectionRecord::resolveCrossing(int x, int y)
{
    const int axis = m_owner->normal() ? m_owner->normal()->dominantAxis() : 2;
    Point3d crossing;
    {
        const IntersectionSegment &X = *m_segments[x], &Y = *m_segments[y];
        if (!crossSegmentsProjected(at(X.start), at(X.end), at(Y.start), at(Y.end), axis, crossing))
            return PairResult::Unchanged;
    }
    StlVertex *ends[4] = {m_segments[x]->start, m_segments[x]->end, m_segments[y]->start, m_segments[y]->end};
    const std::uint8_t flags[4] = {m_segments[x]->startOnBoundary, m_segments[x]->endOnBoundary,
                                   m_segments[y]->startOnBoundary, m_segments[y]->endOnBoundary};
    // A crossing at an end is that end: a second vertex a rounding error away would
    // leave a zero-length piece.
    StlVertex *b = nullptr;
    int endIndex = -1;
    for (int k = 0; k < 4 && !b; ++k)
        if (StlVertex::isAt(at(ends[k]), crossing)) {
            b = ends[k];
            endIndex = k;
        }
    if (!b) {
        StlObject *object = m_owner->shell() ? m_owner->shell()->object() : nullptr;
        if (!object)
            return PairResult::Unchanged;
        b = object->findOrAddVertex(crossing);
        for (int k = 0; k < 4 && endIndex < 0; ++k)
            if (ends[k] == b)
                endIndex = k;
    }
    const int f = endIndex >= 0 ? flags[endIndex] : 0;
    const int k = nearestEdgeLine(*m_owner, crossing);
    // The end of segment i nearer to edge k goes to b, on the boundary.
    const auto moveNearerEnd = [&](int i) {
        IntersectionSegment &s = *m_segments[i];
        if (squaredDistanceToEdge(*m_owner, k, s.start) <= squaredDistanceToEdge(*m_owner, k, s.end)) {
            s.start = b;
            s.startOnBoundary = 1;
        } else {
            s.end = b;
            s.endOnBoundary = 1;
        }
    };
    bool restart = false;
    if (b != ends[0] && b != ends[1]) {
        if (f == 1) {
            moveNearerEnd(x);
        } else {
            if (!splitSegmentAt(x, b))
                return PairResult::Stop;
            restart = true;
        }
    }
    if (b != ends[2] && b != ends[3]) {
        if (f == 0) {
            if (!splitSegmentAt(y, b))
                return PairResult::Stop;
            restart = true;
        } else {
            moveNearerEnd(y);
        }
    }
    return restart ? PairResult::FirstSplit : PairResult::Unchanged;
}
