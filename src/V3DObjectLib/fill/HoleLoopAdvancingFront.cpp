#include "HoleLoop.h"

#include "EarClipper.h"
#include "GeometryTests2d.h"
#include "GeometryTests3d.h"
#include "HoleRingWalk.h"
#include "MeshOctree.h"
#include "StlObject.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

// The smooth fill: the front is the loop; each step takes its sharpest usable corner and
// closes it, or grows it by one or two new points towards the target edge length. New
// points are snapped onto a guide surface, a flat fill of the hole's outline.

namespace {

// cos(80 degrees): a sharper corner is closed as an ear.
constexpr double EarCosine = 0.17364817;
// cos(135 degrees): a wider corner gets two new points; a sharper one ends the front
// node search at once.
constexpr double WideCosine = -0.70710678;
constexpr double SnapRadiusFactor = 1.2;
constexpr double ObstacleFactor = 1.4;
constexpr double FarAway = 1e19;

Point3d unit(Point3d v)
{
    v.normalize();
    return v;
}

} // namespace

struct HoleLoop::FrontLists
{
    std::vector<StlTriangle *> *triangles;
    std::vector<StlShell *> *newShells;
    std::vector<StlShell *> *removedShells;
};

// The two or three triangles planned at a front node: their outline, the segment from
// the node to the first new point, and what the obstacle search measures against.
struct HoleLoop::FrontPlan
{
    Point3d m;
    Point3d tip;
    std::vector<Point3d> outline;
    Point3d normal;
    int axis = 2;
    double limit = 0;
    Point3d across;

    FrontPlan(const HoleNode &n, const Point3d &first, std::vector<Point3d> outlineCorners, double x)
        : m(n.position()), tip(first), outline(std::move(outlineCorners))
    {
        const Point3d pp = n.prev()->position(), pn = n.next()->position();
        normal = (pn - m).cross(pp - m);
        axis = normal.dominantAxis();
        const double longest = std::max({m.distance(pp), m.distance(pn), x});
        limit = ObstacleFactor * longest * longest;
        Point3d foot;
        m.closestPointOnLine(pn, pp - pn, foot);
        across = unit(foot - m);
    }

    // The distance across the ear of the point where the segment crosses edge p-q, when
    // it does.
    bool crossing(const Point3d &p, const Point3d &q, double &z) const
    {
        Point3d x;
        if (!segmentsStraddleProjected(m, tip, p, q, axis) || !crossSegmentsProjected(m, tip, p, q, axis, x))
            return false;
        z = (x - m).dot(across);
        return true;
    }

    bool covers(const Point3d &p) const
    {
        return pointProjectsIntoPolygon(p, outline.data(), outline.size(), normal);
    }
};

HoleNode *HoleLoop::nextFrontNode() const
{
    if (m_nodes.empty())
        return nullptr;
    // A cursor that no longer names a node of this loop counts as none.
    HoleNode *start = m_cursor && std::find(m_nodes.begin(), m_nodes.end(), m_cursor) != m_nodes.end()
                          ? m_cursor
                          : m_nodes.front();
    HoleNode *best = start;
    HoleNode *n = start;
    do {
        n = n->next();
        if (!n->isReflex() && (best->isReflex() || best->cosine() < n->cosine())) {
            best = n;
            if (n->cosine() > WideCosine)
                return n;
        }
    } while (n != start);
    return best;
}

HoleLoop *HoleLoop::advanceFront(const MeshOctree &guide, double x, std::vector<StlTriangle *> *triangles,
                                 std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells)
{
    const FrontLists lists{triangles, newShells, removedShells};
    // A reflex front node has the corners judged again, against the loop's own winding
    // when nothing else makes one convex; the latter starts the step once more.
    for (int round = 0; round < 2; ++round) {
        HoleNode *q = nextFrontNode();
        if (q && q->isReflex() && updateNodes() > 0)
            q = nextFrontNode();
        if (!q)
            break;
        if (!q->isReflex()) {
            if (q->cosine() > EarCosine)
                return clipEarAt(q, x, triangles, newShells, removedShells);
            if (q->cosine() > WideCosine)
                return advanceOnePoint(q, guide, x, lists);
            return advanceTwoPoints(q, guide, x, lists);
        }
        Point3d winding;
        if (!normalFromEdges(winding) || !(winding.squaredLength() > 0) || updateNodesWithNormal(winding) <= 0)
            break;
    }
    deleteNodes();
    m_cursor = nullptr;
    return nullptr;
}

bool HoleLoop::closeSmallFront(const FrontLists &lists)
{
    if (m_nodes.size() > 3)
        return false;
    if (m_nodes.size() == 3 && m_owner) {
        HoleNode *first = m_nodes.front();
        m_owner->addTriangleWithResult(first->point(), first->next()->point(), first->prev()->point(),
                                       lists.triangles, lists.newShells, lists.removedShells);
    }
    deleteNodes();
    m_cursor = nullptr;
    return true;
}

Point3d HoleLoop::snapToGuide(const MeshOctree &guide, double x, const Point3d &g) const
{
    const double radius = SnapRadiusFactor * x;
    double bestSquared = FarAway;
    Point3d foot = g;
    guide.nearestFootPoint(m_boxMin, m_boxSize, radius, g, bestSquared, foot);
    return bestSquared <= radius * radius ? foot : g;
}

HoleNode *HoleLoop::findObstacle(const HoleNode *n, const FrontPlan &plan) const
{
    double best = FarAway;
    HoleNode *obstacle = nullptr;
    const HoleNode *prevN = n->prev();
    bool previousClose = false;
    bool first = true;
    for (HoleNode *s = n->next()->next(); s != prevN; s = s->next()) {
        const Point3d ps = s->position();
        const bool close = ps.squaredDistance(plan.m) < plan.limit;
        if (close || previousClose || first) {
            double z = 0;
            if (plan.crossing(s->prev()->position(), ps, z)) {
                if (z < best) {
                    best = z;
                    obstacle = s;
                }
            } else if (close && plan.covers(ps)) {
                z = (ps - plan.m).dot(plan.across);
                if (z < best) {
                    best = z;
                    obstacle = s;
                }
            }
        }
        previousClose = close;
        first = false;
    }
    double z = 0;
    HoleNode *beforePrev = prevN->prev();
    if (plan.crossing(beforePrev->position(), prevN->position(), z) && z < best)
        obstacle = beforePrev;
    return obstacle;
}

HoleLoop *HoleLoop::splitFrontAt(HoleNode *n, HoleNode *obstacle)
{
    EarClipRules rules;
    rules.updates = EarClipRules::Updates::VertexNormals;
    rules.keepCursor = true;
    return EarClipper(*this, rules, nullptr).splitAlong(n, obstacle);
}

namespace {

enum class FrontUpdate { Done, Reloaded, GivenUp };

bool listsNode(const HoleLoop::NodeList &nodes, const HoleNode *n)
{
    return std::find(nodes.begin(), nodes.end(), n) != nodes.end();
}

// The corners next to new triangles, in order, against the vertex normals. A cut spike
// reloads the ring and every corner is judged again (Reloaded: the other corners may be
// gone); a collapse frees the ring (GivenUp).
FrontUpdate updateFrontCorners(HoleLoop &loop, std::initializer_list<HoleNode *> corners)
{
    for (HoleNode *corner : corners) {
        HoleNode *survivor = corner->update();
        if (!survivor) {
            loop.deleteChain(corner);
            return FrontUpdate::GivenUp;
        }
        if (survivor != corner) {
            loop.rebuildFrom(survivor);
            loop.updateNodes();
            return loop.isEmpty() ? FrontUpdate::GivenUp : FrontUpdate::Reloaded;
        }
    }
    return FrontUpdate::Done;
}

} // namespace

HoleLoop *HoleLoop::advanceOnePoint(HoleNode *n, const MeshOctree &guide, double x, const FrontLists &lists)
{
    if (closeSmallFront(lists))
        return nullptr;
    const Point3d m = n->position();
    const Point3d pp = n->prev()->position(), pn = n->next()->position();
    const Point3d bisector = unit(unit(pp - m) + unit(pn - m));
    const Point3d g = snapToGuide(guide, x, m + bisector * x);
    const FrontPlan plan(*n, g, {m, pn, g, pp}, x);
    if (HoleNode *obstacle = findObstacle(n, plan))
        return splitFrontAt(n, obstacle);

    StlVertex *v = m_owner ? m_owner->findOrAddVertex(g) : nullptr;
    if (!v) {
        deleteNodes();
        m_cursor = nullptr;
        return nullptr;
    }
    m_owner->addTriangleWithResult(n->point(), n->next()->point(), v, lists.triangles, lists.newShells,
                                   lists.removedShells);
    m_owner->addTriangleWithResult(n->point(), v, n->prev()->point(), lists.triangles, lists.newShells,
                                   lists.removedShells);
    n->setPoint(v);
    m_cursor = nullptr;
    HoleNode *prevN = n->prev(), *nextN = n->next();
    if (updateFrontCorners(*this, {n, prevN, nextN}) == FrontUpdate::Done)
        m_cursor = n->next()->next();
    return nullptr;
}

HoleLoop *HoleLoop::advanceTwoPoints(HoleNode *n, const MeshOctree &guide, double x, const FrontLists &lists)
{
    if (closeSmallFront(lists))
        return nullptr;
    const Point3d m = n->position();
    const Point3d pp = n->prev()->position(), pn = n->next()->position();
    const Point3d a = unit(pp - m);
    Point3d b = unit(pn - m);
    const Point3d k = unit(b.cross(a));
    const double third = std::acos(std::max(-1.0, std::min(1.0, n->cosine()))) / 3;
    b.rotateAroundAxis(k, third);
    const Point3d g1 = snapToGuide(guide, x, m + b * x);
    b.rotateAroundAxis(k, third);
    const Point3d g2 = snapToGuide(guide, x, m + b * x);
    const FrontPlan plan(*n, g1, {m, pn, g1, g2, pp}, x);
    if (HoleNode *obstacle = findObstacle(n, plan))
        return splitFrontAt(n, obstacle);

    StlVertex *v1 = m_owner ? m_owner->findOrAddVertex(g1) : nullptr;
    StlVertex *v2 = m_owner ? m_owner->findOrAddVertex(g2) : nullptr;
    if (!v1 || !v2) {
        deleteNodes();
        m_cursor = nullptr;
        return nullptr;
    }
    StlVertex *vm = n->point();
    m_owner->addTriangleWithResult(vm, n->next()->point(), v1, lists.triangles, lists.newShells, lists.removedShells);
    m_owner->addTriangleWithResult(vm, v1, v2, lists.triangles, lists.newShells, lists.removedShells);
    m_owner->addTriangleWithResult(vm, v2, n->prev()->point(), lists.triangles, lists.newShells, lists.removedShells);
    n->setPoint(v1);
    auto *w = new HoleNode(v2);
    n->prev()->linkTo(w);
    w->linkTo(n);
    m_nodes.push_back(w);
    m_cursor = nullptr;
    HoleNode *beforeW = w->prev(), *nextN = n->next();
    FrontUpdate state = updateFrontCorners(*this, {n, w});
    if (state == FrontUpdate::Done) {
        // The new node sits at the end of the list; the ring order starts again at n.
        rebuildFrom(n);
        state = listsNode(m_nodes, beforeW) && listsNode(m_nodes, nextN)
                    ? updateFrontCorners(*this, {beforeW, nextN})
                    : (updateNodes() > 0 ? FrontUpdate::Reloaded : FrontUpdate::GivenUp);
        if (state == FrontUpdate::Done)
            m_cursor = n->next()->next();
    }
    if (state != FrontUpdate::GivenUp && m_nodes.size() == 3)
        closeSmallFront(lists);
    return nullptr;
}
