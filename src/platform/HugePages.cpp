#include "HugePages.h"

#include "ParallelLoop.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t HugePageBytes = std::size_t(2) << 20;

std::uintptr_t pageSize()
{
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

// The whole pages inside the block: [first, end), empty when there is none.
void wholePagesOf(const void *block, std::size_t bytes, std::uintptr_t &first, std::uintptr_t &end)
{
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    first = (start + pageSize() - 1) / pageSize() * pageSize();
    end = (start + bytes) / pageSize() * pageSize();
    if (!block || end < first)
        end = first;
}

// bytes rounded up to whole huge pages; 0 when that does not fit a size.
std::size_t wholeHugePages(std::size_t bytes)
{
    if (bytes > std::size_t(-1) - 2 * HugePageBytes)
        return 0;
    return (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
}

} // namespace

namespace Platform {

void adviseHugePages(void *block, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    std::uintptr_t first, end;
    wholePagesOf(block, bytes, first, end);
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

void prefaultPages(void *block, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    // One huge page a piece: the unit in which the system backs an advised block.
    constexpr std::uintptr_t Piece = HugePageBytes;
    std::uintptr_t first, end;
    wholePagesOf(block, bytes, first, end);
    const std::uintptr_t base = first / Piece * Piece;
    const std::size_t pieces = end > first ? std::size_t((end - base + Piece - 1) / Piece) : 0;
    Parallel::forEach(
        pieces,
        [&](std::size_t i) {
            const std::uintptr_t from = std::max(first, base + std::uintptr_t(i) * Piece);
            const std::uintptr_t to = std::min(end, base + std::uintptr_t(i + 1) * Piece);
            ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
        },
        Parallel::WholeBlock);
#else
    (void)block;
    (void)bytes;
#endif
}

void *allocateHugePageBlock(std::size_t bytes)
{
    if (bytes < HugePageBytes / 2) {
        void *block = std::malloc(std::max<std::size_t>(bytes, 1));
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    const std::size_t whole = wholeHugePages(bytes);
    if (whole == 0)
        throw std::bad_alloc();
    // Mapped apart from the heap, one huge page more than needed and trimmed to a boundary:
    // advice given to heap memory outlives the block, and every small block the heap later
    // placed there would fault in a whole huge page.
    void *mapped = ::mmap(nullptr, whole + HugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = (base + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    if (start > base)
        ::munmap(mapped, start - base);
    if (base + HugePageBytes > start)
        ::munmap(reinterpret_cast<void *>(start + whole), base + HugePageBytes - start);
    void *block = reinterpret_cast<void *>(start);
    adviseHugePages(block, whole);
    return block;
}

void releaseHugePageBlock(void *block, std::size_t bytes) noexcept
{
    if (bytes < HugePageBytes / 2)
        std::free(block);
    else if (block)
        ::munmap(block, wholeHugePages(bytes));
}

} // namespace Platform
