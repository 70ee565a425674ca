#include "ParallelLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Forces the serial path for the life of the scope.
struct SerialScope
{
    SerialScope() { Parallel::forceSerial(true); }
    ~SerialScope() { Parallel::forceSerial(false); }
};

// Runs the check once on the cores and once forced serial.
template <typename Check>
void onBothPaths(Check check)
{
    {
        SCOPED_TRACE("on the cores");
        check();
    }
    SerialScope serial;
    SCOPED_TRACE("forced serial");
    check();
}

// Counts the calling thread in and waits until `count` threads have come; false when
// they have not within 20 seconds (a lone thread never meets the others).
bool meetOthers(std::atomic<int> &arrived, int count)
{
    arrived.fetch_add(1);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (arrived.load() < count)
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
    return true;
}

TEST(ParallelLoopTest, BlocksCoverTheRangeInOrder)
{
    const std::size_t threads = std::size_t(Parallel::threadCount());
    struct Case
    {
        const char *name;
        std::size_t n, weight;
        int perThread;
    };
    const Case cases[] = {
        {"empty", 0, 1, 1},
        {"one item", 1, 1, 1},
        {"just below the threshold", Parallel::SerialBelow - 1, 1, 1},
        {"at the threshold", Parallel::SerialBelow, 1, 1},
        {"large", 10 * Parallel::SerialBelow + 7, 1, 1},
        {"large, many blocks per thread", 10 * Parallel::SerialBelow + 7, 1, 4},
        {"few heavy items", 3, Parallel::WholeBlock, 1},
        {"weighted below the threshold", Parallel::SerialBelow / 16 - 1, 16, 1},
        {"weighted at the threshold", Parallel::SerialBelow / 16, 16, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Parallel::Blocks blocks = Parallel::blocksFor(c.n, c.weight, c.perThread);
        ASSERT_GE(blocks.count(), 1u);
        EXPECT_EQ(blocks.begin(0), 0u);
        EXPECT_EQ(blocks.end(blocks.count() - 1), c.n);
        for (std::size_t b = 0; b < blocks.count(); ++b)
            EXPECT_TRUE(c.n == 0 || blocks.begin(b) < blocks.end(b)) << b;
        EXPECT_LE(blocks.count(), threads * std::size_t(c.perThread));
        const bool enough = c.n * c.weight >= Parallel::SerialBelow;
        EXPECT_EQ(blocks.count() > 1, enough && threads > 1);
        EXPECT_EQ(Parallel::runsOnCores(c.n, c.weight), enough && threads > 1);
    }
    SerialScope serial;
    EXPECT_EQ(Parallel::threadCount(), 1);
    EXPECT_EQ(Parallel::blocksFor(10 * Parallel::SerialBelow).count(), 1u);
}

TEST(ParallelLoopTest, EveryItemRunsOnce)
{
    onBothPaths([] {
        const std::size_t n = 5 * Parallel::SerialBelow + 3;
        std::vector<std::atomic<int>> visits(n);
        Parallel::forEach(n, [&](std::size_t i) { visits[i].fetch_add(1); }, 1, 4);
        std::size_t wrong = 0;
        for (const std::atomic<int> &v : visits)
            wrong += v.load() != 1;
        EXPECT_EQ(wrong, 0u);
    });
}

TEST(ParallelLoopTest, WorkersTakeBlocksOfTheCaller)
{
    if (Parallel::threadCount() < 2)
        GTEST_SKIP() << "one core only";
    // Each of two blocks waits until both have started: only two threads get there.
    std::atomic<int> started{0};
    std::atomic<bool> metTheOther{true};
    Parallel::runBlocks(
        2,
        [&](std::size_t) {
            if (!meetOthers(started, 2))
                metTheOther = false;
        },
        true);
    EXPECT_TRUE(metTheOther.load());
}

TEST(ParallelLoopTest, ForcedSerialRunsTheBlocksInOrderOnTheCaller)
{
    SerialScope serial;
    std::vector<std::size_t> order;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    Parallel::runBlocks(
        50,
        [&](std::size_t b) {
            order.push_back(b);
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        },
        true);
    ASSERT_EQ(order.size(), 50u);
    for (std::size_t b = 0; b < order.size(); ++b)
        EXPECT_EQ(order[b], b);
    EXPECT_FALSE(elsewhere);
}

TEST(ParallelLoopTest, FirstExceptionIsThrownAfterTheLoop)
{
    onBothPaths([] {
        std::atomic<int> running{0};
        const auto loop = [&] {
            Parallel::runBlocks(
                64,
                [&](std::size_t b) {
                    running.fetch_add(1);
                    if (b % 8 == 3)
                        throw std::runtime_error("block " + std::to_string(b));
                    running.fetch_sub(1);
                },
                true);
        };
        EXPECT_THROW(loop(), std::runtime_error);
        // Every block that started has ended, only the throwing ones are left counted,
        // and the loop after it runs in full.
        EXPECT_GE(running.load(), 1);
        EXPECT_LE(running.load(), 8);
        std::atomic<int> blocks{0};
        EXPECT_TRUE(Parallel::runBlocks(64, [&](std::size_t) { blocks.fetch_add(1); }, true));
        EXPECT_EQ(blocks.load(), 64);
    });
}

TEST(ParallelLoopTest, StopCheckEndsTheLoopOnTheCallingThread)
{
    onBothPaths([] {
        const std::thread::id caller = std::this_thread::get_id();
        int polls = 0;
        bool polledElsewhere = false;
        std::atomic<int> ran{0};
        // Blocks long enough that the workers cannot take them all before the third poll.
        const std::size_t blocks = 20000;
        const bool finished = Parallel::runBlocks(
            blocks,
            [&](std::size_t) {
                ran.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            },
            true,
            [&] {
                polledElsewhere = polledElsewhere || std::this_thread::get_id() != caller;
                return ++polls == 3;
            });
        EXPECT_FALSE(finished);
        EXPECT_EQ(polls, 3);
        EXPECT_FALSE(polledElsewhere);
        EXPECT_LT(std::size_t(ran.load()), blocks);
        if (Parallel::isSerialForced()) {
            EXPECT_EQ(ran.load(), 2);
        }

        const bool unstopped = Parallel::runBlocks(10, [&](std::size_t) {}, true, [] { return false; });
        EXPECT_TRUE(unstopped);
    });
}

TEST(ParallelLoopTest, LoopsInsideBlocksAndFromOtherThreadsRunToTheEnd)
{
    // A loop inside a block, and loops that other threads start while the workers are
    // taken, run on their own thread; all of them finish.
    const std::size_t n = 4 * Parallel::SerialBelow;
    std::atomic<std::size_t> inner{0};
    const auto nested = [&] {
        Parallel::runBlocks(
            8, [&](std::size_t) { Parallel::forEach(n, [&](std::size_t) { inner.fetch_add(1); }); }, true);
    };
    std::vector<std::thread> others;
    for (int t = 0; t < 3; ++t)
        others.emplace_back(nested);
    nested();
    for (std::thread &t : others)
        t.join();
    EXPECT_EQ(inner.load(), 4 * 8 * n);
}

TEST(ParallelLoopTest, CountThenFillKeepsTheSerialOrder)
{
    // The multiples of 3 or 7 below n, listed in order.
    const std::size_t n = 3 * Parallel::SerialBelow + 11;
    const auto wanted = [](std::size_t i) { return i % 3 == 0 || i % 7 == 0; };
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < n; ++i)
        if (wanted(i))
            expected.push_back(i);
    onBothPaths([&] {
        const Parallel::Blocks blocks = Parallel::blocksFor(n, 1, 4);
        const std::vector<std::size_t> first =
            Parallel::firstOutputOfBlocks(blocks, [&](std::size_t begin, std::size_t end) {
                std::size_t count = 0;
                for (std::size_t i = begin; i < end; ++i)
                    count += wanted(i);
                return count;
            });
        ASSERT_EQ(first.size(), blocks.count() + 1);
        ASSERT_EQ(first.back(), expected.size());
        std::vector<std::size_t> out(first.back());
        Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
            std::size_t k = first[b];
            for (std::size_t i = begin; i < end; ++i)
                if (wanted(i))
                    out[k++] = i;
        });
        EXPECT_EQ(out, expected);
    });
}

} // namespace

namespace {

// Work beside a loop: while every block of a loop on the cores waits, work handed to the
// side pool runs all its blocks once, on two threads at least where there are two cores, and
// throws its first exception after its end; forced serial, it runs in order on the caller.
TEST(ParallelLoopTest, WorkBesideALoopRunsOnTheSidePool)
{
    if (Parallel::threadCount() < 2)
        GTEST_SKIP() << "one core only";
    std::atomic<bool> besideDone{false};
    std::atomic<int> besideStarted{0};
    std::atomic<bool> metTheOther{true};
    std::vector<std::atomic<int>> runs(40);
    std::thread beside([&] {
        Parallel::runBlocksAside(runs.size(), [&](std::size_t b) {
            runs[b].fetch_add(1);
            // The first two blocks meet: two threads run them.
            if (b < 2 && !meetOthers(besideStarted, 2))
                metTheOther = false;
        });
        besideDone = true;
    });
    Parallel::runBlocks(
        4,
        [&](std::size_t) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!besideDone.load() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
        },
        true);
    beside.join();
    EXPECT_TRUE(besideDone.load());
    EXPECT_TRUE(metTheOther.load());
    for (std::size_t b = 0; b < runs.size(); ++b)
        EXPECT_EQ(runs[b].load(), 1) << "block " << b;

    EXPECT_THROW(Parallel::runBlocksAside(8,
                                          [](std::size_t b) {
                                              if (b == 3)
                                                  throw std::runtime_error("block 3");
                                          }),
                 std::runtime_error);

    SerialScope serial;
    std::vector<std::size_t> order;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    Parallel::runBlocksAside(20, [&](std::size_t b) {
        order.push_back(b);
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
    });
    ASSERT_EQ(order.size(), 20u);
    for (std::size_t b = 0; b < order.size(); ++b)
        EXPECT_EQ(order[b], b);
    EXPECT_FALSE(elsewhere);
}

} // namespace
