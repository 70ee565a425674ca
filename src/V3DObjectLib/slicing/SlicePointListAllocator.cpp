/*
 * Sorts point lists by byte size between six block pools and the general heap. Allocation and
 * release each work out the class from the length alone, so a list must be given back with the n
 * it was asked for.
 */
#include "SlicePointListAllocator.h"

#include "RecordPool.h"
#include "SlicePoint.h"

#include <new>

namespace {

// Size classes 2^12 (4 KiB) to 2^17 (128 KiB) bytes.
constexpr int FirstClass = 12;
constexpr int LastClass = 17;
constexpr int ClassCount = LastClass - FirstClass + 1;

// The pooled class of a list of this many bytes, or -1 when it comes from the heap.
int classOf(std::size_t bytes)
{
    if (bytes <= (std::size_t(1) << (FirstClass - 1)) || bytes > (std::size_t(1) << LastClass))
        return -1;
    // Rounds up to a power of two; taking one off first keeps an exact power in its own class.
    // 4096 bytes give 64 - 52 - 12 = 0 (4 KiB), 4097 give 64 - 51 - 12 = 1 (8 KiB).
    return 64 - __builtin_clzll(static_cast<unsigned long long>(bytes - 1)) - FirstClass;
}

RecordPool &poolOf(int sizeClass)
{
    // Never destroyed: lists may still be freed while the process shuts down.
    static RecordPool *const *pools = [] {
        static RecordPool *made[ClassCount];
        for (int c = 0; c < ClassCount; ++c)
            made[c] = new RecordPool(std::size_t(1) << (FirstClass + c), SliceSpareChunks);
        return made;
    }();
    return *pools[sizeClass];
}

} // namespace

SlicePointListAllocator::value_type *SlicePointListAllocator::allocate(std::size_t n)
{
    // Without this test the product below could wrap and the block would be too short.
    if (n > std::size_t(-1) / sizeof(value_type))
        throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(value_type);
    const int sizeClass = classOf(bytes);
    void *block = sizeClass < 0 ? ::operator new(bytes) : poolOf(sizeClass).allocate();
    return static_cast<value_type *>(block);
}

void SlicePointListAllocator::deallocate(value_type *list, std::size_t n) noexcept
{
    const int sizeClass = classOf(n * sizeof(value_type));
    if (sizeClass < 0)
        ::operator delete(list);
    else
        poolOf(sizeClass).release(list);
}

void SlicePointListAllocator::reserve(const std::uint32_t *lengths, std::size_t count)
{
    std::size_t lists[ClassCount] = {};
    for (std::size_t i = 0; i < count; ++i) {
        // Widened before the multiplication, which could overflow in 32 bits.
        const int sizeClass = classOf(std::size_t(lengths[i]) * sizeof(value_type));
        if (sizeClass >= 0)
            ++lists[sizeClass];
    }
    for (int c = 0; c < ClassCount; ++c)
        if (lists[c] > 0)
            poolOf(c).reserve(lists[c]);
}
