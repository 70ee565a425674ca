#pragma once

#include <cstddef>
#include <vector>

class SegmentChain;

// The contours of one slice. A list that owns its chains deletes them, with
// their segments, when destroyed.
class SegmentContourList
{
public:
    explicit SegmentContourList(bool ownsItems) : ownsItems_(ownsItems) {}
    ~SegmentContourList();
    SegmentContourList(const SegmentContourList &) = delete;
    SegmentContourList &operator=(const SegmentContourList &) = delete;

    void append(SegmentChain *chain) { chains_.push_back(chain); }
    std::size_t size() const { return chains_.size(); }
    // Throws std::out_of_range for an index past the end.
    SegmentChain *chain(std::size_t index) const { return chains_.at(index); }

    // Deletes every chain with its segments and empties the list.
    void deleteContours();
    // Sets the clockwise flag of every chain of at least three segments from the
    // sign of its area (1 when not positive).
    void computeOrientation();
    // Joins the open chains greedily by nearest ends into closed contours, which
    // follow the closed chains at the end of the list. A chain that cannot close
    // without a gap longer than half its length stays open; a lone open chain of
    // one segment is deleted.
    void mergeAll();

private:
    std::vector<SegmentChain *> chains_;
    bool ownsItems_;
};
