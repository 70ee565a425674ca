#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One output triangle of the offset grid: the vertex indices (IntervalEnd::index) of its
// three corners, wound outward for the side the grid was built for.
struct TriangleIndices
{
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
};

// The triangles of a face of n >= 3 ends given by their vertex indices, appended to out:
// one triangle for 3 ends, two split from s0 to s2 for 4, a fan around the last end for
// more. inside reverses every triangle (the inward offset and shrink wrap).
void appendFaceTriangles(const std::int32_t *face, std::size_t n, bool inside, std::vector<TriangleIndices> &out);
