#pragma once

#include "Point3d.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <limits>

// The box of the triangles visited; it starts inverted so that the first corner sets
// both corners of the box. Its minima and maxima keep the first of equal values and pass
// over values that are not numbers, so boxes of consecutive blocks joined in order give
// the box of one pass to the bit. A corner not set (a triangle still being made) widens
// nothing.
struct GrowingBox
{
    Point3d min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                std::numeric_limits<double>::infinity()};
    Point3d max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity()};

    void extend(const StlTriangle &t)
    {
        for (int i = 0; i < 3; ++i)
            if (const StlVertex *v = t.vertex(i)) {
                min = Point3d(std::min(min.x, v->x), std::min(min.y, v->y), std::min(min.z, v->z));
                max = Point3d(std::max(max.x, v->x), std::max(max.y, v->y), std::max(max.z, v->z));
            }
    }
    void join(const GrowingBox &other)
    {
        min = Point3d(std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z));
        max = Point3d(std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z));
    }
};
