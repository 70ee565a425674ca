#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The first corner naming each vertex, for laying vertex records out in the order the
// corners first name them: corners hold vertex numbers from firstVertex on, `none` (a
// corner naming no vertex, and the answer for a vertex no corner names) included. Each
// core walks all corners for its own range of vertices, so no two write one entry and
// every range sees its corners in order.
std::vector<std::uint32_t> firstCornerOfEachVertex(const std::vector<std::uint32_t> &corners,
                                                   std::uint32_t firstVertex, std::size_t vertexCount,
                                                   std::uint32_t none);
