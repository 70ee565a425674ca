/*
 * Checks who deletes the segments in a list: one built with true deletes them on clear and on
 * destruction, while one built with false only forgets the pointers.
 */
#include "SliceSegment.h"
#include "SliceSegmentList.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

TEST(SliceSegmentList, OwningListDeletesItsSegments)
{
    // AddressSanitizer reports the segments if clear or the destructor leaks them.
    SliceSegmentList list(true);
    list.append(new SliceSegment({0, 0}, {1, 0}));
    list.append(new SliceSegment({1, 0}, {1, 1}));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.segment(1)->end.y, 1);
    EXPECT_THROW(list.segment(2), std::out_of_range);
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    // This segment is left for the destructor, as clear has dealt with the first two.
    list.append(new SliceSegment({2, 0}, {3, 0}));
}

TEST(SliceSegmentList, ListThatDoesNotOwnLeavesSegmentsAlone)
{
    auto kept = std::make_unique<SliceSegment>(Point2D(0, 0), Point2D(1, 0));
    {
        SliceSegmentList list(false);
        list.append(kept.get());
        list.clear();
        // Appended again so that the destructor, too, meets a segment that it must leave to kept.
        list.append(kept.get());
    }
    EXPECT_EQ(kept->end.x, 1) << "still alive after the list is gone";
}
