#pragma once

#include "MeshShapes.h"

// The sphere of another program's export: radius 20 mm, 500 circles of 1000 corners and
// no pole corners, each pole a flat 1000-gon cut into a zig-zag strip
// (MeshShapes::zigZagPoleSphere), 999,996 triangles; the strips' end triangles are slivers
// of doubled area far under 1e-7 mm². Its moved copy lies 20 mm along x, so that the two
// cross as the union stage wants.
namespace ZigZagSphere {

constexpr double Radius = 20;
constexpr int Rings = 500;
constexpr int Segments = 1000;
constexpr double CopyDistance = 20;

inline MeshShape sphere()
{
    return MeshShapes::zigZagPoleSphere(Radius, Rings, Segments);
}

inline MeshShape withMovedCopy()
{
    MeshShape shape = sphere();
    MeshShapes::append(shape, MeshShapes::moved(sphere(), {CopyDistance, 0, 0}));
    return shape;
}

} // namespace ZigZagSphere
