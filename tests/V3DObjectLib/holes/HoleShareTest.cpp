#include "HoleShare.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Copies, moves and assignments hold one integer together; the sanitizer build's leak
// check finds a counter that outlives its last holder.
TEST(HoleShareTest, HoldersShareOneCounterUntilTheLastLetsGo)
{
    HoleShare none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none, nullptr);

    HoleShare first = HoleShare::startAtZero();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 0);
    HoleShare copy = first;
    ++*copy;
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(copy, first);

    HoleShare moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(moved, first);
    HoleShare other = HoleShare::startAtZero();
    EXPECT_NE(other, first);
    other = first; // the other counter's only holder lets go
    ++*other;
    EXPECT_EQ(*first, 2);

    first = nullptr;
    moved = HoleShare();
    EXPECT_EQ(*other, 2); // still held by one
}

} // namespace
