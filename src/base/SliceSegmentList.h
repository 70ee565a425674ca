#pragma once

#include <cstddef>
#include <vector>

struct SliceSegment;

// The loose segments of one slice before they are linked into chains.
class SliceSegmentList
{
public:
    explicit SliceSegmentList(bool ownsSegments) : ownsSegments_(ownsSegments) {}
    ~SliceSegmentList() { clear(); }
    SliceSegmentList(const SliceSegmentList &) = delete;
    SliceSegmentList &operator=(const SliceSegmentList &) = delete;

    void append(SliceSegment *segment) { segments_.push_back(segment); }
    std::size_t size() const { return segments_.size(); }
    // Throws std::out_of_range for an index past the end.
    SliceSegment *segment(std::size_t index) const { return segments_.at(index); }
    // Deletes the segments when the list owns them, and empties it.
    void clear();

private:
    std::vector<SliceSegment *> segments_;
    bool ownsSegments_;
};
