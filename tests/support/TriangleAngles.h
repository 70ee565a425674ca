#pragma once

#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>

// The triangle's widest corner angle in degrees: near 180 for a sliver whose corners lie
// nearly on one line.
inline double widestAngleDegrees(const StlTriangle &t)
{
    double widest = 0;
    for (int k = 0; k < 3; ++k) {
        const Point3d p = t.vertex(k)->position();
        Point3d u = t.vertex((k + 1) % 3)->position() - p, v = t.vertex((k + 2) % 3)->position() - p;
        u.normalize();
        v.normalize();
        widest = std::max(widest, std::acos(std::max(-1.0, std::min(1.0, u.dot(v)))) * 180 / 3.141592653589793);
    }
    return widest;
}
