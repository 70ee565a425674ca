/*
 * Tests a triangle against a cube and cuts it with a plane. The cube test tries possible
 * separating directions in turn, the cheap ones first, and reports an overlap only when none
 * separates the two. The plane cut classifies the corners by signed distance, collects at most two
 * points and puts them in a fixed order. Both rely on the stored normal, so it must match the
 * current corners.
 */
#include "StlTriangle.h"

#include "ElementGeometry.h"
#include "GeometryTests3d.h"
#include "StlVertex.h"

#include <algorithm>
#include <utility>

using namespace ElementGeometry;

namespace {

const Point3d UnitAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// The corners w (relative to the cube's centre) project onto axis outside the cube's
// own projection [-rad, rad].
bool axisSeparates(const Point3d &axis, const Point3d w[3], double halfSize)
{
    const double p0 = axis.dot(w[0]);
    const double p1 = axis.dot(w[1]);
    const double p2 = axis.dot(w[2]);
    // Half the cube's extent along axis, in the axis's own unnormalised scale: (0, 1, -1) with
    // halfSize 1 gives 2. A zero axis, from an edge parallel to a unit axis, gives 0 throughout
    // and separates nothing.
    const double rad = halfSize * (std::fabs(axis.x) + std::fabs(axis.y) + std::fabs(axis.z));
    return !(std::min({p0, p1, p2}) <= rad && std::max({p0, p1, p2}) >= -rad);
}

// The cube of half size h around the origin lies wholly on one side of the plane
// through v with normal n: its corners nearest and farthest along n are both beyond it.
bool planeMissesCube(const Point3d &n, const Point3d &v, double h)
{
    // With n = (0, 0, 1), v.z = 3 and h = 1 the sums are -4 and -2: even the farthest corner is
    // short of the plane, so it misses. A zero normal gives 0 twice and rejects nothing.
    double towardsNearest = 0;
    double towardsFarthest = 0;
    for (int q = 0; q < 3; ++q) {
        const double nq = axisValue(n, q);
        const double vq = axisValue(v, q);
        towardsNearest += nq * (nq > 0 ? -h - vq : h - vq);
        towardsFarthest += nq * (nq > 0 ? h - vq : -h - vq);
    }
    return towardsNearest > 0 || !(towardsFarthest >= 0);
}

} // namespace

bool StlTriangle::overlapsBox(const Point3d &corner, double size) const
{
    const double slack = 0.0001 * size;
    const double edge = size + 2 * slack;
    const double h = edge / 2;
    const Point3d low = corner.minusScalar(slack);
    const Point3d centre = low.plusScalar(h);

    for (int k = 0; k < 3; ++k) {
        double range[2];
        rangeAlong(k, range);
        const double start = axisValue(low, k);
        if (!(range[0] <= start + edge && range[1] >= start))
            return false;
    }

    Point3d w[3];
    loadCorners(*this, w);
    // Both helpers expect the cube centred on the origin.
    for (Point3d &p : w)
        p -= centre;
    if (planeMissesCube(normalOf(*this), w[0], h))
        return false;

    for (int i = 0; i < 3; ++i) {
        const Point3d e = w[(i + 1) % 3] - w[i];
        for (const Point3d &unit : UnitAxes)
            if (axisSeparates(e.cross(unit), w, h))
                return false;
    }
    return true;
}

int StlTriangle::planeSection(const Point3d &point, const Point3d &normal, Point3d out[2]) const
{
    Point3d c[3];
    loadCorners(*this, c);
    double d[3];
    bool on[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = (c[i] - point).dot(normal);
        // The tolerance is a true distance only for a unit normal.
        on[i] = std::fabs(d[i]) < 1e-6;
        // Snapping to 0 keeps the edges at this corner from adding it again as a crossing.
        // Distances 0, 2, -3 give corner 0 and one point on edge 1.
        if (on[i])
            d[i] = 0;
    }
    if (on[0] && on[1] && on[2])
        return 0;

    int count = 0;
    for (int i = 0; i < 3 && count < 2; ++i) {
        if (on[i])
            out[count++] = c[i];
        const int j = (i + 1) % 3;
        Point3d crossing;
        if (count < 2 && d[i] * d[j] * 1000000 < -1e-6 && intersectSegmentPlane(c[i], c[j], point, normal, crossing))
            out[count++] = crossing;
    }
    if (count < 2)
        return count;
    if (out[0].isSame(out[1]))
        return 1;
    orientSection(normal, out);
    return 2;
}

void StlTriangle::orientSection(const Point3d &planeNormal, Point3d out[2]) const
{
    // With a zero normal the dot product is 0 and the order stays.
    const Point3d along = normalOf(*this).cross(planeNormal);
    if ((out[1] - out[0]).dot(along) < 0)
        std::swap(out[0], out[1]);
}
