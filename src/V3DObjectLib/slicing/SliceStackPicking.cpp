#include "SliceStack.h"

#include "GeometryTests3d.h"
#include "ParallelLoop.h"
#include "PickPrism.h"
#include "Point2D.h"
#include "SliceLayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

// The 3D view hits a sliced object with the mouse ray or a pick rectangle. Both find
// the height range where the ray or the prism passes through the stack's box, turn it
// into a range of layer numbers at layer 1's spacing, and test those layers.

namespace {

// Within this angle of straight down or up the view sees the layers from above, and
// the corners' own hit points on each layer are tested too.
constexpr double NearVerticalAngle = 0.3141592653;
constexpr double HalfTurn = 3.141592653;
// A near-vertical pick steps through the layers at least this far apart.
constexpr double NearVerticalStep = 0.1;

// The layer number of a height above the base at the given spacing, clamped to
// [0, last] before it becomes an integer; spacing is positive and finite.
std::size_t layerNumberAt(double height, double spacing, std::size_t last)
{
    const double q = std::trunc(height / spacing);
    if (!(q > 0))
        return 0;
    return q >= double(last) ? last : static_cast<std::size_t>(q);
}

// The spacing the picks count layers by, layer 1's thickness; 0 when it is not a
// positive finite number (some sample tables give 0), so that nothing is hit.
double pickSpacing(const SliceStack &stack)
{
    const SliceLayer *second = stack.layer(1);
    const double t = second ? double(second->thickness) : 0.0;
    return t > 0 && std::isfinite(t) ? t : 0.0;
}

// Whether the line through the point along the direction meets the layer's plane inside
// its solid part.
bool lineHitsLayerInside(const SliceLayer &layer, const Point3d &point, const Point3d &direction)
{
    Point3d hit;
    if (!intersectLinePlane(point, direction, {0, 0, double(layer.z)}, {0, 0, 1}, hit))
        return false;
    return layer.contains(float(hit.x), float(hit.y));
}

} // namespace

bool SliceStack::rayHitsLayer(const Point3d &origin, const Point3d &direction) const
{
    if (layers.size() < 2)
        return false;
    const double spacing = pickSpacing(*this);
    if (spacing == 0)
        return false;
    Point3d ends[2];
    if (lineBoxIntersections(origin, direction, min, max, ends) != 2)
        return false;
    const double zlo = std::min(ends[0].z, ends[1].z), zhi = std::max(ends[0].z, ends[1].z);
    const std::size_t last = layers.size() - 1;
    const std::size_t lo = layerNumberAt(zlo - min.z, spacing, last);
    const std::size_t hi = layerNumberAt(zhi - min.z, spacing, last);
    if (lo == hi) {
        const SliceLayer *only = layers[lo];
        return only && only->intersectsSegment(ends[0], Point2D{ends[1].x, ends[1].y});
    }
    const std::size_t mid = (lo + hi) / 2;
    auto hits = [&](std::size_t i) { return layers[i] && lineHitsLayerInside(*layers[i], origin, direction); };
    for (std::size_t i = mid; i <= hi; ++i)
        if (hits(i))
            return true;
    for (std::size_t i = mid; i-- > lo;)
        if (hits(i))
            return true;
    return false;
}

bool SliceStack::pickRay(const std::vector<Point3d *> &corners, const Point3d &direction, double tolerance) const
{
    if (layers.size() < 2 || corners.size() != 4)
        return false;
    const double spacing = pickSpacing(*this);
    if (spacing == 0)
        return false;
    std::vector<Point3d> cut;
    if (prismBoxIntersection(min, max, corners, direction, cut) == 0)
        return false;
    const auto [lowest, highest] = std::minmax_element(cut.begin(), cut.end(),
                                                       [](const Point3d &a, const Point3d &b) { return a.z < b.z; });
    const std::size_t last = layers.size() - 1;
    const std::size_t first = layerNumberAt(lowest->z - min.z, spacing, last);
    const std::size_t top = layerNumberAt(highest->z - min.z, spacing, last);

    const double angle = direction.angleTo({0, 0, 1});
    const bool nearVertical = std::fabs(angle) < NearVerticalAngle || std::fabs(std::fabs(angle) - HalfTurn) < NearVerticalAngle;
    const double step = nearVertical ? std::max(tolerance, NearVerticalStep) : tolerance;
    // Clamped at one past the range: a longer stride tests the first layer alone, as any does.
    const std::size_t stride = std::max<std::size_t>(1, layerNumberAt(step, spacing, top - first + 1));
    const Point3d quad[4] = {*corners[0], *corners[1], *corners[2], *corners[3]};

    std::atomic<bool> hit{false};
    const std::size_t tests = (top - first) / stride + 1;
    const std::size_t pointsPerLayer = layers[first] ? std::size_t(std::max(1, layers[first]->pointCount())) : 1;
    Parallel::forEach(
        tests,
        [&](std::size_t k) {
            const SliceLayer *l = layers[first + k * stride];
            if (!l || hit.load(std::memory_order_relaxed))
                return;
            bool found = false;
            if (nearVertical)
                for (const Point3d &corner : quad)
                    found = found || lineHitsLayerInside(*l, corner, direction);
            if (found || l->crossesQuad(quad, direction))
                hit.store(true, std::memory_order_relaxed);
        },
        pointsPerLayer, 1, [&] { return hit.load(std::memory_order_relaxed); });
    return hit.load();
}
