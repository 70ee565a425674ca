/*
 * Checks that a timer reads seconds forward from its start, keeps the last reading after a reset,
 * counts afresh on the next start, and reads zero if never started.
 */
#include "PrecisionTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(PrecisionTimerTest, ReadsForwardFromTheStart)
{
    PrecisionTimer timer;
    timer.reset();
    timer.start();
    const double first = timer.elapsedSeconds();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);

    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double second = timer.elapsedSeconds();
    // sleep_for blocks for at least the time asked, so 0.005 is a firm lower bound; a busy machine
    // may sleep longer.
    EXPECT_GE(second, 0.005);
    EXPECT_GE(second, first);

    // Stopped, it keeps the last reading.
    timer.reset();
    EXPECT_EQ(timer.elapsedSeconds(), second);

    timer.start();
    EXPECT_LT(timer.elapsedSeconds(), second);
}

TEST(PrecisionTimerTest, NeverStartedReadsZero)
{
    PrecisionTimer timer;
    EXPECT_EQ(timer.elapsedSeconds(), 0.0);
}
