#include "Random15.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

// The C library's rand reaches 2^31 - 1 here; genes and colours need the 15-bit range.
TEST(Random15, CoversTheWholeRangeAndNoMore)
{
    int lowest = Platform::Random15Max, highest = 0;
    std::vector<int> histogram(8, 0);
    for (int i = 0; i < 200000; ++i) {
        const int r = Platform::random15();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, Platform::Random15Max);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        ++histogram[r / 4096];
    }
    EXPECT_LT(lowest, 16);
    EXPECT_GT(highest, Platform::Random15Max - 16);
    for (int count : histogram)
        EXPECT_NEAR(count, 25000, 1500);
}

// Restarting gives the same values again, from the C standard's example generator's first.
TEST(Random15, RestartRepeatsTheSequence)
{
    const auto draw = [] {
        std::vector<int> values;
        for (int i = 0; i < 5; ++i)
            values.push_back(Platform::random15());
        return values;
    };
    Platform::restartRandom15();
    const std::vector<int> first = draw();
    Platform::random15();
    Platform::restartRandom15();
    EXPECT_EQ(draw(), first);
    EXPECT_EQ(first.front(), 16838);
}
