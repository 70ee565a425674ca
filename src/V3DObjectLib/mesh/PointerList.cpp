/*
 * Wraps malloc, realloc and free for blocks whose size the caller must remember, and keeps one
 * process-wide byte total in step with them.
 */
#include "PointerList.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace PointerListHeap {

namespace {
std::atomic<std::size_t> heapBytes{0};
}

void *allocate(std::size_t bytes)
{
    void *block = std::malloc(bytes);
    if (!block)
        throw std::bad_alloc();
    heapBytes.fetch_add(bytes, std::memory_order_relaxed);
    return block;
}

void *resize(void *block, std::size_t oldBytes, std::size_t newBytes)
{
    void *grown = std::realloc(block, newBytes);
    // A failed realloc leaves the old block valid, so throwing before the total changes keeps both
    // as they were.
    if (!grown)
        throw std::bad_alloc();
    heapBytes.fetch_add(newBytes - oldBytes, std::memory_order_relaxed);
    return grown;
}

void release(void *block, std::size_t bytes)
{
    std::free(block);
    heapBytes.fetch_sub(bytes, std::memory_order_relaxed);
}

std::size_t bytesInUse() { return heapBytes.load(std::memory_order_relaxed); }

} // namespace PointerListHeap
