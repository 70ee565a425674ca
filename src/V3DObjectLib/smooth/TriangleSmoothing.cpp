#include "TriangleSmoothing.h"

#include "SmoothingNeighbourhood.h"
#include "SmoothingProgress.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

// Filtered-normal smoothing in the manner of Taubin's normal filtering (2001) and of the
// mean and median filters of Yagou, Ohtake and Belyaev (2002): the normals are smoothed
// first, and the vertices are then made to follow them, one triangle at a time.

namespace {

constexpr double NeighbourAreaFloor = 1e-6;
// Neighbour lists grow beyond this only at unusually crowded corners.
constexpr std::size_t TypicalNeighbourhood = 64;

// The lists a pass reuses from triangle to triangle.
struct Scratch
{
    std::vector<StlTriangle *> neighbours;
    std::vector<std::pair<double, StlTriangle *>> keyed;
};

std::optional<Point3d> meanNeighbourNormal(const StlTriangle &, Scratch &scratch)
{
    Point3d sum;
    double weights = 0;
    for (StlTriangle *n : scratch.neighbours) {
        // computeNormal reports twice the area it normalised away.
        const double area = 0.5 * n->computeNormal();
        if (!(area >= NeighbourAreaFloor) || *n->normal() == Point3d())
            continue;
        sum += *n->normal() * area;
        weights += area;
    }
    if (!(weights > 0))
        return std::nullopt;
    return sum / weights;
}

// The normal of the neighbour at index count / 2 when they are ordered by key. A key
// that is not a number (a corner without a finite position) sorts last, as the order
// must stay strict.
template <typename Key>
std::optional<Point3d> medianNeighbourNormal(Scratch &scratch, Key key)
{
    if (scratch.neighbours.empty())
        return std::nullopt;
    scratch.keyed.clear();
    for (StlTriangle *n : scratch.neighbours) {
        n->computeNormal();
        const double k = key(*n);
        scratch.keyed.emplace_back(std::isnan(k) ? std::numeric_limits<double>::infinity() : k, n);
    }
    const auto middle = scratch.keyed.begin() + static_cast<std::ptrdiff_t>(scratch.keyed.size() / 2);
    std::nth_element(scratch.keyed.begin(), middle, scratch.keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    return *middle->second->normal();
}

std::optional<Point3d> medianByAngle(const StlTriangle &t, Scratch &scratch)
{
    const Point3d own = *t.normal();
    return medianNeighbourNormal(scratch, [&](const StlTriangle &n) { return n.normal()->angleTo(own); });
}

// Angle over distance, without the 0 / 0 that would leave the order undefined.
double angleOverDistance(double angle, double distance)
{
    if (distance > 0)
        return angle / distance;
    return angle > 0 ? std::numeric_limits<double>::infinity() : 0;
}

std::optional<Point3d> medianByAngleOverDistance(const StlTriangle &t, Scratch &scratch)
{
    const Point3d own = *t.normal();
    Point3d centre;
    t.centroid(centre);
    return medianNeighbourNormal(scratch, [&](const StlTriangle &n) {
        Point3d other;
        n.centroid(other);
        return angleOverDistance(n.normal()->angleTo(own), (other - centre).length());
    });
}

// Each corner in turn onto the plane through the centroid with normal n. The triangle's
// own area, while it lasts, spares the search for an area at the corner.
void moveOntoPlane(StlTriangle &t, const Point3d &n)
{
    Point3d centre;
    t.centroid(centre);
    for (int corner = 0; corner < 3; ++corner) {
        StlVertex &v = *t.vertex(corner);
        if (!(t.area() > 0) && !hasLiveTriangleWithArea(v))
            continue;
        const Point3d p = v.position();
        moveVertexTo(v, p + n * (centre - p).dot(n));
    }
}

using FilteredNormal = std::optional<Point3d> (*)(const StlTriangle &, Scratch &);

void smoothEachTriangle(StlObject &object, bool markedOnly, bool recomputeOwnNormal, FilteredNormal filter)
{
    const std::uint32_t count = object.triangleCount();
    SmoothingProgress progress(count);
    Scratch scratch;
    scratch.neighbours.reserve(TypicalNeighbourhood);
    scratch.keyed.reserve(TypicalNeighbourhood);
    for (std::uint32_t i = 0; i < count; ++i) {
        StlTriangle *t = object.triangleAt(i);
        if (!t || t->isDeleted() || (markedOnly && !t->isMarked()))
            continue;
        if (recomputeOwnNormal)
            t->computeNormal();
        if (!object.isValidTriangle(t))
            continue;
        collectLiveNeighbourTriangles(*t, scratch.neighbours);
        std::optional<Point3d> n = filter(*t, scratch);
        if (n && n->normalize() > 0) {
            moveOntoPlane(*t, *n);
            t->computeNormal();
        }
        progress.itemDone(i);
    }
}

} // namespace

void smoothTrianglesMeanNormal(StlObject &object, bool markedOnly)
{
    smoothEachTriangle(object, markedOnly, false, meanNeighbourNormal);
}

void smoothTrianglesMedianNormal(StlObject &object, bool markedOnly)
{
    smoothEachTriangle(object, markedOnly, true, medianByAngle);
}

void smoothTrianglesWeightedMedian(StlObject &object, bool markedOnly)
{
    smoothEachTriangle(object, markedOnly, false, medianByAngleOverDistance);
}
