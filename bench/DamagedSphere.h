#pragma once

#include "HoledSphere.h"

#include <cmath>
#include <vector>

// The input of the repair stage: the 1,000,000-triangle UV sphere of the import benchmarks
// with the defects a repair meets in practice.
// - A seam along the meridian at +x (y = 0) from circle 100 to circle 400: the triangles
//   of slice 0 have their own copies of the corners between, moved 0.002 mm along +y.
// - 1,000 triangles reversed: the first of cells (61 + 19k, 10 + 20m), k < 20, m < 50.
// - 100 small holes: cells (120 + 25k, 50 + 100m), k, m < 10, both triangles out.
// - 100 loose triangles with sides of 1 mm on a circle of radius 70 around the sphere.
// 999,900 triangles; the repair and a flat fill of the holes should give back the sphere.
namespace DamagedSphere {

constexpr int Slices = 1000, Stacks = 501;
constexpr int SeamFirstCircle = 100, SeamLastCircle = 400;
constexpr double SeamGap = 0.002;

inline bool isHole(const SphereCell &c)
{
    return c.band >= 120 && (c.band - 120) % 25 == 0 && (c.band - 120) / 25 < 10 && c.slice % 100 == 50;
}

inline bool isReversed(const SphereCell &c)
{
    return !c.second && c.band >= 61 && (c.band - 61) % 19 == 0 && (c.band - 61) / 19 < 20 && c.slice % 20 == 10;
}

// Corner k of the facet lies on the seam's meridian strictly between its end circles.
inline bool onSeam(const StlFacetRecord &f, int k)
{
    const float *p = &f[std::size_t(3 + 3 * k)];
    const double top = 50 * std::cos(3.141592653589793 * SeamFirstCircle / Stacks);
    const double bottom = 50 * std::cos(3.141592653589793 * SeamLastCircle / Stacks);
    // Circle z values are 0.3 mm or more apart: half a step keeps the end circles out.
    return p[1] == 0.0f && p[0] > 0 && p[2] < top - 0.1 && p[2] > bottom + 0.1;
}

inline std::vector<StlFacetRecord> facets()
{
    const std::vector<StlFacetRecord> sphere = MeshShapes::uvSphereFacets(Slices, Stacks);
    const std::vector<SphereCell> cells = uvSphereCells(Slices, Stacks);
    std::vector<StlFacetRecord> out;
    out.reserve(sphere.size());
    for (std::size_t n = 0; n < sphere.size(); ++n) {
        const SphereCell &c = cells[n];
        if (isHole(c))
            continue;
        StlFacetRecord f = sphere[n];
        if (c.slice == 0)
            for (int k = 0; k < 3; ++k)
                if (onSeam(f, k))
                    f[std::size_t(4 + 3 * k)] = float(SeamGap);
        if (isReversed(c))
            for (int axis = 0; axis < 3; ++axis)
                std::swap(f[std::size_t(6 + axis)], f[std::size_t(9 + axis)]);
        out.push_back(f);
    }
    for (int k = 0; k < 100; ++k) {
        const double a = 2 * 3.141592653589793 * k / 100;
        const float x = float(70 * std::cos(a)), y = float(70 * std::sin(a));
        out.push_back({0, 0, 0, x, y, 0, x + 1, y, 0, x, y + 1, 0});
    }
    return out;
}

} // namespace DamagedSphere
