#pragma once

#include "PointHelpers.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

// The support generator's plain arrays (vertex arrays of base line points, and later
// segment-tree leaves, grid lines, node lists) and every exported facet block come from
// the C heap through memAlloc, so that their receiver can release them with memFree.
// memAlloc answers null when memory runs out; these helpers throw std::bad_alloc
// instead, which the scene object's operation boundary reports, so no caller ever
// writes through a null block.
namespace SupportGen {

// A block of `bytes` from memAlloc; throws std::bad_alloc when there is none.
void *allocateBlock(std::size_t bytes);

// Grows `array` (null or a block from these helpers) to `count` elements of T.
// Throws std::bad_alloc when the size overflows or memory is short; the array then
// keeps its block and contents.
template <typename T>
void resizeArray(T *&array, std::size_t count)
{
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
        throw std::bad_alloc();
    const std::size_t bytes = count * sizeof(T);
    void *block = array ? memRealloc(array, bytes) : memAlloc(bytes);
    if (!block)
        throw std::bad_alloc();
    array = static_cast<T *>(block);
}

} // namespace SupportGen
