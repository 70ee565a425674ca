// The section of a mesh with the cut plane, as outermost contours. The triangles' section
// segments are merged into a graph of shared points (a 256-bucket hash on rounded
// coordinates, SectionPointIndex), segments of different shells that cross are split at
// the crossing (a box tree narrows the candidates), the graph is walked into contours
// taking the sharpest turn at each crossing, and every contour inside another one is
// dropped. Points and segments are made in arenas of the cutter: a section has as many of
// them as it has segments, and clear frees them all at once.
//
// The box tree and the crossing test work in the plane frame, where the normal is +z:
// buildSegmentTree and resolveCrossings turn every point into it and back again.

#include "PlanarCutter.h"

#include "Contour3D.h"
#include "StlObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>

namespace {

constexpr double TreeMargin = 1e-6;
constexpr double TurnTolerance = 1e-6;
// The slack of Contour3D::containsContour's box test, used to find its candidates.
constexpr double NestedBoxSlack = 0.001;

Point3d unitDirection(const PlanarCutSegment &s)
{
    Point3d d = s.end->position() - s.start->position();
    d.normalize();
    return d;
}

bool leavesBy(const PlanarCutSegment &s, const PlanarCutPoint &point, int direction)
{
    return !s.retired && (direction == 0 ? s.start : s.end) == &point;
}

// Segments in the order contours start from: by the start's coordinate along axis, ties
// by position in the vector.
std::vector<PlanarCutSegment *> segmentsByStart(const std::vector<PlanarCutSegment *> &segments, int axis)
{
    std::vector<PlanarCutSegment *> order(segments);
    std::stable_sort(order.begin(), order.end(), [axis](const PlanarCutSegment *a, const PlanarCutSegment *b) {
        return coordinate(a->start->position(), axis) < coordinate(b->start->position(), axis);
    });
    return order;
}

// The points of the contour being traced: those walked ahead from the first segment's
// start, and those walked back before it, nearest first. Kept for the whole trace, so
// that each contour is copied out once at its own size.
struct TracedChain {
    std::vector<Point3d> ahead;
    std::vector<Point3d> behind;

    void start(PlanarCutPoint &from, PlanarCutPoint &to)
    {
        ahead.clear();
        behind.clear();
        visit(from, ahead);
        visit(to, ahead);
    }
    static void visit(PlanarCutPoint &p, std::vector<Point3d> &side)
    {
        p.visited = 1;
        side.push_back(p.position());
    }
    const Point3d &front() const { return behind.empty() ? ahead.front() : behind.back(); }
    bool closes() const { return front().isSame(ahead.back()); }
    // The contour in walking order, its bounds set.
    std::unique_ptr<Contour3D> contour()
    {
        std::reverse(behind.begin(), behind.end());
        behind.insert(behind.end(), ahead.begin(), ahead.end());
        return std::make_unique<Contour3D>(behind.data(), behind.size());
    }
};

} // namespace

std::size_t PlanarCutter::collectSectionContours()
{
    if (!source || !source->resetOctreeForCut(*this) || m_segments.empty())
        return 0;
    buildSegmentTree();
    resolveCrossings(m_segments);
    // Nothing after the crossings asks the tree, and the contours about to be made are the
    // section's largest part: the tree goes first.
    delete m_tree;
    m_tree = nullptr;
    traceContours(m_points, m_contours);
    const std::size_t traced = m_contours.size();
    removeNestedContours(m_contours);
    return traced;
}

void PlanarCutter::addSectionSegment(const Point3d &start, const Point3d &end)
{
    PlanarCutSegment *segment = m_segmentRecords.make();
    segment->start = resolvePoint(start);
    segment->start->segments.push_back(segment);
    segment->end = resolvePoint(end);
    segment->end->segments.push_back(segment);
    if (segment->start == segment->end)
        segment->retired = 1;
    m_segments.push_back(segment);
}

PlanarCutPoint *PlanarCutter::resolvePoint(const Point3d &p)
{
    const std::uint32_t found =
        m_pointIndex.find(p, [&](std::uint32_t number) { return m_points[number]->position() == p; });
    if (found != SectionPointIndex::None)
        return m_points[found];
    PlanarCutPoint *point = m_pointRecords.make(p);
    m_pointIndex.add(p, static_cast<std::uint32_t>(m_points.size()));
    m_points.push_back(point);
    Point3d inPlane;
    m_rotation.rotate(inPlane, p);
    m_minX = std::min(m_minX, inPlane.x);
    m_minY = std::min(m_minY, inPlane.y);
    m_maxX = std::max(m_maxX, inPlane.x);
    m_maxY = std::max(m_maxY, inPlane.y);
    return point;
}

int PlanarCutter::pointBucket(const Point3d &p) { return SectionPointIndex::bucketOf(p); }

void PlanarCutter::rotatePointsIntoPlane()
{
    for (PlanarCutPoint *p : m_points) {
        Point3d q;
        m_rotation.rotate(q, p->position());
        p->setPosition(q);
    }
}

void PlanarCutter::rotatePointsBack()
{
    Quaterniond back;
    m_rotation.inverse(back);
    for (PlanarCutPoint *p : m_points) {
        Point3d q;
        back.rotate(q, p->position());
        p->setPosition(q);
    }
}

void PlanarCutter::buildSegmentTree()
{
    rotatePointsIntoPlane();
    if (!m_tree)
        m_tree = new SegmentTree;
    m_treeCornerX = m_minX - TreeMargin;
    m_treeCornerY = m_minY - TreeMargin;
    m_boundsWidth = m_maxX - m_minX + 2 * TreeMargin;
    m_boundsDepth = m_maxY - m_minY + 2 * TreeMargin;
    m_treeSide = std::max(m_boundsWidth, m_boundsDepth);
    m_splitThreshold = SplitThreshold;
    for (PlanarCutSegment *s : m_segments)
        insertIntoTree(s);
    rotatePointsBack();
}

void PlanarCutter::insertIntoTree(PlanarCutSegment *segment)
{
    std::int32_t depth = 0;
    m_tree->insert(m_splitThreshold, m_treeCornerX, m_treeCornerY, m_treeSide, segment, depth);
}

PlanarCutSegment *PlanarCutter::newSegment(PlanarCutPoint *start, PlanarCutPoint *end)
{
    PlanarCutSegment *segment = m_segmentRecords.make();
    segment->start = start;
    segment->end = end;
    start->segments.push_back(segment);
    end->segments.push_back(segment);
    m_segments.push_back(segment);
    insertIntoTree(segment);
    return segment;
}

void PlanarCutter::splitSegment(PlanarCutSegment *segment, PlanarCutPoint *at)
{
    newSegment(segment->start, at);
    newSegment(at, segment->end);
    segment->retired = 1;
}

PlanarCutPoint *PlanarCutter::newCrossingPoint(const Point3d &p)
{
    // Crossing points stay out of the hash and the bounds: no later segment merges with
    // them, and the tree's root cell already spans them.
    PlanarCutPoint *point = m_pointRecords.make(p);
    m_points.push_back(point);
    return point;
}

bool PlanarCutter::resolveCrossings(std::vector<PlanarCutSegment *> &segments)
{
    if (segments.size() < 2)
        return false;
    if (!m_tree)
        buildSegmentTree();
    rotatePointsIntoPlane();
    // The vector grows as pieces are appended; the pieces are processed in their turn.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        PlanarCutSegment *segment = segments[i];
        if (segment->retired)
            continue;
        const Point3d a = segment->start->position();
        const Point3d b = segment->end->position();
        PlanarCutSegment **candidates = nullptr;
        std::uint32_t count = 0;
        m_tree->query(m_treeCornerX, m_treeCornerY, m_treeSide, a, b, candidates, count);
        for (std::uint32_t k = 0; k < count; ++k) {
            PlanarCutSegment *other = candidates[k];
            if (other == segment || other->retired)
                continue;
            Point3d crossing;
            const int code = intersectSegmentsProjected(a, b, other->start->position(), other->end->position(), 2,
                                                        crossing);
            if (code == NoCrossing)
                continue;
            PlanarCutPoint *at = code == CrossingInside ? newCrossingPoint(crossing)
                                 : code == CrossingAtP  ? segment->start
                                 : code == CrossingAtQ  ? segment->end
                                 : code == CrossingAtR  ? other->start
                                                        : other->end;
            const bool splitsSegment = code != CrossingAtP && code != CrossingAtQ;
            if (splitsSegment)
                splitSegment(segment, at);
            if (code != CrossingAtR && code != CrossingAtS)
                splitSegment(other, at);
            // A split segment is compared no more: comparing it again would split it a
            // second time between its old ends and leave overlapping pieces.
            if (splitsSegment)
                break;
        }
        if (count)
            memFree(candidates);
    }
    rotatePointsBack();
    return true;
}

int PlanarCutter::turnSign(const Point3d &u, const Point3d &v) const
{
    Point3d w = u.cross(v);
    w.normalize();
    const double d = w.dot(m_planeNormal);
    if (d > TurnTolerance)
        return -1;
    if (d < -TurnTolerance)
        return 1;
    return 0;
}

int PlanarCutter::nextSegment(const PlanarCutPoint &point, int direction, PlanarCutSegment *&out) const
{
    const PlanarCutSegmentList &list = point.segments;
    const std::size_t k = list.size();
    out = nullptr;
    if (k == 0)
        return 0;
    if (k <= 2) {
        for (PlanarCutSegment *s : list)
            if (!s->retired) {
                out = s;
                break;
            }
        return 0;
    }
    for (PlanarCutSegment *s : list)
        if (leavesBy(*s, point, direction)) {
            out = s;
            break;
        }
    if (!out)
        return 0;
    const int replaceOn = direction == 0 ? -1 : 1;
    for (std::size_t j = 0; j + 1 < k; ++j) {
        if (!leavesBy(*list[j], point, direction))
            continue;
        for (std::size_t m = j + 1; m < k; ++m)
            if (leavesBy(*list[m], point, direction)
                && turnSign(unitDirection(*out), unitDirection(*list[m])) == replaceOn)
                out = list[m];
    }
    return 0;
}

bool PlanarCutter::traceContours(std::vector<PlanarCutPoint *> &, std::deque<Contour3D *> &contours)
{
    const std::vector<PlanarCutSegment *> order = segmentsByStart(m_segments, m_planeNormal.minorAxis());
    // Segments only ever retire, so the first live one in start order never moves back.
    auto next = order.begin();
    TracedChain chain;
    for (;;) {
        next = std::find_if(next, order.end(), [](const PlanarCutSegment *s) { return !s->retired; });
        if (next == order.end())
            return true;
        PlanarCutSegment *first = *next;
        chain.start(*first->start, *first->end);
        first->retired = 1;
        PlanarCutPoint *end = first->end;
        PlanarCutPoint *start = first->start;
        PlanarCutSegment *step = nullptr;
        for (nextSegment(*end, 0, step); step; nextSegment(*end, 0, step)) {
            step->retired = 1;
            end = step->end;
            chain.visit(*end, chain.ahead);
            if (chain.closes())
                break;
        }
        if (!chain.closes())
            for (nextSegment(*start, 1, step); step; nextSegment(*start, 1, step)) {
                step->retired = 1;
                start = step->start;
                chain.visit(*start, chain.behind);
                if (chain.closes())
                    break;
            }
        std::unique_ptr<Contour3D> contour = chain.contour();
        contour->setNormal(m_planeNormal);
        contour->computeOrientation();
        contours.push_back(contour.release());
    }
}

bool PlanarCutter::removeNestedContours(std::deque<Contour3D *> &contours)
{
    const std::size_t n = contours.size();
    if (n < 2)
        return false;
    // Only a contour whose box holds another's can hold it: sorted by the box's low x,
    // the candidates of contour i are those starting within its x range.
    std::vector<std::size_t> byMinX(n);
    std::iota(byMinX.begin(), byMinX.end(), std::size_t(0));
    std::stable_sort(byMinX.begin(), byMinX.end(),
                     [&](std::size_t a, std::size_t b) { return contours[a]->min().x < contours[b]->min().x; });
    std::vector<bool> nested(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (nested[i])
            continue;
        const Contour3D &outer = *contours[i];
        auto from = std::lower_bound(byMinX.begin(), byMinX.end(), outer.min().x - NestedBoxSlack,
                                     [&](std::size_t c, double x) { return contours[c]->min().x < x; });
        const Contour3D::PlaneOutline outline = outer.planeOutline();
        for (auto it = from; it != byMinX.end() && contours[*it]->min().x <= outer.max().x + NestedBoxSlack; ++it) {
            const std::size_t j = *it;
            // Listed once however many contours hold it, so it is deleted once.
            if (j != i && !nested[j] && outer.containsContour(outline, *contours[j]))
                nested[j] = true;
        }
    }
    std::deque<Contour3D *> kept;
    for (std::size_t i = 0; i < n; ++i) {
        if (nested[i])
            delete contours[i];
        else
            kept.push_back(contours[i]);
    }
    contours.swap(kept);
    return true;
}
