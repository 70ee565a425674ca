/*
 * Passes memory advice to the system for the whole pages inside a block. Each function first trims
 * the block to page boundaries, because madvise needs an aligned start and neighbouring data may
 * share the edge pages. Results of madvise are ignored, as the advice is optional.
 */
#include "HugePages.h"

#include "ParallelLoop.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::uintptr_t pageSize()
{
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

// The whole pages inside the block: [first, end), empty when there is none.
void wholePagesOf(const void *block, std::size_t bytes, std::uintptr_t &first, std::uintptr_t &end)
{
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // The start rounds up and the end rounds down. With 4096-byte pages, a block at 5000 of 10000
    // bytes gives 8192 to 12288, one page.
    first = (start + pageSize() - 1) / pageSize() * pageSize();
    end = (start + bytes) / pageSize() * pageSize();
    // A block inside a single page rounds to an end below its start, which would wrap in the
    // callers' subtraction.
    if (!block || end < first)
        end = first;
}

void adviseWholePages(void *block, std::size_t bytes, int advice)
{
    std::uintptr_t first, end;
    wholePagesOf(block, bytes, first, end);
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, advice);
}

} // namespace

namespace Platform {

void adviseHugePages(void *block, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    adviseWholePages(block, bytes, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

void releasePages(void *block, std::size_t bytes)
{
#ifdef MADV_DONTNEED
    adviseWholePages(block, bytes, MADV_DONTNEED);
#else
    (void)block;
    (void)bytes;
#endif
}

void prefaultPages(void *block, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    // One huge page a piece: the unit in which the system backs an advised block.
    constexpr std::uintptr_t Piece = std::uintptr_t(2) << 20;
    std::uintptr_t first, end;
    wholePagesOf(block, bytes, first, end);
    // Aligning down puts the cuts on 2 MiB boundaries. Pages from 1 to 5 MiB make three pieces:
    // 1-2, 2-4 and 4-5.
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

} // namespace Platform
