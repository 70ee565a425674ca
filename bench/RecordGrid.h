#pragma once

#include "Point3d.h"

#include <cmath>
#include <cstddef>

// The shape of the record benchmarks: a million triangles over half a million vertices of
// a wavy grid, two triangles per grid cell, neighbouring records made one after another
// as a mesher makes them.
namespace RecordGrid {

constexpr std::size_t Columns = 1000;
constexpr std::size_t VertexCount = 500000;
constexpr std::size_t TriangleCount = 2 * VertexCount;

inline Point3d vertexPosition(std::size_t i)
{
    const double x = double(i % Columns), y = double(i / Columns);
    return {x * 0.1, y * 0.1, 1 + 0.05 * std::sin(x * 0.3) * std::cos(y * 0.2)};
}

// The corners of triangle t, as vertex indices; the grid wraps at its end.
inline void triangleCorners(std::size_t t, std::size_t corners[3])
{
    const std::size_t a = t / 2;
    const std::size_t right = (a + 1) % VertexCount, up = (a + Columns) % VertexCount;
    const std::size_t diagonal = (a + Columns + 1) % VertexCount;
    if (t % 2 == 0) {
        corners[0] = a;
        corners[1] = right;
        corners[2] = up;
    } else {
        corners[0] = right;
        corners[1] = diagonal;
        corners[2] = up;
    }
}

} // namespace RecordGrid
