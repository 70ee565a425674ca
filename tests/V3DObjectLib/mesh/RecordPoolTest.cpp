#include "RecordPool.h"

#include <gtest/gtest.h>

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
