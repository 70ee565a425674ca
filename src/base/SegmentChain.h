#pragma once

#include "Point2D.h"

#include <cstddef>
#include <deque>

struct SliceSegment;
class StlObject;

// A sequence of slice segments that should join end to start: one contour once
// closed. The chain owns its segments. The array order is the contour order;
// neighbour links are set only by append and by closing.
class SegmentChain
{
public:
    explicit SegmentChain(double sliceZ) : z(sliceZ) {}
    ~SegmentChain();
    SegmentChain(const SegmentChain &) = delete;
    SegmentChain &operator=(const SegmentChain &) = delete;

    std::size_t size() const { return segments_.size(); }
    // Throws std::out_of_range for an index past the end.
    SliceSegment *segment(std::size_t index) const { return segments_.at(index); }
    bool isOpen() const { return open_ != 0; }
    void setOpen(bool open) { open_ = open ? 1 : 0; }
    StlObject *owner() const { return owner_; }
    void setOwner(StlObject *owner) { owner_ = owner; }

    // Links the segment after the last one, takes it over and widens the bounds.
    void append(SliceSegment *segment);
    // Links the last segment to the first when their ends meet within 1e-6; adds
    // no segment.
    bool tryClose();
    // Closes the chain, adding a closing segment over a gap. With checkGap, a gap
    // longer than 0.001 and than half the chain's length is refused (false, the
    // open flag unchanged).
    bool close(bool checkGap);
    // Takes over the other chain's segments, at the end or at the front, with a
    // gap segment where the ends do not meet; a single segment may be turned
    // round. Leaves the other chain empty, so deleting it deletes nothing. Returns
    // whether the result closed.
    bool merge(SegmentChain &other);
    // The squared gap over which the other chain could follow or precede this one
    // (or, as a single segment, be turned round); -1 when either is empty.
    double endDistance(const SegmentChain &other) const;

    // Start of the first segment and end of the last; the chain must not be empty.
    const Point2D &firstStart() const;
    const Point2D &lastEnd() const;

    double z;
    // Set by SegmentContourList::computeOrientation: 1 clockwise or no area.
    unsigned char clockwise = 0;
    // Over the segment ends appended through append.
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

private:
    void takeSegment(SliceSegment *segment);
    void takeSegmentAtFront(SliceSegment *segment);
    void takeChain(SegmentChain &other);
    void linkLastToFirst();
    void widenBounds(const Point2D &p);

    std::deque<SliceSegment *> segments_;
    unsigned char open_ = 0;
    StlObject *owner_ = nullptr;
};
