#include "TickCount.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

// The tick follows the monotonic clock in milliseconds; the difference of two ticks is
// meaningful across a wrap of the 32-bit value.
TEST(TickCount, AdvancesInMilliseconds)
{
    const std::uint32_t before = Platform::tickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::uint32_t elapsed = Platform::tickCount() - before;
    EXPECT_GE(elapsed, 29u);
    EXPECT_LT(elapsed, 30000u);
}
