#include "RecordPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(RecordPoolTest, BlocksAreDistinctAlignedAndReused)
{
    RecordPool pool(40);
    std::set<void *> blocks;
    for (int i = 0; i < 100; ++i) {
        void *b = pool.allocate();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 8, 0u);
        EXPECT_TRUE(blocks.insert(b).second);
    }
    EXPECT_EQ(pool.liveBlocks(), 100u);
    void *freed = *blocks.begin();
    pool.release(freed);
    EXPECT_EQ(pool.allocate(), freed);
    for (void *b : blocks)
        pool.release(b);
    EXPECT_EQ(pool.liveBlocks(), 0u);
}

TEST(RecordPoolTest, EmptyChunksGoBackToTheSystem)
{
    RecordPool pool(96);
    const std::size_t perChunk = RecordPool::ChunkBytes / 96;
    std::vector<void *> blocks;
    for (std::size_t i = 0; i < 10 * perChunk; ++i)
        blocks.push_back(pool.allocate());
    EXPECT_GE(pool.reservedBytes(), 10 * RecordPool::ChunkBytes);
    EXPECT_LE(pool.reservedBytes(), 12 * RecordPool::ChunkBytes);
    for (void *b : blocks)
        pool.release(b);
    EXPECT_EQ(pool.liveBlocks(), 0u);
    EXPECT_LE(pool.reservedBytes(), RecordPool::ChunkBytes); // one spare chunk kept

    // Allocation and release across a chunk boundary keeps working from the spare.
    for (int round = 0; round < 3; ++round) {
        void *b = pool.allocate();
        pool.release(b);
    }
    EXPECT_LE(pool.reservedBytes(), RecordPool::ChunkBytes);
}

std::uintptr_t chunkOf(const void *block)
{
    return reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(RecordPool::ChunkBytes - 1);
}

// A pool with more spare chunks keeps that many when emptied, and the next round takes
// its blocks from them, by single blocks, by many at once and through reserve.
TEST(RecordPoolTest, SpareChunksAreKeptUpToTheLimitAndReused)
{
    RecordPool pool(96, 4);
    const std::size_t perChunk = RecordPool::ChunkBytes / 96;
    std::vector<void *> blocks;
    for (std::size_t i = 0; i < 10 * perChunk; ++i)
        blocks.push_back(pool.allocate());
    for (void *b : blocks)
        pool.release(b);
    EXPECT_EQ(pool.reservedBytes(), 4 * RecordPool::ChunkBytes);

    std::set<std::uintptr_t> kept;
    void *single = pool.allocate();
    kept.insert(chunkOf(single));
    std::vector<void *> many(3 * perChunk);
    pool.allocateMany(many.size(), many.data());
    for (void *b : many)
        kept.insert(chunkOf(b));
    EXPECT_EQ(kept.size(), 4u);
    EXPECT_EQ(pool.reservedBytes(), 4 * RecordPool::ChunkBytes);
    pool.reserve(perChunk); // beyond the room left in the kept chunks
    EXPECT_EQ(pool.reservedBytes(), 5 * RecordPool::ChunkBytes);

    for (void *b : many)
        pool.release(b);
    pool.release(single);
    EXPECT_EQ(pool.liveBlocks(), 0u);
    EXPECT_LE(pool.reservedBytes(), 5 * RecordPool::ChunkBytes);
    EXPECT_GE(pool.reservedBytes(), 4 * RecordPool::ChunkBytes);
}

TEST(RecordPoolTest, ReservedRoomIsUsedBeforeNewChunks)
{
    RecordPool pool(96);
    const std::size_t perChunk = RecordPool::ChunkBytes / 96;
    pool.reserve(3 * perChunk);
    const std::size_t reserved = pool.reservedBytes();
    EXPECT_GE(reserved, 3 * RecordPool::ChunkBytes);
    EXPECT_LE(reserved, 4 * RecordPool::ChunkBytes);
    pool.reserve(2 * perChunk); // room enough already
    EXPECT_EQ(pool.reservedBytes(), reserved);

    std::vector<void *> blocks;
    for (std::size_t i = 0; i < 3 * perChunk - 10; ++i)
        blocks.push_back(pool.allocate());
    EXPECT_EQ(pool.reservedBytes(), reserved);
    std::set<void *> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size());
    for (void *b : blocks)
        pool.release(b);
    EXPECT_EQ(pool.liveBlocks(), 0u);
}

TEST(RecordPoolTest, ManyBlocksAtOnceAreDistinctAndReleasedAsUsual)
{
    RecordPool pool(40);
    void *before = pool.allocate();
    std::vector<void *> blocks(100000);
    pool.allocateMany(blocks.size(), blocks.data());
    EXPECT_EQ(pool.liveBlocks(), blocks.size() + 1);
    std::set<void *> distinct(blocks.begin(), blocks.end());
    distinct.insert(before);
    EXPECT_EQ(distinct.size(), blocks.size() + 1);
    for (void *b : blocks)
        pool.release(b);
    pool.release(before);
    EXPECT_EQ(pool.liveBlocks(), 0u);
    EXPECT_LE(pool.reservedBytes(), RecordPool::ChunkBytes);
}

// Blocks given back together, across chunks and with a null entry skipped, leave the pool
// as single releases would: nothing live, the spare chunks kept and reused.
TEST(RecordPoolTest, ManyBlocksGoBackAtOnce)
{
    RecordPool pool(96, 2);
    const std::size_t perChunk = RecordPool::ChunkBytes / 96;
    std::vector<void *> blocks(3 * perChunk + 5);
    pool.allocateMany(blocks.size(), blocks.data());
    std::set<std::uintptr_t> chunks;
    for (void *b : blocks)
        chunks.insert(chunkOf(b));

    const std::size_t half = blocks.size() / 2;
    pool.releaseMany(half, blocks.data());
    EXPECT_EQ(pool.liveBlocks(), blocks.size() - half);
    blocks.push_back(nullptr);
    pool.releaseMany(blocks.size() - half, blocks.data() + half);
    EXPECT_EQ(pool.liveBlocks(), 0u);
    EXPECT_EQ(pool.reservedBytes(), 2 * RecordPool::ChunkBytes);

    void *again = pool.allocate();
    EXPECT_EQ(chunks.count(chunkOf(again)), 1u);
    pool.release(again);
}

// A pool of 96-byte blocks with some history: two and a half chunks taken, then every third
// block of the first chunk, the whole second and every fifth of the third given back. The
// first chunk then holds released blocks only, the third released blocks and an untouched
// end, and the second is the spare.
struct PoolWithHistory
{
    static constexpr std::size_t PerChunk = RecordPool::ChunkBytes / 96;

    RecordPool pool{96, 2};
    std::vector<void *> held;
    std::vector<std::uintptr_t> chunks; // in the order of their first block handed out

    PoolWithHistory()
    {
        std::vector<void *> taken;
        for (std::size_t i = 0; i < 2 * PerChunk + PerChunk / 2; ++i)
            taken.push_back(note(pool.allocate()));
        for (std::size_t i = 0; i < taken.size(); ++i) {
            const std::size_t chunk = placeOf(taken[i]) / RecordPool::ChunkBytes;
            if (chunk == 1 || (chunk == 0 && i % 3 == 0) || (chunk == 2 && i % 5 == 0))
                pool.release(taken[i]);
            else
                held.push_back(taken[i]);
        }
    }
    ~PoolWithHistory()
    {
        pool.releaseMany(held.size(), held.data());
    }

    void *note(void *block)
    {
        if (std::find(chunks.begin(), chunks.end(), chunkOf(block)) == chunks.end())
            chunks.push_back(chunkOf(block));
        return block;
    }
    // The chunk's number times the chunk size plus the offset in it: equal for two pools'
    // blocks that sit alike.
    std::size_t placeOf(void *block) const
    {
        const auto chunk = std::size_t(std::find(chunks.begin(), chunks.end(), chunkOf(block)) - chunks.begin());
        return chunk * RecordPool::ChunkBytes + (reinterpret_cast<std::uintptr_t>(block) - chunkOf(block));
    }
    std::vector<std::size_t> placesOf(const std::vector<void *> &blocks)
    {
        std::vector<std::size_t> places;
        for (void *b : blocks)
            places.push_back(placeOf(note(b)));
        return places;
    }
};

// Many blocks at once are the very blocks that reserving room and then taking them one by
// one gives, in the same order: chunk after chunk from the front of the available ones,
// each its released blocks first, then its untouched end. Three pools with one history take
// them one by one, into a list and as runs.
TEST(RecordPoolTest, ManyBlocksAtOnceAreTheBlocksTakenOneByOne)
{
    const std::size_t perChunk = PoolWithHistory::PerChunk;
    struct Case
    {
        const char *name;
        std::size_t count;
    };
    const Case cases[] = {{"released blocks of the front chunk", 10},
                          {"then the next one's released blocks and untouched end", perChunk / 3 + perChunk / 10 + 100},
                          {"across chunks, the spare and new ones", 3 * perChunk + 3 * perChunk / 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PoolWithHistory one, many;
        one.pool.reserve(c.count);
        for (std::size_t i = 0; i < c.count; ++i)
            one.held.push_back(one.pool.allocate());
        std::vector<void *> atOnce(c.count);
        many.pool.allocateMany(atOnce.size(), atOnce.data());
        many.held.insert(many.held.end(), atOnce.begin(), atOnce.end());
        const std::vector<void *> single(one.held.end() - std::ptrdiff_t(c.count), one.held.end());
        EXPECT_EQ(one.placesOf(single), many.placesOf(atOnce));
        EXPECT_EQ(one.pool.liveBlocks(), many.pool.liveBlocks());
        EXPECT_EQ(one.pool.reservedBytes(), many.pool.reservedBytes());

        PoolWithHistory runs;
        std::vector<RecordPool::Run> taken;
        runs.pool.allocateRuns(c.count, taken);
        std::vector<void *> fromRuns;
        runs.pool.forEachPiece(taken, 0, c.count, [&](char *first, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i)
                fromRuns.push_back(first + i * runs.pool.blockSize());
        });
        for (std::size_t r = 1; r < taken.size(); ++r)
            EXPECT_EQ(taken[r].position, taken[r - 1].position + taken[r - 1].count);
        EXPECT_EQ(runs.placesOf(fromRuns), one.placesOf(single));
        EXPECT_EQ(runs.pool.liveBlocks(), one.pool.liveBlocks());
        // The second half given back piece by piece, the first piece perhaps inside a run.
        const std::size_t half = c.count / 2;
        runs.pool.forEachPiece(taken, half, c.count - half,
                               [&](char *first, std::size_t n) { runs.pool.releaseRun(first, n); });
        EXPECT_EQ(runs.pool.liveBlocks(), one.pool.liveBlocks() - (c.count - half));
        runs.held.insert(runs.held.end(), fromRuns.begin(), fromRuns.begin() + std::ptrdiff_t(half));

        // Both pools go on alike: the next block is the same one.
        one.held.push_back(one.pool.allocate());
        many.held.push_back(many.pool.allocate());
        EXPECT_EQ(one.placesOf({one.held.back()}), many.placesOf({many.held.back()}));
    }
}

TEST(RecordPoolTest, ThreadsShareOnePool)
{
    RecordPool pool(104);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pool] {
            std::vector<void *> mine;
            for (int round = 0; round < 5; ++round) {
                for (int i = 0; i < 5000; ++i)
                    mine.push_back(pool.allocate());
                for (void *b : mine)
                    pool.release(b);
                mine.clear();
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(pool.liveBlocks(), 0u);
}

} // namespace
