#include "PolylineWalker.h"

#include <gtest/gtest.h>

#include <vector>

using SupportGen::PolylineWalker;

namespace {

// One walker over an L with a repeated corner, asked in the order of the table: forward,
// on a segment's end, across the repeated corner, back, and past both ends.
TEST(PolylineWalkerTest, AnswersThePointAndSegmentAtEachArcLength)
{
    const std::vector<Point3d> points{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 2, 0}};
    EXPECT_DOUBLE_EQ(PolylineWalker::lengthOf(points), 3.0);
    const struct
    {
        double at;
        Point3d point, direction;
        std::size_t segment;
    } asks[] = {
        {0.5, {0.5, 0, 0}, {1, 0, 0}, 0},
        {1.0, {1, 0, 0}, {1, 0, 0}, 0},
        {2.0, {1, 1, 0}, {0, 1, 0}, 2},
        {0.25, {0.25, 0, 0}, {1, 0, 0}, 0},
        {5.0, {1, 4, 0}, {0, 1, 0}, 2},
        {-1.0, {-1, 0, 0}, {1, 0, 0}, 0},
    };
    PolylineWalker walker(points);
    for (const auto &ask : asks) {
        SCOPED_TRACE(ask.at);
        EXPECT_TRUE(walker.pointAt(ask.at).isSame(ask.point));
        EXPECT_TRUE(walker.direction().isSame(ask.direction));
        EXPECT_EQ(walker.segment(), ask.segment);
    }
}

TEST(PolylineWalkerTest, ASingleOrRepeatedPointHasNoDirection)
{
    const std::vector<Point3d> single{{2, 3, 4}}, repeated{{2, 3, 4}, {2, 3, 4}};
    for (const std::vector<Point3d> *points : {&single, &repeated}) {
        SCOPED_TRACE(points->size());
        PolylineWalker walker(*points);
        EXPECT_EQ(PolylineWalker::lengthOf(*points), 0.0);
        EXPECT_TRUE(walker.pointAt(1.5).isSame({2, 3, 4}));
        EXPECT_TRUE(walker.direction().isSame({0, 0, 0}));
    }
}

} // namespace
