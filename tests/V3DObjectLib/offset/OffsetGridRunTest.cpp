#include "OffsetGrid.h"
#include "OffsetGridRun.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

// A run holds the slot from start to end: a second run waits for it, and each run sees
// its own grid there.
TEST(OffsetGridRunTest, SecondRunWaitsForTheFirst)
{
    std::atomic<bool> secondStarted{false};
    std::atomic<bool> firstEnded{false};
    std::atomic<bool> secondSawFirstEnded{false};
    std::thread second;
    {
        OffsetGridRun first;
        EXPECT_EQ(activeOffsetGrid(), &first.grid());
        second = std::thread([&] {
            secondStarted = true;
            OffsetGridRun run;
            secondSawFirstEnded = firstEnded.load();
            EXPECT_EQ(activeOffsetGrid(), &run.grid());
        });
        while (!secondStarted)
            std::this_thread::yield();
        // Time for the second run to get in, were it not held back.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(activeOffsetGrid(), &first.grid());
        firstEnded = true;
    }
    second.join();
    EXPECT_TRUE(secondSawFirstEnded);
    EXPECT_EQ(activeOffsetGrid(), nullptr);
}

// A run that ends through an exception (an allocation failure, say) frees its grid and
// lets the next run in.
TEST(OffsetGridRunTest, SlotIsEmptiedOnEveryPath)
{
    EXPECT_THROW(
        {
            OffsetGridRun run;
            run.grid().setCellSize(0.5);
            ASSERT_TRUE(run.grid().prepare());
            throw std::bad_alloc();
        },
        std::bad_alloc);
    EXPECT_EQ(activeOffsetGrid(), nullptr);
    OffsetGridRun next;
    EXPECT_EQ(activeOffsetGrid(), &next.grid());
}
