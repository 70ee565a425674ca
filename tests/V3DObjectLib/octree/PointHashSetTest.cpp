#include "PointHashSet.h"

#include <gtest/gtest.h>

namespace {

TEST(PointHashSetTest, NearlyEqualPointsCountOnce)
{
    PointHashSet set;
    EXPECT_FALSE(set.contains(Point3d(1, 2, 3)));
    set.insert(Point3d(1, 2, 3));
    EXPECT_TRUE(set.contains(Point3d(1, 2, 3)));
    EXPECT_TRUE(set.contains(Point3d(1 + 4e-7, 2, 3 - 4e-7))); // same five decimals, fuzzy equal
    EXPECT_FALSE(set.contains(Point3d(1.00001, 2, 3)));
    set.insert(Point3d(1.00001, 2, 3));
    EXPECT_EQ(set.size(), 2u);
}

TEST(PointHashSetTest, BucketsFollowTheFiveDecimalRounding)
{
    // 0.9e-6 apart and fuzzy equal, but rounding to 0 and 0.00001: different buckets,
    // so the set holds both.
    const Point3d low(0.0000046, 7, 7);
    const Point3d high(0.0000055, 7, 7);
    ASSERT_TRUE(low == high);
    EXPECT_NE(PointHashSet::bucketOf(low), PointHashSet::bucketOf(high));
    PointHashSet set;
    set.insert(low);
    EXPECT_FALSE(set.contains(high));

    // A coordinate that rounds to -0 hashes like +0.
    EXPECT_EQ(PointHashSet::bucketOf(Point3d(-0.000004, 0, 0)), PointHashSet::bucketOf(Point3d(0, 0, 0)));
    EXPECT_EQ(PointHashSet::bucketOf(Point3d(2.000004, 0, 0)), PointHashSet::bucketOf(Point3d(2, 0, 0)));
    EXPECT_LT(PointHashSet::bucketOf(Point3d(-123.4, 5e8, 1e-9)), PointHashSet::BucketCount);
}

} // namespace
