#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Fixed-size blocks for the mesh element records. A mesh holds millions of small
// records; taking them from large chunks saves the general heap's per-block overhead
// and keeps neighbouring records close together. Chunks are aligned to their size,
// so a block finds its chunk from its own address; a chunk whose blocks are all free
// goes back to the system, except for a few empty chunks kept for reuse (one by default,
// to avoid churn at a boundary).
//
// Thread-safe: several meshes may be built on different threads at once.
class RecordPool
{
public:
    // One huge page: filling a mesh of millions of records then costs one page fault per
    // chunk instead of one per 4 KiB.
    static constexpr std::size_t ChunkBytes = 2 * 1024 * 1024;

    // Up to spareChunks empty chunks are kept for reuse instead of going back.
    explicit RecordPool(std::size_t blockSize, std::size_t spareChunks = 1);
    ~RecordPool();
    RecordPool(const RecordPool &) = delete;
    RecordPool &operator=(const RecordPool &) = delete;

    void *allocate(); // throws std::bad_alloc
    void release(void *block);
    // Makes room for `blocks` more records at once, the chunks backed with memory on the
    // cores, for a caller about to make that many. A chunk added stays with the pool
    // until its blocks have been taken and given back. Throws std::bad_alloc.
    void reserve(std::size_t blocks);
    // Takes n blocks at once into blocks[0, n), for a caller that makes many records
    // side by side. Throws std::bad_alloc, having taken none.
    void allocateMany(std::size_t n, void **blocks);
    // Gives back blocks[0, n) at once, for a caller that frees many records together.
    void releaseMany(std::size_t n, void *const *blocks);

    // Blocks side by side: count blocks from first on, the first at position in the
    // caller's list of blocks.
    struct Run
    {
        char *first;
        std::size_t count;
        std::size_t position;
    };
    // Takes n blocks at once as runs, which runs receives in list order: the blocks
    // allocateMany would give, in its order, for a caller that makes its records straight in
    // them and lists them itself (no list of n pointers is written and read again). Released
    // blocks come as runs of one unless they lie side by side. Throws std::bad_alloc, having
    // taken none.
    void allocateRuns(std::size_t n, std::vector<Run> &runs);
    // Gives back count blocks side by side from first on.
    void releaseRun(char *first, std::size_t count);
    // piece(first, n) for the pieces, blocks side by side, of blocks [position, position +
    // count) of a list taken as runs, in order.
    template <typename Piece>
    void forEachPiece(const std::vector<Run> &runs, std::size_t position, std::size_t count, Piece piece) const;

    std::size_t blockSize() const { return m_blockSize; }
    std::size_t liveBlocks() const;
    // Memory taken from the system, whole chunks.
    std::size_t reservedBytes() const;

private:
    struct Chunk;

    // The pool's critical sections are a few pointer moves, taken millions of times while
    // a mesh is built: an atomic flag costs a fraction of a mutex there.
    class SpinLock
    {
    public:
        void lock()
        {
            while (m_locked.exchange(true, std::memory_order_acquire))
                while (m_locked.load(std::memory_order_relaxed))
                    std::this_thread::yield();
        }
        void unlock() { m_locked.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> m_locked{false};
    };

    Chunk *newChunk();
    // A kept empty chunk, or null; under the lock.
    Chunk *takeSpare();
    // The chunk header written into fresh chunk memory, counted; under the lock.
    Chunk *chunkAt(void *memory);
    // allocate and release with the lock held.
    void *allocateLocked();
    // allocateMany's blocks with the lock held, the very blocks single allocations would
    // give in their order; the runs of untouched blocks are listed in runs for the caller to
    // write into blocks or, when blocks is null, all blocks are listed there.
    void takeManyLocked(std::size_t n, void **blocks, std::vector<Run> &runs);
    // Up to n blocks from the front available chunk (a spare or a new one if there is none):
    // its released blocks first, which go into blocks or, when blocks is null, to runs;
    // then its untouched end, which goes to runs (at position in the caller's list) or,
    // when runs is null, into blocks. A chunk it fills leaves the available list. Returns
    // how many it took.
    std::size_t takeFromFrontLocked(std::size_t n, void **blocks, std::vector<Run> *runs, std::size_t position = 0);
    // Blocks taken so far by a take that failed go back; under the lock.
    void releaseTakenLocked(std::size_t taken, void **blocks, const std::vector<Run> &runs);
    void releaseLocked(void *block);
    void freeChunk(Chunk *chunk);
    void *blockAt(Chunk *chunk, std::size_t i) const;
    void linkAvailable(Chunk *chunk);
    void unlinkAvailable(Chunk *chunk);
    void retireEmptyChunk(Chunk *chunk);
    bool isFull(const Chunk *chunk) const;

    const std::size_t m_blockSize;
    const std::size_t m_blocksPerChunk;
    mutable SpinLock m_lock;
    const std::size_t m_spareLimit;
    Chunk *m_available = nullptr; // chunks with at least one free block
    Chunk *m_spares = nullptr;    // empty chunks kept back, linked through next
    std::size_t m_spareCount = 0;
    std::size_t m_chunkCount = 0;
    std::size_t m_liveBlocks = 0;
};

template <typename Piece>
void RecordPool::forEachPiece(const std::vector<Run> &runs, std::size_t position, std::size_t count,
                              Piece piece) const
{
    const std::size_t end = position + count;
    // The run that holds position: the last one starting at or before it.
    auto run = std::upper_bound(runs.begin(), runs.end(), position,
                                [](std::size_t p, const Run &r) { return p < r.position; });
    if (run != runs.begin())
        --run;
    for (; position < end; ++run) {
        const std::size_t offset = position - run->position;
        const std::size_t inRun = std::min(end - position, run->count - offset);
        piece(run->first + offset * m_blockSize, inRun);
        position += inRun;
    }
}

// Gives a record class its own process-wide pool: `class StlEdge : public PooledRecord<StlEdge>`
// makes `new StlEdge` and `delete edge` take and return pool blocks. A derived class of
// another size falls back to the general heap. Records made and freed by the million in
// rounds may keep more empty chunks (SpareChunks): each round then reuses the memory
// the last one freed instead of having the system clear fresh pages.
template <typename Record, std::size_t SpareChunks = 1>
class PooledRecord
{
public:
    static void *operator new(std::size_t size)
    {
        return size == sizeof(Record) ? pool().allocate() : ::operator new(size);
    }
    static void *operator new(std::size_t, void *where) noexcept { return where; }
    static void operator delete(void *block, std::size_t size)
    {
        if (size == sizeof(Record))
            pool().release(block);
        else
            ::operator delete(block);
    }
    static const RecordPool &recordPool() { return pool(); }
    static void reserveRecords(std::size_t count) { pool().reserve(count); }
    // Room for count records, to be made with placement new and deleted as usual.
    static void allocateRecords(std::size_t count, void **blocks) { pool().allocateMany(count, blocks); }
    // The same room as runs of records side by side (RecordPool::allocateRuns).
    static void allocateRecordRuns(std::size_t count, std::vector<RecordPool::Run> &runs)
    {
        pool().allocateRuns(count, runs);
    }
    // Gives back the blocks of count records side by side from first on, already destroyed.
    static void releaseRecordRun(char *first, std::size_t count) { pool().releaseRun(first, count); }
    // Gives back the blocks of count records already destroyed (their destructors run).
    static void releaseRecords(std::size_t count, void *const *blocks) { pool().releaseMany(count, blocks); }

private:
    static RecordPool &pool()
    {
        // Never destroyed: records may still be deleted while the process shuts down.
        static RecordPool *records = new RecordPool(sizeof(Record), SpareChunks);
        return *records;
    }
};
