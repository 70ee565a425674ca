#pragma once

#include "MeshShapes.h"
#include "Point2D.h"
#include "StlObject.h"

#include <cmath>
#include <vector>

// The models of the support benchmarks, a million triangles each, lifted off the platform
// so that supports stand under them, with the octree their height queries run on:
// - the lifted sphere: radius 50, its lowest point 10 mm above the platform;
// - the mushroom: a cap of radius 50 and 10 thick whose underside lies 60 mm up, on a
//   stem of radius 20 standing on the platform, as one closed surface;
// - the overhang field: many small overhangs of two kinds under one slab (overhangField).
// Both are built once and kept: a build takes seconds.
namespace SupportModels {

// The surface swept by turning the profile (radius, height) about the z axis in
// `segments` steps. The profile runs from a point on the axis at the bottom to one on the
// axis at the top; every point between becomes a circle, and consecutive circles are
// joined by bands of 2 x segments triangles wound outward, the two axis points by fans.
inline MeshShape revolvedProfile(const std::vector<Point2D> &profile, int segments)
{
    MeshShape shape;
    const int circles = int(profile.size()) - 2;
    shape.positions.push_back({0, 0, profile.front().y});
    for (int c = 1; c <= circles; ++c)
        for (int i = 0; i < segments; ++i) {
            const double a = 2 * 3.141592653589793 * i / segments;
            shape.positions.push_back({profile[c].x * std::cos(a), profile[c].x * std::sin(a), profile[c].y});
        }
    shape.positions.push_back({0, 0, profile.back().y});
    const auto at = [segments](int circle, int i) { return 1 + (circle - 1) * segments + i % segments; };
    const int top = int(shape.positions.size()) - 1;
    for (int i = 0; i < segments; ++i)
        shape.faces.push_back({0, at(1, i + 1), at(1, i)});
    for (int c = 1; c < circles; ++c)
        for (int i = 0; i < segments; ++i) {
            shape.faces.push_back({at(c, i), at(c, i + 1), at(c + 1, i + 1)});
            shape.faces.push_back({at(c, i), at(c + 1, i + 1), at(c + 1, i)});
        }
    for (int i = 0; i < segments; ++i)
        shape.faces.push_back({at(circles, i), at(circles, i + 1), top});
    return shape;
}

// The profile from `from` to `to` in `steps` equal steps, without its first point.
inline void appendSteps(std::vector<Point2D> &profile, const Point2D &from, const Point2D &to, int steps)
{
    for (int k = 1; k <= steps; ++k)
        profile.push_back(from + (to - from) * (double(k) / steps));
}

// The mushroom's surface: the stem's foot, its side, the cap's underside, rim and top, in
// 1000 segments and 500 circles: 1,000,000 triangles.
inline MeshShape mushroomShape()
{
    std::vector<Point2D> profile{{0, 0}};
    appendSteps(profile, {0, 0}, {20, 0}, 20);
    appendSteps(profile, {20, 0}, {20, 60}, 150);
    appendSteps(profile, {20, 60}, {50, 60}, 150);
    appendSteps(profile, {50, 60}, {50, 70}, 31);
    appendSteps(profile, {50, 70}, {0, 70}, 150);
    return revolvedProfile(profile, 1000);
}

// A mesh object of the shape, read in as a file would be, with its octree.
inline StlObject *objectOf(const MeshShape &shape)
{
    std::vector<StlFacetRecord> facets = MeshShapes::facetsOf(shape);
    std::vector<float *> records;
    records.reserve(facets.size());
    for (StlFacetRecord &facet : facets)
        records.push_back(facet.data());
    auto *object = new StlObject;
    object->loadTriangles(records, true);
    object->rebuildOctree();
    return object;
}

inline const StlObject &liftedSphere()
{
    static const StlObject *object = objectOf(MeshShapes::sphere({0, 0, 60}, 50, 501, 1000));
    return *object;
}

inline const StlObject &mushroom()
{
    static const StlObject *object = objectOf(mushroomShape());
    return *object;
}

// The height of the lifted sphere's underside at (x, y), within 40 of its axis.
inline double liftedSphereUnderside(double x, double y)
{
    return 60 - std::sqrt(50 * 50 - x * x - y * y);
}

// The overhang field: a slab of 100 x 60 x 4 mm and, 0.5 mm below it as shells of their
// own, a 20 x 10 grid of spheres of radius 1.2 (5 mm apart in x, 6 in y) and 8 ribs of
// 1 x 40 x 3 mm along y in the gaps between the sphere columns at x = 10, 20 … 80; the
// lowest point 5 mm up. Each sphere has 26 rings of 100 segments: 1,000,108 triangles.
inline MeshShape overhangFieldShape()
{
    constexpr double slabBottom = 8.5;
    constexpr double gap = 0.5;
    constexpr double radius = 1.2;
    MeshShape shape = MeshShapes::box({0, 0, slabBottom}, {100, 60, slabBottom + 4});
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 10; ++j)
            MeshShapes::append(shape, MeshShapes::sphere({2.5 + 5 * i, 3.0 + 6 * j, slabBottom - gap - radius}, radius,
                                                         26, 100));
    for (int k = 1; k <= 8; ++k)
        MeshShapes::append(shape, MeshShapes::box({10.0 * k - 0.5, 10, slabBottom - gap - 3},
                                                  {10.0 * k + 0.5, 50, slabBottom - gap}));
    return shape;
}

} // namespace SupportModels
