#pragma once

#include "MeshShapes.h"

#include <cmath>
#include <vector>

// The input of the union stage: two closed spheres of 500,000 triangles each (251 bands of
// 1000 slices, MeshShapes::sphere) of radius 50 mm whose centres lie 50 mm apart along x;
// the second is turned by 10 degrees about x, then y, then z about its centre, so that
// its bands do not line up with the first one's. The CGAL union peer reads the two apart,
// velmora-meshbench both in one file.
namespace TwoSpheres {

constexpr double Radius = 50;
constexpr double CentreDistance = 50;
constexpr int Rings = 251;
constexpr int Segments = 1000;
constexpr double TurnDegrees = 10;

inline MeshShape first()
{
    return MeshShapes::sphere({}, Radius, Rings, Segments);
}

inline MeshShape second()
{
    MeshShape shape = MeshShapes::sphere({}, Radius, Rings, Segments);
    const double turn = TurnDegrees * std::acos(-1.0) / 180;
    for (Point3d &p : shape.positions) {
        p.rodriguesRotate({1, 0, 0}, turn);
        p.rodriguesRotate({0, 1, 0}, turn);
        p.rodriguesRotate({0, 0, 1}, turn);
        p = p + Point3d(CentreDistance, 0, 0);
    }
    return shape;
}

inline MeshShape both()
{
    MeshShape shape = first();
    MeshShapes::append(shape, second());
    return shape;
}

} // namespace TwoSpheres
