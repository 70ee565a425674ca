#pragma once

#include "RecordPool.h"

#include <cstddef>

// The empty chunks a slice pool keeps for the next stack: a stack is freed whole, and the
// next load or slicing makes as many records again. Kept chunks are memory already backed;
// fresh ones the system must clear, and on a virtual machine that hands freed memory back
// to its host they fault in at a fraction of the speed, load after load.
constexpr std::size_t SliceSpareChunks = (std::size_t(64) << 20) / RecordPool::ChunkBytes;

// One point of a slice contour, single precision. A sliced part holds millions of
// them, each its own record: the pool keeps one at eight bytes where the general
// heap would spend thirty-two.
struct SlicePoint : public PooledRecord<SlicePoint, SliceSpareChunks>
{
    float x = 0;
    float y = 0;

    SlicePoint() = default;
    SlicePoint(float px, float py) : x(px), y(py) {}
};
