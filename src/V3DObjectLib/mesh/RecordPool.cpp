#include "RecordPool.h"

#include "HugePages.h"
#include "ParallelLoop.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Free blocks are poisoned so that a use after delete is still caught inside a chunk.
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

struct RecordPool::Chunk
{
    Chunk *prev = nullptr;
    Chunk *next = nullptr;
    void *freeList = nullptr;  // released blocks, linked through their first word
    std::size_t used = 0;      // blocks handed out so far from the chunk's untouched end
    std::size_t live = 0;
};

namespace {

constexpr std::size_t HeaderBytes = 64;

std::size_t roundedBlockSize(std::size_t size)
{
    const std::size_t align = alignof(std::max_align_t) < 8 ? alignof(std::max_align_t) : 8;
    size = size < sizeof(void *) ? sizeof(void *) : size;
    return (size + align - 1) / align * align;
}

// Explicitly, so that no advice of the memory around the chunk carries over to it.
void backPageByPage(void *chunk)
{
#ifdef MADV_NOHUGEPAGE
    ::madvise(chunk, RecordPool::ChunkBytes, MADV_NOHUGEPAGE);
#else
    (void)chunk;
#endif
}

// Chunks are mapped on their own rather than taken from the heap: a heap range keeps the
// huge-page advice a chunk gave it after the chunk is freed, and the small blocks the heap
// later places there would each make a whole huge page resident.
void *mapChunk()
{
    const std::size_t bytes = RecordPool::ChunkBytes;
    void *mapped = ::mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    // Keep the aligned middle: blocks find their chunk by masking their address.
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + bytes - 1) & ~(bytes - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    ::munmap(reinterpret_cast<void *>(aligned + bytes), start + bytes - aligned);
    return reinterpret_cast<void *>(aligned);
}

void unmapChunk(void *chunk)
{
    ::munmap(chunk, RecordPool::ChunkBytes);
}

} // namespace

RecordPool::RecordPool(std::size_t blockSize, std::size_t spareChunks)
    : m_blockSize(roundedBlockSize(blockSize)), m_blocksPerChunk((ChunkBytes - HeaderBytes) / m_blockSize),
      m_spareLimit(spareChunks)
{
    static_assert(sizeof(Chunk) <= HeaderBytes, "the chunk header must fit before the first block");
}

RecordPool::~RecordPool()
{
    // Only reached for pools that are not process-wide; their blocks must be gone.
    while (m_available) {
        Chunk *chunk = m_available;
        unlinkAvailable(chunk);
        freeChunk(chunk);
    }
    while (Chunk *chunk = takeSpare())
        freeChunk(chunk);
}

void RecordPool::freeChunk(Chunk *chunk)
{
    POOL_UNPOISON(chunk, ChunkBytes);
    unmapChunk(chunk);
    --m_chunkCount;
}

bool RecordPool::isFull(const Chunk *chunk) const
{
    return !chunk->freeList && chunk->used == m_blocksPerChunk;
}

void *RecordPool::blockAt(Chunk *chunk, std::size_t i) const
{
    return reinterpret_cast<char *>(chunk) + HeaderBytes + i * m_blockSize;
}

// A chunk made on demand is backed page by page: a huge page is wholly resident from its
// first touch, and a few records made one at a time (a drilling's crossing points, a hole
// fill's nodes) would hold 2 MiB a pool. Bulk builds take their chunks through reserve.
RecordPool::Chunk *RecordPool::newChunk()
{
    void *memory = mapChunk();
    backPageByPage(memory);
    return chunkAt(memory);
}

RecordPool::Chunk *RecordPool::takeSpare()
{
    Chunk *chunk = m_spares;
    if (chunk) {
        m_spares = chunk->next;
        chunk->next = nullptr;
        --m_spareCount;
    }
    return chunk;
}

RecordPool::Chunk *RecordPool::chunkAt(void *memory)
{
    ++m_chunkCount;
    auto *chunk = new (memory) Chunk;
    POOL_POISON(blockAt(chunk, 0), m_blocksPerChunk * m_blockSize);
    return chunk;
}

void RecordPool::linkAvailable(Chunk *chunk)
{
    chunk->prev = nullptr;
    chunk->next = m_available;
    if (m_available)
        m_available->prev = chunk;
    m_available = chunk;
}

void RecordPool::unlinkAvailable(Chunk *chunk)
{
    if (chunk->prev)
        chunk->prev->next = chunk->next;
    else
        m_available = chunk->next;
    if (chunk->next)
        chunk->next->prev = chunk->prev;
    chunk->prev = chunk->next = nullptr;
}

void *RecordPool::allocate()
{
    std::lock_guard<SpinLock> lock(m_lock);
    return allocateLocked();
}

namespace {

// The blocks of a run into the caller's list; allocateMany takes its runs of untouched
// blocks under the lock and writes them after it: the list is often fresh memory, and
// its first writes fault.
void writeInto(const RecordPool::Run &run, void **blocks, std::size_t blockSize)
{
    for (std::size_t i = 0; i < run.count; ++i)
        blocks[run.position + i] = run.first + i * blockSize;
}

// Room for more runs, growing as a list does.
void makeRoom(std::vector<RecordPool::Run> &runs, std::size_t more)
{
    if (runs.capacity() - runs.size() < more)
        runs.reserve(std::max(2 * runs.capacity(), runs.size() + more));
}

// One block at this position in the list: it lengthens the last run when it lies right
// after it.
void appendBlock(std::vector<RecordPool::Run> &runs, char *block, std::size_t position, std::size_t blockSize)
{
    if (!runs.empty()) {
        RecordPool::Run &last = runs.back();
        if (last.first + last.count * blockSize == block && last.position + last.count == position) {
            ++last.count;
            return;
        }
    }
    runs.push_back({block, 1, position});
}

} // namespace

void RecordPool::allocateMany(std::size_t n, void **blocks)
{
    {
        // A few blocks (a hole loop's nodes) nearly always fit the first chunk: one trip
        // through the lock then, where the reserve below takes it twice.
        std::lock_guard<SpinLock> lock(m_lock);
        if (m_available && m_blocksPerChunk - m_available->live >= n) {
            takeFromFrontLocked(n, blocks, nullptr);
            return;
        }
    }
    reserve(n);
    std::vector<Run> runs;
    {
        std::lock_guard<SpinLock> lock(m_lock);
        takeManyLocked(n, blocks, runs);
    }
    Parallel::forEach(
        runs.size(), [&](std::size_t r) { writeInto(runs[r], blocks, m_blockSize); }, m_blocksPerChunk);
}

void RecordPool::allocateRuns(std::size_t n, std::vector<Run> &runs)
{
    runs.clear();
    reserve(n);
    std::lock_guard<SpinLock> lock(m_lock);
    try {
        takeManyLocked(n, nullptr, runs);
    } catch (...) {
        runs.clear();
        throw;
    }
}

void RecordPool::releaseRun(char *first, std::size_t count)
{
    std::lock_guard<SpinLock> lock(m_lock);
    for (std::size_t i = 0; i < count; ++i)
        releaseLocked(first + i * m_blockSize);
}

// The blocks single allocations would give, in their order.
void RecordPool::takeManyLocked(std::size_t n, void **blocks, std::vector<Run> &runs)
{
    std::size_t taken = 0;
    try {
        // Other threads may have used the reserved room meanwhile, so a chunk may still
        // have to be made.
        while (taken < n)
            taken += takeFromFrontLocked(n - taken, blocks ? blocks + taken : nullptr, &runs, taken);
    } catch (...) {
        releaseTakenLocked(taken, blocks, runs);
        throw;
    }
}

void RecordPool::releaseTakenLocked(std::size_t taken, void **blocks, const std::vector<Run> &runs)
{
    if (!blocks) {
        for (const Run &run : runs)
            for (std::size_t i = 0; i < run.count; ++i)
                releaseLocked(run.first + i * m_blockSize);
        return;
    }
    for (const Run &run : runs)
        writeInto(run, blocks, m_blockSize);
    for (std::size_t i = 0; i < taken; ++i)
        releaseLocked(blocks[i]);
}

std::size_t RecordPool::takeFromFrontLocked(std::size_t n, void **blocks, std::vector<Run> *runs, std::size_t position)
{
    if (!m_available) {
        Chunk *spare = takeSpare();
        linkAvailable(spare ? spare : newChunk());
    }
    Chunk *chunk = m_available;
    // Every block below `used` that is not live sits in the free list.
    const std::size_t released = std::min(n, chunk->used - chunk->live);
    const std::size_t run = std::min(n - released, m_blocksPerChunk - chunk->used);
    auto *first = static_cast<char *>(blockAt(chunk, chunk->used));
    // Room listed before anything changes, so that a failure to list leaves the chunk as it was.
    if (runs)
        makeRoom(*runs, (blocks ? 0 : released) + 1);
    for (std::size_t i = 0; i < released; ++i) {
        void *block = chunk->freeList;
        POOL_UNPOISON(block, m_blockSize);
        chunk->freeList = *static_cast<void **>(block);
        if (blocks)
            blocks[i] = block;
        else
            appendBlock(*runs, static_cast<char *>(block), position + i, m_blockSize);
    }
    POOL_UNPOISON(first, run * m_blockSize);
    if (runs && run > 0)
        runs->push_back({first, run, position + released});
    else if (!runs)
        writeInto(Run{first, run, released}, blocks, m_blockSize);
    chunk->used += run;
    chunk->live += released + run;
    m_liveBlocks += released + run;
    if (isFull(chunk))
        unlinkAvailable(chunk);
    return released + run;
}

void *RecordPool::allocateLocked()
{
    void *block = nullptr;
    takeFromFrontLocked(1, &block, nullptr);
    return block;
}

void RecordPool::reserve(std::size_t blocks)
{
    std::size_t needed = 0;
    {
        std::lock_guard<SpinLock> lock(m_lock);
        std::size_t room = 0;
        for (const Chunk *chunk = m_available; chunk && room < blocks; chunk = chunk->next)
            room += m_blocksPerChunk - chunk->live;
        needed = blocks > room ? (blocks - room + m_blocksPerChunk - 1) / m_blocksPerChunk : 0;
        for (; needed > 0 && m_spares; --needed)
            linkAvailable(takeSpare());
    }
    // Small takes (a hole loop's few nodes) nearly always fit: they skip the chunk setup.
    if (needed == 0)
        return;
    // The new chunks are backed on the cores before anything is written into them: the
    // first write to a chunk is what makes the system clear its huge page, and under the
    // lock that would clear them one after another.
    std::vector<void *> memory;
    memory.reserve(needed);
    for (std::size_t i = 0; i < needed; ++i) {
        try {
            memory.push_back(mapChunk());
        } catch (const std::bad_alloc &) {
            for (void *taken : memory)
                unmapChunk(taken);
            throw;
        }
        Platform::adviseHugePages(memory.back(), ChunkBytes);
    }
    Parallel::forEach(
        memory.size(), [&](std::size_t i) { Platform::prefaultPages(memory[i], ChunkBytes); }, Parallel::WholeBlock);
    std::lock_guard<SpinLock> lock(m_lock);
    for (void *chunk : memory)
        linkAvailable(chunkAt(chunk));
}

void RecordPool::release(void *block)
{
    if (!block)
        return;
    std::lock_guard<SpinLock> lock(m_lock);
    releaseLocked(block);
}

void RecordPool::releaseMany(std::size_t n, void *const *blocks)
{
    std::lock_guard<SpinLock> lock(m_lock);
    for (std::size_t i = 0; i < n; ++i)
        if (blocks[i])
            releaseLocked(blocks[i]);
}

void RecordPool::releaseLocked(void *block)
{
    auto *chunk = reinterpret_cast<Chunk *>(reinterpret_cast<std::uintptr_t>(block) & ~(ChunkBytes - 1));
    const bool wasFull = isFull(chunk);
    *static_cast<void **>(block) = chunk->freeList;
    chunk->freeList = block;
    POOL_POISON(block, m_blockSize);
    --chunk->live;
    --m_liveBlocks;
    if (wasFull)
        linkAvailable(chunk);
    if (chunk->live == 0)
        retireEmptyChunk(chunk);
}

void RecordPool::retireEmptyChunk(Chunk *chunk)
{
    unlinkAvailable(chunk);
    if (m_spareCount >= m_spareLimit) {
        freeChunk(chunk);
        return;
    }
    chunk->freeList = nullptr;
    chunk->used = 0;
    chunk->next = m_spares;
    m_spares = chunk;
    ++m_spareCount;
}

std::size_t RecordPool::liveBlocks() const
{
    std::lock_guard<SpinLock> lock(m_lock);
    return m_liveBlocks;
}

std::size_t RecordPool::reservedBytes() const
{
    std::lock_guard<SpinLock> lock(m_lock);
    return m_chunkCount * ChunkBytes;
}
