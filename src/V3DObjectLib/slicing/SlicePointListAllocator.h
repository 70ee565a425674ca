#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

struct SlicePoint;

// Where the point lists of slice contours keep their room. A slice stack holds its lists
// by the thousand, most of them kilobytes long, and the general heap backs each 4 KiB page
// of fresh room with a fault of its own: for a loaded stack, that was most of the load.
// So lists of more than 2 KiB up to 128 KiB take a block of their size class (a power of
// two) from a pool of 2 MiB chunks, which a caller about to make many lists reserves at
// once, backed with huge pages on the cores; each class keeps up to SliceSpareChunks empty
// chunks for the next stack (SlicePoint.h). Shorter and longer lists come from the general
// heap. Thread-safe.
class SlicePointListAllocator
{
public:
    using value_type = SlicePoint *;
    template <typename U>
    struct rebind
    {
        static_assert(std::is_same<U, SlicePoint *>::value, "point lists hold point pointers only");
        using other = SlicePointListAllocator;
    };

    SlicePointListAllocator() = default;

    // An entry a list grows by without a value (resize(n)) is left unset, not zeroed: the one
    // maker of lists grown so, the slice-contour reader, writes every entry right away.
    // resize(n, nullptr) zeroes them.
    void construct(value_type *) noexcept {}
    template <typename... Args>
    void construct(value_type *entry, Args &&...args)
    {
        ::new (static_cast<void *>(entry)) value_type(std::forward<Args>(args)...);
    }
    // Throws std::bad_alloc.
    value_type *allocate(std::size_t n);
    void deallocate(value_type *list, std::size_t n) noexcept;

    // Room for lists of these lengths (in points) about to be made: the pooled ones' chunks
    // are taken at once and backed on the cores. Throws std::bad_alloc.
    static void reserve(const std::uint32_t *lengths, std::size_t count);

    friend bool operator==(const SlicePointListAllocator &, const SlicePointListAllocator &) { return true; }
    friend bool operator!=(const SlicePointListAllocator &, const SlicePointListAllocator &) { return false; }
};

using SlicePointList = std::vector<SlicePoint *, SlicePointListAllocator>;
