#pragma once

#include "Point3d.h"

#include <cmath>
#include <limits>

// A facet is twelve floats: the normal, then corners 1, 2 and 3 (x, y, z each).

// All nine corner coordinates are finite. The mesh intake skips a facet that is not,
// since one such corner would make the box, area and volume meaningless.
inline bool hasFiniteCorners(const float *facet)
{
    for (int i = 3; i < 12; ++i)
        if (!std::isfinite(facet[i]))
            return false;
    return true;
}

// The box of the corners of the facets read, as a reader gathers it. It starts empty;
// facets with a non-finite corner do not count.
struct FacetBox
{
    Point3d min{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                std::numeric_limits<double>::max()};
    Point3d max{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
                std::numeric_limits<double>::lowest()};

    bool isEmpty() const { return min.x > max.x; }

    void include(const float *facet)
    {
        if (!hasFiniteCorners(facet))
            return;
        for (const float *corner = facet + 3; corner < facet + 12; corner += 3) {
            min = {std::fmin(min.x, corner[0]), std::fmin(min.y, corner[1]), std::fmin(min.z, corner[2])};
            max = {std::fmax(max.x, corner[0]), std::fmax(max.y, corner[1]), std::fmax(max.z, corner[2])};
        }
    }
};
