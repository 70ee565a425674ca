#include "BasicCutter.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// The polygon work behind the clearance of a toothed cut. The clearance polygons are the
// profile offset by the clearance toward the side it turns to (inside, for a profile
// running counter-clockwise seen looking along the direction): every corner moves to its
// miter point, at δ / cos(half turn) from it, so that both edges beside it move by δ. An
// offset past a short edge folds over into a loop of the other turn; the offset is split
// at its self-crossings and such loops are dropped. Sharp concave corners, whose miter
// runs back further than an edge beside them is long, are first eased along that edge.

namespace {

// A corner whose sine is below this is a straight run or a spike.
constexpr double StraightCorner = 0.001;
// A polygon whose doubled area is below this takes the caller's orientation.
constexpr double FlatPolygon = 0.001;
// Edge boxes are grown by this share of the largest coordinate, for rounding.
constexpr double RoundingSlack = 1e-9;
// A quarter turn, in radians.
constexpr double QuarterTurn = 1.5707963267948966;
// Moves of one corner by the pre-pass before it gives up easing: each move shortens an
// edge, but a corner may hand its excess back and forth between its two edges.
constexpr int MaxEasingMovesPerPoint = 64;

double coordinate(const Point3d &p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The turn of a corner from unit edge g into unit edge u: the sine |u × g|, taken before
// the cross product is normalised, negative when the cross product points against d.
struct CornerTurn
{
    Point3d c;
    double sine = 0;
    double alongDirection = 0; // d · c

    CornerTurn(const Point3d &g, const Point3d &u, const Point3d &d)
        : c(u.cross(g)), sine(c.length()), alongDirection(d.dot(c))
    {
        if (alongDirection < 0)
            sine = -sine;
    }
};

struct EdgeBox
{
    Point3d min, max;

    bool meets(const EdgeBox &o) const
    {
        return min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z && o.min.z <= max.z;
    }
};

// The pairs (i, j), i < j, of edges (edge k from point k to the next) whose boxes meet, in
// increasing order. Only they can cross, the polygons of a cut being planar, so the first
// crossing in edge order is found among them; a sweep along x finds them without testing
// every pair of a long profile. The boxes are grown by a rounding's worth.
std::vector<std::pair<std::size_t, std::size_t>> meetingEdgePairs(const std::vector<Point3d> &polygon)
{
    const std::size_t n = polygon.size();
    double scale = 1;
    for (const Point3d &p : polygon)
        scale = std::max({scale, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    const double slack = RoundingSlack * scale;
    std::vector<EdgeBox> boxes(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Point3d &a = polygon[k], &b = polygon[(k + 1) % n];
        boxes[k].min = Point3d(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)).plusScalar(-slack);
        boxes[k].max = Point3d(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)).plusScalar(slack);
    }
    std::vector<std::size_t> order(n);
    for (std::size_t k = 0; k < n; ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return boxes[a].min.x < boxes[b].min.x; });
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::vector<std::size_t> active;
    for (std::size_t k : order) {
        const EdgeBox &box = boxes[k];
        active.erase(std::remove_if(active.begin(), active.end(), [&](std::size_t a) { return boxes[a].max.x < box.min.x; }),
                     active.end());
        for (std::size_t a : active)
            if (boxes[a].meets(box))
                pairs.emplace_back(std::min(a, k), std::max(a, k));
        active.push_back(k);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace

bool BasicCutter::segmentsIntersect(const Point3d &a0, const Point3d &a1, const Point3d &b0, const Point3d &b1,
                                    Point3d &out)
{
    const Point3d e = a1 - a0, f = b1 - b0, w = b0 - a0;
    const Point3d n = e.cross(f);
    const double nn = n.dot(n);
    if (nn == 0)
        return false;
    const double t = w.cross(f).dot(n) / nn;
    if (!(t > 0 && t < 1))
        return false;
    out = a0 + e * t;
    const double s = (out - b0).dot(f) / f.dot(f);
    return s > 0 && s < 1;
}

double BasicCutter::doubledArea(const Polygon &polygon) const
{
    if (polygon.empty())
        return 0;
    float lowest = static_cast<float>(coordinate(polygon.front(), m_h));
    for (const Point3d &p : polygon)
        lowest = std::min(lowest, static_cast<float>(coordinate(p, m_h)));
    const double c = lowest;
    double sum = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point3d &p = polygon[i], &q = polygon[(i + 1) % polygon.size()];
        sum += std::fabs(coordinate(q, m_h) + coordinate(p, m_h) - 2 * c) * (coordinate(q, m_l) - coordinate(p, m_l));
    }
    return sum;
}

bool BasicCutter::isCounterClockwise(const Polygon &polygon, bool fallback) const
{
    const double area = doubledArea(polygon);
    return std::fabs(area) < FlatPolygon ? fallback : area > 0;
}

std::optional<BasicCutter::Polygon> BasicCutter::splitAtSelfIntersection(Polygon &polygon)
{
    const std::size_t n = polygon.size();
    if (n <= 3)
        return std::nullopt;
    Point3d crossing;
    for (const auto &[i, j] : meetingEdgePairs(polygon)) {
        // Neighbours share a point; the closing edge meets edge 0 at point 0.
        if (j < i + 2 || (i == 0 && j == n - 1))
            continue;
        if (!segmentsIntersect(polygon[i], polygon[i + 1], polygon[j], polygon[(j + 1) % n], crossing))
            continue;
        const auto first = polygon.begin() + static_cast<std::ptrdiff_t>(i + 1);
        const auto last = polygon.begin() + static_cast<std::ptrdiff_t>(j + 1);
        Polygon loop(first, last);
        loop.push_back(crossing);
        *first = crossing;
        polygon.erase(first + 1, last);
        return loop;
    }
    return std::nullopt;
}

std::size_t BasicCutter::offsetPolygon(Polygon points, double distance, std::vector<Polygon> &out) const
{
    const std::size_t n = points.size();
    if (n <= 2)
        return n;
    Point3d unitDirection = m_direction;
    unitDirection.makeUnit();
    Polygon offset;
    offset.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Point3d &q = points[(i + 1) % n];
        Point3d g = q - points[i], u = points[(i + 2) % n] - q;
        g.makeUnit();
        u.makeUnit();
        const CornerTurn turn(g, u, m_direction);
        if (turn.sine == 0) {
            // The limit of the miter as the turn vanishes: sideways toward the side the
            // polygon turns to, which is a quarter turn back about the direction.
            offset.push_back(q + g.rodriguesRotate(unitDirection, -QuarterTurn) * distance);
            continue;
        }
        offset.push_back(q + (u - g) * (distance / turn.sine));
    }
    std::reverse(offset.begin(), offset.end());
    out.push_back(std::move(offset));
    for (std::size_t i = 0; i < out.size(); ++i)
        while (std::optional<Polygon> loop = splitAtSelfIntersection(out[i]))
            out.push_back(std::move(*loop));
    const bool profileTurn = isCounterClockwise(m_profile, true);
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](const Polygon &p) { return isCounterClockwise(p, false) == profileTurn; }),
              out.end());
    return out.size();
}

void BasicCutter::buildClearancePolygons()
{
    if (!m_clearancePolygons.empty())
        return;
    const double delta = m_clearance;
    Polygon work = m_profile;
    std::size_t movesLeft = MaxEasingMovesPerPoint * work.size();
    for (std::size_t k = 0; k < work.size();) {
        const std::size_t m = work.size();
        const Point3d &p = work[k], &r = work[(k + 2) % m];
        Point3d &q = work[(k + 1) % m];
        const double incoming = (q - p).length(), outgoing = (r - q).length();
        Point3d g = q - p, u = r - q;
        g.makeUnit();
        u.makeUnit();
        const CornerTurn turn(g, u, m_direction);
        if (std::fabs(turn.sine) < StraightCorner) {
            work.erase(work.begin() + static_cast<std::ptrdiff_t>((k + 1) % m));
            continue;
        }
        const double miter = ((u - g) * (delta / turn.sine)).squaredLength();
        const double setBack = std::sqrt(std::max(0.0, miter - delta * delta));
        if (turn.alongDirection > 0 && movesLeft > 0) {
            if (setBack > incoming && setBack > outgoing) {
                work.erase(work.begin() + static_cast<std::ptrdiff_t>((k + 1) % m));
                continue;
            }
            if (setBack > incoming && incoming < outgoing) {
                q += u * incoming;
                --movesLeft;
                continue;
            }
            if (setBack > outgoing && incoming > outgoing) {
                q -= g * outgoing;
                --movesLeft;
                continue;
            }
        }
        ++k;
    }
    offsetPolygon(std::move(work), delta, m_clearancePolygons);
}
