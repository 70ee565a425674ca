#pragma once

#include "ElementGeometry.h"
#include "MeshOctree.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>

// What a triangle's descent through the octree reads once, shared by the serial inserts
// (MeshOctree.cpp) and the insert on the cores (MeshOctreeCoreInsert.cpp), so that both
// put every triangle into exactly the same leaves.

namespace OctreeDescent {

inline bool hasFiniteCorners(const StlTriangle &t)
{
    for (int i = 0; i < 3; ++i)
        if (!t.vertex(i) || !isFinite(t.vertex(i)->position()))
            return false;
    return true;
}

// A descent towards cells below the cell size ends only for positive finite sizes;
// a NaN or infinite value would never get there.
inline bool isUsableCube(double cell, const Point3d &corner, double side)
{
    return std::isfinite(cell) && cell > 0 && std::isfinite(side) && side > 0 && isFinite(corner);
}

// The box stage of StlTriangle::overlapsBox, on ranges read once: false exactly where
// that test stops before its plane and edge axes, so a descent passes over such a
// child without reading the corners again.
inline bool rangesMeetGrownCube(const double low[3], const double high[3], const Point3d &corner, double size)
{
    const double slack = 0.0001 * size;
    const double edge = size + 2 * slack;
    const Point3d grownCorner = corner.minusScalar(slack);
    for (int k = 0; k < 3; ++k) {
        const double start = ElementGeometry::axisValue(grownCorner, k);
        if (!(low[k] <= start + edge && high[k] >= start))
            return false;
    }
    return true;
}

} // namespace OctreeDescent

// A long triangle lands in many leaves; its ranges are read once for the whole descent,
// and a child its box misses is passed over before the full test.
struct MeshOctree::TriangleRanges
{
    TriangleRanges() = default;
    explicit TriangleRanges(const StlTriangle &t)
    {
        for (int k = 0; k < 3; ++k) {
            double range[2];
            t.rangeAlong(k, range);
            low[k] = range[0];
            high[k] = range[1];
        }
    }
    // The answer of StlTriangle::overlapsBox for the cube.
    bool overlap(const StlTriangle &t, const Point3d &corner, double size) const
    {
        if (liesWithin(corner, size))
            return true;
        return OctreeDescent::rangesMeetGrownCube(low, high, corner, size) && t.overlapsBox(corner, size);
    }
    // Inside the cube itself, the triangle lies 0.0001 x size inside the grown cube that
    // overlapsBox tests, far beyond its rounding: that test would pass.
    bool liesWithin(const Point3d &corner, double size) const
    {
        for (int k = 0; k < 3; ++k) {
            const double start = ElementGeometry::axisValue(corner, k);
            if (!(low[k] >= start && high[k] <= start + size))
                return false;
        }
        return true;
    }
    double low[3] = {};
    double high[3] = {};
};

struct MeshOctree::RangedTriangle
{
    StlTriangle *triangle = nullptr;
    TriangleRanges ranges;
};
