#include "SlicePointListAllocator.h"

#include "SliceContour.h"
#include "SlicePoint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Lengths on both sides of every size class edge, and beyond the pooled ones.
const std::uint32_t Lengths[] = {0, 1, 255, 256, 257, 511, 512, 513, 2000, 8191, 8192, 8193, 16384, 16385, 70000};

// Lists grown point by point and lists sized at once, from reserved room or not, keep
// their points, also when copied, moved and freed in another order than made.
TEST(SlicePointListAllocatorTest, ListsOfEveryClassKeepTheirPoints)
{
    std::vector<std::unique_ptr<SliceContour>> contours;
    for (const bool reserved : {false, true}) {
        if (reserved)
            SlicePointListAllocator::reserve(Lengths, sizeof Lengths / sizeof Lengths[0]);
        for (const std::uint32_t n : Lengths) {
            SCOPED_TRACE(n);
            auto grown = std::make_unique<SliceContour>();
            auto sized = std::make_unique<SliceContour>();
            sized->points.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                grown->points.push_back(new SlicePoint(float(i), float(n)));
                sized->points.push_back(new SlicePoint(float(n), float(i)));
            }
            EXPECT_EQ(sized->points.capacity(), n);
            std::unique_ptr<SliceContour> copy(grown->clone());
            SlicePointList moved = std::move(sized->points);
            sized->points = std::move(moved);
            for (std::uint32_t i = 0; i < n; ++i) {
                ASSERT_EQ(copy->points[i]->x, float(i));
                ASSERT_EQ(grown->points[i]->y, float(n));
                ASSERT_EQ(sized->points[i]->y, float(i));
            }
            contours.push_back(std::move(grown));
            contours.push_back(std::move(sized));
            contours.push_back(std::move(copy));
        }
    }
    // Every other one first.
    for (std::size_t i = 0; i < contours.size(); i += 2)
        contours[i].reset();
    contours.clear();
}

} // namespace
