/*
 * Also run by the destructor; a non-owning list drops only pointers.
 */
#include "SliceSegmentList.h"

#include "SliceSegment.h"

void SliceSegmentList::clear()
{
    if (ownsSegments_) {
        for (SliceSegment *segment : segments_)
            delete segment;
    }
    segments_.clear();
}
