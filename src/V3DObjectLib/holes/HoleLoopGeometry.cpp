#include "HoleLoop.h"

#include "GeometryTests2d.h"
#include "HoleRingWalk.h"
#include "StlShell.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Measures of a loop and the geometric questions the fills and cuts ask of it. The plane
// tests work in the projection that drops the normal's dominant axis, where the loop
// shows its largest area.

namespace {

// Fan triangles smaller than this (twice their area) neither count nor turn the normal.
constexpr double FanSkip = 0.0001;
// Below this the fan's first triangle gives no reference direction yet.
constexpr double NoReference = 1e-6;
// Fan triangles this far from parallel with the reference make the loop non-planar.
constexpr double PlanarCosine = 0.99999;
// A hole may cover less than two thirds of the shells around it.
constexpr double ShellAreaShare = 1.5;
constexpr double BoxPad = 1e-6;
// Point-in-loop tolerances: edge ranges, and where the point counts as on the boundary.
constexpr double RangeSlack = 9e-7;
constexpr double OnBoundary = 1e-6;

Point3d normalOrZero(const std::optional<Point3d> &n) { return n ? *n : Point3d(); }

// Point3d::normalize for a vector whose length was just taken, without taking the root
// again: the fan measures every triangle's length and direction.
void normalizeKnownLength(Point3d &d, double length)
{
    const double squared = d.squaredLength();
    if (squared < 1e-15)
        d = Point3d();
    else if (std::fabs(squared - 1) >= 1e-12)
        d /= length;
}

int signOf(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// One edge P → Q against the ray from (vi, vj) towards +i: 1 crossing, 0 none, -1 the
// point lies on the edge.
int rayCrossing(double pi, double pj, double qi, double qj, double vi, double vj)
{
    if (std::min(pj, qj) - RangeSlack > vj || std::max(pj, qj) + RangeSlack < vj)
        return 0;
    if (std::fabs(pj - qj) < OnBoundary)
        return std::min(pi, qi) - OnBoundary < vi && vi < std::max(pi, qi) + OnBoundary ? -1 : 0;
    if (std::fabs(vj - pj) < OnBoundary) {
        if (std::fabs(vi - pi) < OnBoundary)
            return -1;
        return pi > vi && qj > vj + OnBoundary ? 1 : 0;
    }
    if (std::fabs(vj - qj) < OnBoundary) {
        if (std::fabs(vi - qi) < OnBoundary)
            return -1;
        return qi > vi && pj > vj + OnBoundary ? 1 : 0;
    }
    const double x = pi + (vj - pj) / (qj - pj) * (qi - pi);
    if (std::fabs(x - vi) < OnBoundary)
        return -1;
    return x > vi ? 1 : 0;
}

} // namespace

void HoleLoop::computeCenterAndNormal()
{
    if (m_nodes.size() <= 2) {
        m_valid = false;
        return;
    }
    double shellArea = 0;
    for (const StlShell *s : m_shells)
        if (s)
            shellArea += s->area();

    HoleNode *first = m_nodes.front();
    const Point3d p0 = first->position();
    HoleNode *second = first->next();
    HoleNode *third = second->next();
    const Point3d p1 = second->position(), p2 = third->position();
    Point3d centre = p0 + p1 + p2;
    Point3d u = p1 - p0;
    Point3d w = p2 - p0;
    Point3d reference = u.cross(w);
    // The fan's cross products sum to twice the loop's vector area, which, unlike the
    // sum of their lengths, is the same from whichever node the fan starts.
    Point3d vectorArea = reference;
    double referenceLength = reference.length();
    normalizeKnownLength(reference, referenceLength);
    Point3d normal = reference;
    bool planar = true;
    std::size_t count = 3;

    // The fan from node 0: triangle (P0, Pk-1, Pk) for every further node.
    u = w;
    for (HoleNode *k = third->next(); k && k != first; k = k->next(), ++count) {
        const Point3d pk = k->position();
        centre += pk;
        w = pk - p0;
        Point3d d = u.cross(w);
        vectorArea += d;
        const double g = d.length();
        if (g > FanSkip) {
            normalizeKnownLength(d, g);
            if (referenceLength < NoReference) {
                referenceLength = g;
                reference = d;
            }
            const double along = reference.dot(d);
            normal += d;
            if (std::fabs(along) < PlanarCosine)
                planar = false;
        }
        u = w;
    }

    m_center = centre / double(count);
    const double normalLength = normal.normalize();
    // Signed: negative for a loop that runs clockwise about its own normal.
    m_area = (vectorArea.dot(normal) < 0 ? -0.5 : 0.5) * vectorArea.length();
    m_normal = normal;
    m_planar = planar;
    m_valid = normalLength >= 1e-6 && std::fabs(ShellAreaShare * m_area) < std::fabs(shellArea);
}

bool HoleLoop::normalFromEdges(Point3d &out) const
{
    if (m_nodes.empty())
        return false;
    Point3d sum;
    forEachRingNode(firstNode(), [&sum](HoleNode *k) {
        const Point3d p = k->position();
        Point3d turn = (p - k->prev()->position()).cross(k->next()->position() - p);
        turn.normalize();
        sum += turn;
    });
    sum.normalize();
    out = sum;
    return true;
}

double HoleLoop::normalExtent()
{
    if (m_nodes.empty() || !m_normal)
        return 0;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const HoleNode *k : m_nodes) {
        const double along = m_normal->dot(k->position());
        low = std::min(low, along);
        high = std::max(high, along);
    }
    m_normalExtent = high - low;
    return m_normalExtent;
}

bool HoleLoop::containsPoint(double x, double y, double z) const
{
    if (m_nodes.empty())
        return false;
    const int a = normalOrZero(m_normal).dominantAxis();
    const int i = (a + 1) % 3, j = (a + 2) % 3;
    const Point3d v(x, y, z);
    const double vi = coordinate(v, i), vj = coordinate(v, j);
    int crossings = 0;
    bool onBoundary = false;
    forEachRingNode(firstNode(), [&](HoleNode *n) {
        if (onBoundary)
            return;
        const Point3d p = n->position(), q = n->next()->position();
        const int c = rayCrossing(coordinate(p, i), coordinate(p, j), coordinate(q, i), coordinate(q, j), vi, vj);
        if (c < 0)
            onBoundary = true;
        else
            crossings += c;
    });
    return onBoundary || crossings % 2 == 1;
}

double HoleLoop::meanEdgeLength() const
{
    if (m_nodes.empty())
        return 0;
    double perimeter = 0;
    std::size_t count = 0;
    forEachRingNode(firstNode(), [&](HoleNode *n) {
        perimeter += n->position().distance(n->next()->position());
        ++count;
    });
    return perimeter / double(count);
}

bool HoleLoop::bounds(Point3d &min, Point3d &max)
{
    if (m_nodes.empty())
        return false;
    min = max = m_nodes.front()->position();
    for (std::size_t k = 1; k < m_nodes.size(); ++k)
        m_nodes[k]->position().extendBox(min, max);
    min.subtractScalar(BoxPad);
    max.addScalar(BoxPad);
    const Point3d side = max - min;
    setBox(min, max, std::max({side.x, side.y, side.z}));
    return true;
}

HoleNode *HoleLoop::extremeNode(int axis, double &value) const
{
    HoleNode *best = nullptr;
    double bestValue = 0;
    for (HoleNode *n : m_nodes) {
        const double c = coordinate(n->position(), axis);
        if (!best || c > bestValue) {
            best = n;
            bestValue = c;
        }
    }
    if (best)
        value = bestValue;
    return best;
}

HoleNode *HoleLoop::nearestEdgeEnd(const Point3d &p) const
{
    HoleNode *bestStart = nullptr;
    double best = std::numeric_limits<double>::infinity();
    forEachRingNode(firstNode(), [&](HoleNode *s) {
        const double d = p.squaredDistanceToSegment(s->position(), s->next()->position());
        if (d < best) {
            best = d;
            bestStart = s;
        }
    });
    if (!bestStart)
        return nullptr;
    HoleNode *end = bestStart->next();
    return p.squaredDistance(end->position()) > p.squaredDistance(bestStart->position()) ? bestStart : end;
}

bool HoleLoop::intersectsSegment(const Point3d &a, const Point3d &b, const Point3d &c, const Point3d &d) const
{
    if (m_nodes.empty())
        return false;
    const Point3d n = normalOrZero(m_normal);
    const Point3d q = m_nodes.front()->position();
    Point3d a2, b2, c2, d2;
    a.projectOntoPlane(q, n, a2);
    b.projectOntoPlane(q, n, b2);
    c.projectOntoPlane(q, n, c2);
    d.projectOntoPlane(q, n, d2);
    return segmentsStraddleProjected(a2, b2, c2, d2, n.dominantAxis());
}

bool HoleLoop::turnsPositively(const HoleNode *from, const HoleNode *to) const
{
    if (!from || !to)
        return false;
    const Point3d n = normalOrZero(m_normal);
    const Point3d pFrom = from->position(), pTo = to->position();
    const double t0 = (from->next()->position() - pFrom).cross(to->prev()->position() - pTo).dot(n);
    int sum = t0 > 0 ? 1 : -1;
    for (const HoleNode *k = from->next(); k && k != to && k != from; k = k->next()) {
        const Point3d p = k->position();
        Point3d turn = (k->next()->position() - p).cross(k->prev()->position() - p);
        turn.normalize();
        sum += signOf(turn.dot(n));
    }
    if (sum == 0)
        dumpToFile(0);
    return sum > 0;
}

double HoleLoop::maxRadius() const
{
    if (!m_center)
        return 0;
    double best = 0;
    for (const HoleNode *n : m_nodes)
        best = std::max(best, n->position().distance(*m_center));
    return best;
}
