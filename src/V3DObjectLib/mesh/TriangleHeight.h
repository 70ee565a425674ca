#pragma once

#include <cstdint>

class StlTriangle;

// A triangle crossed by a vertical ray, with the height of the crossing.
struct TriangleHeight
{
    double height = 0;
    StlTriangle *triangle = nullptr;
    std::int32_t reserved = 0;
};
