#pragma once

#include <cstdint>

class StlTriangle;
class StlVertex;

// A border vertex found close to something it should be joined with: another vertex
// (kind 0) or a triangle (kind 2). The near-bad-edge diagnosis records them and
// stitching consumes them.
struct NearPairRecord
{
    StlVertex *vertex = nullptr;
    StlVertex *targetVertex = nullptr;
    StlTriangle *targetTriangle = nullptr;
    std::int32_t kind = 0;
};
