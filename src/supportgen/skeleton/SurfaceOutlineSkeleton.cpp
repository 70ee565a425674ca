// The skeleton: the chordal axis of the triangulated support area. Polylines join the
// midpoints of the sides two triangles share, meet at the centroids of junctions
// (three shared sides) and end at the branch points of terminals (one shared side).
// Each polyline is walked two ways from its first triangle; junctions met on the way
// are stacked and their remaining branches walked as polylines of their own. Short
// stubs next to a junction are pruned first, and every end is pulled in by the XY
// Offset so that the skeleton stays inside the support area like the outline itself.

#include "SurfaceOutline.h"

#include "GeometryTests2d.h"
#include "SurfaceOutlineStores.h"

#include <cmath>
#include <deque>

namespace SupportGen {

namespace {

// Points closer than this (squared) to the last one added are not added again.
constexpr double SamePoint = 1e-6;
constexpr int Terminal = 1;
constexpr int Sleeve = 2;
constexpr int Junction = 3;

class SkeletonWalk
{
public:
    SkeletonWalk(std::vector<std::unique_ptr<Triangle2D>> &triangles, double trim,
                 std::vector<std::unique_ptr<SurfaceOutline::Polyline>> &out)
        : m_triangles(triangles), m_trim(trim), m_out(out)
    {
    }

    void run()
    {
        for (std::size_t scan = 0; scan < m_triangles.size(); ++scan) {
            Triangle2D *t = m_triangles[scan].get();
            if (t->isVisited() || t->neighbourCount() == 0)
                continue;
            walkFrom(t);
            while (!m_junctions.empty()) {
                Triangle2D *j = m_junctions.back();
                m_junctions.pop_back();
                walkBranchOf(j);
            }
        }
    }

private:
    void startPolyline()
    {
        m_points.clear();
        m_hasLast = false;
        m_atFront = false;
        m_pendingSide = nullptr;
        m_pendingTriangle = nullptr;
    }

    void add(const Point2D &p)
    {
        if (m_hasLast && squaredDistance2D(m_last, p) < SamePoint)
            return;
        if (m_atFront)
            m_points.push_front(p);
        else
            m_points.push_back(p);
        m_last = p;
        m_hasLast = true;
    }

    TriEdge2D *crossNextOpen(Triangle2D *t)
    {
        TriEdge2D *side = t->nextOpenSide();
        if (side)
            side->setCrossed(true);
        return side;
    }

    void walkFrom(Triangle2D *t)
    {
        startPolyline();
        const int kind = t->neighbourCount();
        if (kind == Terminal) {
            add(t->branchPoint());
            m_side = t->onlySharedSide();
            if (m_side)
                m_side->setCrossed(true);
        } else if (kind == Sleeve) {
            m_side = crossNextOpen(t);
            m_pendingSide = crossNextOpen(t);
            m_pendingTriangle = t;
        } else {
            add(t->centroid());
            m_side = crossNextOpen(t);
            m_pendingSide = crossNextOpen(t);
            m_pendingTriangle = t;
            m_junctions.push_back(t);
        }
        t->setVisited(true);
        m_triangle = t;
        walkWay();
        if (m_pendingSide) {
            m_side = m_pendingSide;
            m_triangle = m_pendingTriangle;
            m_pendingSide = nullptr;
            if (!m_points.empty()) {
                m_last = m_points.front();
                m_hasLast = true;
            }
            m_atFront = true;
            walkWay();
        }
        finish();
    }

    void walkBranchOf(Triangle2D *junction)
    {
        TriEdge2D *side = junction->nextOpenSide();
        if (!side)
            return;
        startPolyline();
        add(junction->centroid());
        side->setCrossed(true);
        m_side = side;
        m_triangle = junction;
        walkWay();
        finish();
    }

    // Step 3 of the walk: from triangle to triangle across the current side until the
    // way ends.
    void walkWay()
    {
        while (m_side) {
            add(m_side->midpoint());
            Triangle2D *d = m_side->otherTriangle(m_triangle);
            if (!d)
                return;
            const int kind = d->neighbourCount();
            if (kind == Junction) {
                add(d->centroid());
                if (d->isVisited())
                    return;
                m_junctions.push_back(d);
                d->setVisited(true);
                m_triangle = d;
                m_side = crossNextOpen(d);
                continue;
            }
            if (d->isVisited()) {
                if (kind == Sleeve)
                    if (TriEdge2D *other = d->otherSharedSide(m_side))
                        add(other->midpoint());
                return;
            }
            d->setVisited(true);
            if (kind == Sleeve) {
                m_triangle = d;
                m_side = crossNextOpen(d);
                continue;
            }
            if (kind == Terminal)
                add(d->branchPoint());
            return;
        }
    }

    // Pulls both ends in by the trim (or drops an end point too close to its
    // neighbour) and keeps the polyline when more than one point remains.
    void finish()
    {
        const std::size_t n = m_points.size();
        if (n > 1) {
            if (!pullIn(m_points[0], m_points[1]) && n > 2)
                m_points.pop_front();
            const std::size_t m = m_points.size();
            if (m > 1 && !pullIn(m_points[m - 1], m_points[m - 2]) && n > 2)
                m_points.pop_back();
        }
        if (m_points.size() > 1)
            m_out.push_back(std::make_unique<SurfaceOutline::Polyline>(m_points.begin(), m_points.end()));
    }

    bool pullIn(Point2D &end, const Point2D &toward) const
    {
        const double length = std::sqrt(squaredDistance2D(end, toward));
        if (!(length > m_trim))
            return false;
        const double f = m_trim / length;
        end = {end.x + (toward.x - end.x) * f, end.y + (toward.y - end.y) * f};
        return true;
    }

    std::vector<std::unique_ptr<Triangle2D>> &m_triangles;
    double m_trim;
    std::vector<std::unique_ptr<SurfaceOutline::Polyline>> &m_out;

    std::deque<Point2D> m_points;
    std::vector<Triangle2D *> m_junctions;
    Point2D m_last;
    bool m_hasLast = false;
    bool m_atFront = false;
    TriEdge2D *m_side = nullptr;
    Triangle2D *m_triangle = nullptr;
    TriEdge2D *m_pendingSide = nullptr;
    Triangle2D *m_pendingTriangle = nullptr;
};

} // namespace

void SurfaceOutline::pruneSpurs()
{
    if (!m_stores)
        return;
    const double reach = m_averageWidth * m_averageWidth;
    for (const auto &owned : m_stores->triangles) {
        Triangle2D *junction = owned.get();
        if (junction->neighbourCount() != Junction)
            continue;
        const Point2D centre = junction->centroid();
        for (int i = 0; i < 3; ++i) {
            TriEdge2D *side = junction->side(i);
            Triangle2D *across = side ? side->otherTriangle(junction) : nullptr;
            if (!across || across->neighbourCount() != Terminal)
                continue;
            if (!(squaredDistance2D(across->branchPoint(), centre) < reach))
                continue;
            across->setVisited(true);
            side->removeTriangle(across);
            junction->setNeighbourCount(junction->neighbourCount() - 1);
        }
    }
}

void SurfaceOutline::buildSkeleton()
{
    if (!m_stores || m_stores->triangles.empty())
        return;
    pruneSpurs();
    SkeletonWalk(m_stores->triangles, m_xy.value, m_stores->skeleton).run();
}

bool SurfaceOutline::hasSkeleton() const
{
    return m_stores && !m_stores->skeleton.empty();
}

void SurfaceOutline::skeletonPolylines(std::vector<const Polyline *> &out) const
{
    out.clear();
    if (!m_stores)
        return;
    for (const auto &line : m_stores->skeleton)
        out.push_back(line.get());
}

void SurfaceOutline::clearSkeleton()
{
    if (m_stores)
        m_stores->skeleton.clear();
}

} // namespace SupportGen
