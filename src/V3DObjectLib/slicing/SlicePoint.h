#pragma once

#include "RecordPool.h"

// One point of a slice contour, single precision. A sliced part holds millions of
// them, each its own record: the pool keeps one at eight bytes where the general
// heap would spend thirty-two.
struct SlicePoint : public PooledRecord<SlicePoint>
{
    float x = 0;
    float y = 0;

    SlicePoint() = default;
    SlicePoint(float px, float py) : x(px), y(py) {}
};
