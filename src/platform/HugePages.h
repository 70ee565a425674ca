#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Platform {

// Asks the system to back the block with huge pages as it is first touched: one page
// fault per 2 MB instead of per 4 KB, which is much of the cost of filling a new array
// of tens of megabytes. Only the whole pages inside the block are affected; a hint the
// system ignores changes nothing but speed. Call it before the block is written.
void adviseHugePages(void *block, std::size_t bytes);

// Backs the block with memory now rather than at first touch, several pieces at once on
// the cores: where a fresh page costs a slow fault, as in virtual machines, a block
// known to be filled soon comes much cheaper this way. The contents do not change, so
// any block may be given; where the system cannot do this, nothing happens.
void prefaultPages(void *block, std::size_t bytes);

// Gives the whole pages inside the block back to the system: they read as zeros from
// then on and count for nothing until written again. For contents no longer needed in
// memory that stays allocated (a list kept for reuse); where the system cannot do this,
// nothing happens.
void releasePages(void *block, std::size_t bytes);

// Gives the list room for n elements in memory advised as above, moving what it holds;
// a list with room enough already is left alone. The new block is advised before the
// elements are moved in, so that the move, too, fills huge pages.
template <typename T, typename Allocator>
void reserveOnHugePages(std::vector<T, Allocator> &list, std::size_t n)
{
    if (n <= list.capacity())
        return;
    std::vector<T, Allocator> grown;
    grown.reserve(n);
    adviseHugePages(grown.data(), n * sizeof(T));
    grown.insert(grown.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    list.swap(grown);
}

// Appends `from` to `to` and leaves `from` empty with its room kept. Each 2 MiB of `from`
// copied gives its pages back, so that a long list and its copy are never resident whole
// at once; a list of one piece or less keeps its pages for reuse. Each release covers only
// the piece just copied (and the page it may share with the piece before): releasing
// costs the system a flush each time, so pieces are large and no page is given back twice.
// An empty `to` gets room for exactly what it receives, on huge pages as above.
template <typename T>
void appendReleasingPages(std::vector<T> &to, std::vector<T> &from)
{
    static_assert(std::is_trivially_copyable<T>::value, "released pages read as zeros");
    constexpr std::size_t Piece = (std::size_t(2) << 20) / sizeof(T);
    constexpr std::size_t SharedPage = 4096;
    reserveOnHugePages(to, to.size() + from.size());
    for (std::size_t copied = 0; copied < from.size();) {
        const std::size_t n = std::min(Piece, from.size() - copied);
        to.insert(to.end(), from.begin() + std::ptrdiff_t(copied), from.begin() + std::ptrdiff_t(copied + n));
        if (n == Piece) {
            auto *pieceStart = reinterpret_cast<char *>(from.data() + copied);
            const std::size_t back = std::min(SharedPage, copied * sizeof(T));
            releasePages(pieceStart - back, back + n * sizeof(T));
        }
        copied += n;
    }
    from.clear();
}

// A list of n copies of value in memory advised as above: a temporary list of megabytes
// spends more on page faults than on being filled.
template <typename T>
std::vector<T> listOnHugePages(std::size_t n, const T &value = T())
{
    std::vector<T> list;
    reserveOnHugePages(list, n);
    list.resize(n, value);
    return list;
}

// An allocator for lists whose every element is written before it is read: new elements
// of a trivial type are left as the memory holds them, so that sizing a list of megabytes
// costs no pass over it (the system hands out zeroed pages anyway).
template <typename T>
struct UnwrittenAllocator : std::allocator<T>
{
    template <typename U>
    struct rebind
    {
        using other = UnwrittenAllocator<U>;
    };

    UnwrittenAllocator() = default;
    template <typename U>
    UnwrittenAllocator(const UnwrittenAllocator<U> &) noexcept
    {
    }

    template <typename U>
    void construct(U *p) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T>
using UnwrittenList = std::vector<T, UnwrittenAllocator<T>>;

// A list of n elements that the caller writes before it reads them, in memory advised as
// above.
template <typename T>
UnwrittenList<T> unwrittenListOnHugePages(std::size_t n)
{
    UnwrittenList<T> list;
    reserveOnHugePages(list, n);
    list.resize(n);
    return list;
}

} // namespace Platform
