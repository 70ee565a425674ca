#pragma once

#include "SphereMesh.h"
#include "StlTriangle.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// The bottom cap of a bench sphere as one support surface: the triangles whose normal
// faces further down than the selection angle, stamped with the surface id of index 0.
// Supports stand on the platform at z = 0, so the sphere is the million-triangle bench
// sphere lifted to stand 10 mm above it, with its edges and octree.
constexpr std::uint32_t CapSurfaceId = 1;
// The cap of the display and height benchmarks: about 250,000 of the million triangles.
constexpr double WideCapAngle = 60;
// The cap the selection benchmarks grow from: about 7,600 triangles.
constexpr double NarrowCapAngle = 10;

constexpr double CapLift = 10;

inline SphereMesh &liftedSphere()
{
    static SphereMesh *mesh = [] {
        auto *m = new SphereMesh(501, 1000, Point3d(0, 0, Radius + CapLift));
        m->buildEdges(false);
        m->buildOctree();
        return m;
    }();
    return *mesh;
}

inline double capFacingLimit(double angleDegrees)
{
    return -std::cos(angleDegrees * 3.141592653 / 180);
}

// The cap's triangles in array order; with stamp, they carry the cap's surface id and
// every other triangle none.
inline std::vector<StlTriangle *> bottomCap(StlObject &sphere, double angleDegrees, bool stamp)
{
    std::vector<StlTriangle *> cap;
    const double limit = capFacingLimit(angleDegrees);
    for (std::uint32_t i = 0; i < sphere.triangleCount(); ++i) {
        StlTriangle *t = sphere.triangleAt(i);
        const bool inCap = t->normal() && t->normal()->z < limit;
        if (inCap)
            cap.push_back(t);
        if (stamp)
            t->setSurfaceNumber(inCap ? CapSurfaceId : 0);
    }
    return cap;
}

// Points spread evenly over the cap's footprint, on the platform.
inline std::vector<Point3d> pointsUnderCap(double angleDegrees, int count)
{
    std::mt19937 random(17);
    const double reach = Radius * std::sin(angleDegrees * 3.141592653 / 180) * 0.99;
    std::uniform_real_distribution<double> coordinate(-reach, reach);
    std::vector<Point3d> points;
    while (int(points.size()) < count) {
        const Point3d p(coordinate(random), coordinate(random), 0);
        if (p.x * p.x + p.y * p.y < reach * reach)
            points.push_back(p);
    }
    return points;
}
