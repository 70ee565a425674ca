#pragma once

#include "Point3d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The first corner of the first of count facets with finite corners, facet i being
// twelve floats at records + i · stride; false when there is none.
inline bool firstFiniteCorner(const unsigned char *records, std::size_t stride, std::uint32_t count, Point3d &corner)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        float facet[12];
        std::memcpy(facet, records + i * stride, sizeof facet);
        if (hasFiniteCorners(facet)) {
            corner = Point3d(facet[3], facet[4], facet[5]);
            return true;
        }
    }
    return false;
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

    void include(const FacetBox &other)
    {
        min = {std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z)};
        max = {std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z)};
    }

    // A point that is not finite does not count.
    void include(const Point3d &p)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return;
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }

    void include(const float *facet)
    {
        if (!hasFiniteCorners(facet))
            return;
        // Finite values: plain comparisons do what fmin and fmax do, and inline.
        for (const float *corner = facet + 3; corner < facet + 12; corner += 3) {
            min = {std::min<double>(min.x, corner[0]), std::min<double>(min.y, corner[1]),
                   std::min<double>(min.z, corner[2])};
            max = {std::max<double>(max.x, corner[0]), std::max<double>(max.y, corner[1]),
                   std::max<double>(max.z, corner[2])};
        }
    }
};
