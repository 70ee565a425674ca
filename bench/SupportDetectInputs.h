#pragma once

#include "MeshShapes.h"

#include <cstdint>
#include <random>

// The inputs of the support-surface detection measures: the bench sphere, a plate
// facing down whose corners are shaken so that its facing scatters about the selection
// angle (many small surfaces), and the plate on a post of the coverage measure.
namespace SupportDetectInputs {

// The sphere of the mesh benchmarks, 1,000,000 triangles of radius 50 about (75, 75, 55):
// its lower cap within 30 degrees of straight down is one surface.
inline MeshShape benchSphere()
{
    return MeshShapes::sphere({75, 75, 55}, 50, 501, 1000);
}

// The n x n grid of 0.1 mm squares facing down at z = 10 (2 n² triangles, 999,698 for
// n = 707), every corner moved up or down by up to `noise` mm from a fixed seed.
inline MeshShape noisyPlate(int n = 707, double noise = 0.025)
{
    MeshShape shape = MeshShapes::reversed(MeshShapes::grid(n));
    std::mt19937 random(20261216);
    for (Point3d &p : shape.positions) {
        const double shake = (double(random()) / double(std::mt19937::max()) * 2 - 1) * noise;
        p = {p.x * 0.1, p.y * 0.1, 10 + shake};
    }
    return shape;
}

// A 30 x 30 x 4 mm plate whose underside is 10 mm up, on a 4 x 4 mm post standing on
// the platform under its centre: two closed boxes.
inline MeshShape plateOnPost()
{
    MeshShape shape = MeshShapes::box({0, 0, 10}, {30, 30, 14});
    MeshShapes::append(shape, MeshShapes::box({13, 13, 0}, {17, 17, 10}));
    return shape;
}

} // namespace SupportDetectInputs
