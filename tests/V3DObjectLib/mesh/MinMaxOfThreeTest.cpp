/*
 * Checks maxOfThree and minOfThree, with ties tested on signed zeros because == cannot tell those
 * apart while signbit can.
 */
#include "MinMaxOfThree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MinMaxOfThreeTest, PicksTheExtremesAndTheLaterOfEqualValues)
{
    EXPECT_EQ(maxOfThree(1, 3, 2), 3);
    EXPECT_EQ(maxOfThree(-1, -3, -2), -1);
    EXPECT_EQ(minOfThree(1, 3, 2), 1);
    EXPECT_EQ(minOfThree(4, 3, -2), -2);
    // +0 and -0 compare equal: the later one is returned.
    EXPECT_TRUE(std::signbit(maxOfThree(0.0f, -0.0f, -1.0f)));
    EXPECT_FALSE(std::signbit(minOfThree(-0.0f, 1.0f, 0.0f)));
}

} // namespace
