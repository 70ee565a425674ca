#include "SegmentContourList.h"

#include "GeometryTests2d.h"
#include "SegmentChain.h"
#include "SliceSegment.h"

#include <algorithm>
#include <limits>

namespace {

// The chain with the most segments, the earliest on ties, taken out of the list.
SegmentChain *takeLongest(std::vector<SegmentChain *> &work)
{
    auto longest = work.begin();
    for (auto it = work.begin(); it != work.end(); ++it) {
        if ((*it)->size() > (*longest)->size())
            longest = it;
    }
    SegmentChain *chain = *longest;
    work.erase(longest);
    return chain;
}

// Merges the nearest open chains into current until it closes, or until no
// chain lies nearer than its own gap, when it is closed over the gap if that
// gap is short enough.
void joinIntoContour(SegmentChain *current, std::vector<SegmentChain *> &work)
{
    for (;;) {
        if (current->tryClose()) {
            current->setOpen(false);
            return;
        }
        const double gap = current->isOpen() && current->size() > 0
                               ? squaredDistance2D(current->lastEnd(), current->firstStart())
                               : -1;
        auto nearest = work.end();
        double nearestDistance = std::numeric_limits<double>::max();
        for (auto it = work.begin(); it != work.end(); ++it) {
            const double distance = current->endDistance(**it);
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = it;
            }
        }
        if (nearest == work.end() || !(nearestDistance < gap)) {
            current->close(true);
            return;
        }
        SegmentChain *other = *nearest;
        work.erase(nearest);
        const bool closed = current->merge(*other);
        delete other; // merge took its segments
        if (closed)
            return;
    }
}

} // namespace

SegmentContourList::~SegmentContourList()
{
    if (ownsItems_)
        deleteContours();
}

void SegmentContourList::deleteContours()
{
    for (SegmentChain *chain : chains_)
        delete chain;
    chains_.clear();
}

void SegmentContourList::computeOrientation()
{
    for (SegmentChain *chain : chains_) {
        const std::size_t count = chain->size();
        if (count < 3)
            continue;
        // Twice the signed area as a fan from the first start point.
        const Point2D p0 = chain->segment(0)->start;
        double sum = 0;
        for (std::size_t k = 1; k < count; ++k)
            sum += cross2D(chain->segment(k - 1)->end - p0, chain->segment(k)->end - p0);
        chain->clockwise = sum > 0 ? 0 : 1;
    }
}

void SegmentContourList::mergeAll()
{
    std::vector<SegmentChain *> work;
    for (auto it = chains_.rbegin(); it != chains_.rend(); ++it) {
        if ((*it)->isOpen())
            work.push_back(*it);
    }
    chains_.erase(std::remove_if(chains_.begin(), chains_.end(),
                                 [](const SegmentChain *chain) { return chain->isOpen(); }),
                  chains_.end());

    std::vector<SegmentChain *> result;
    while (!work.empty()) {
        if (work.size() == 1) {
            SegmentChain *last = work.front();
            work.clear();
            if (last->size() >= 2) {
                last->close(true);
                result.push_back(last);
            } else {
                delete last;
            }
            break;
        }
        SegmentChain *current = takeLongest(work);
        joinIntoContour(current, work);
        result.push_back(current);
    }
    chains_.insert(chains_.end(), result.begin(), result.end());
}
