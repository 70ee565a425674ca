/*
 * Checks a single slice segment, namely its cleared links, length and reversal, and the two
 * distance helpers used to decide which ends belong together.
 */
#include "SliceSegment.h"

#include <gtest/gtest.h>

TEST(SliceSegment, NewSegmentHasItsEndsAndNoLinks)
{
    const SliceSegment s({1, 2}, {4, 6});
    EXPECT_EQ(s.start.x, 1);
    EXPECT_EQ(s.end.y, 6);
    EXPECT_EQ(s.prev, nullptr);
    EXPECT_EQ(s.next, nullptr);
    EXPECT_EQ(s.chain, nullptr);
    EXPECT_EQ(s.triangle, nullptr);
    EXPECT_EQ(s.borderStart, 0);
    EXPECT_EQ(s.highlight, 0);
    EXPECT_DOUBLE_EQ(s.length(), 5);
}

TEST(SliceSegment, ReverseSwapsTheEnds)
{
    SliceSegment s({1, 2}, {4, 6});
    s.reverse();
    EXPECT_EQ(s.start.x, 4);
    EXPECT_EQ(s.start.y, 6);
    EXPECT_EQ(s.end.x, 1);
    EXPECT_EQ(s.end.y, 2);
}

TEST(SliceSegment, NearestEndDistanceFlagsAStrictlyNearerStart)
{
    const SliceSegment s({0, 0}, {10, 0});
    struct Case
    {
        const char *name;
        Point2D p;
        double distance;
        bool startNearer;
    } cases[] = {
        {"near the start", {1, 1}, 2, true},
        {"near the end", {8, 0}, 4, false},
        {"equally near", {5, 3}, 34, false},
    };
    for (const Case &c : cases) {
        // Starting from the opposite value makes the check fail if the flag is not written.
        bool startNearer = !c.startNearer;
        EXPECT_DOUBLE_EQ(s.nearestEndDistance(c.p, startNearer), c.distance) << c.name;
        EXPECT_EQ(startNearer, c.startNearer) << c.name;
    }
}

TEST(PointsClose, IsStrictOnEachAxis)
{
    // The axes are tested separately: these points are about 0.0000013 apart in a straight line,
    // yet they count as close.
    EXPECT_TRUE(pointsClose({0, 0}, {0.0000009, -0.0000009}, 1e-6));
    EXPECT_FALSE(pointsClose({0, 0}, {0.000002, 0}, 1e-6));
    EXPECT_FALSE(pointsClose({0, 0}, {0, 0.000002}, 1e-6));
}
