/*
 * Builds one contour from slice segments and joins chains end to end. Segments arrive singly
 * through append, or together through merge, which moves another chain's segments to whichever end
 * lies nearer and then tries to close the result. Squared distances rank the candidate ends, while
 * a tolerance of 1e-6 per coordinate decides whether two ends meet or need a gap segment between
 * them.
 */
#include "SegmentChain.h"

#include "GeometryTests2d.h"
#include "SliceSegment.h"

#include <algorithm>
#include <memory>

namespace {

inline void link(SliceSegment *before, SliceSegment *after)
{
    before->next = after;
    after->prev = before;
}

} // namespace

SegmentChain::~SegmentChain()
{
    for (SliceSegment *segment : segments_)
        delete segment;
}

const Point2D &SegmentChain::firstStart() const
{
    return segments_.front()->start;
}

const Point2D &SegmentChain::lastEnd() const
{
    return segments_.back()->end;
}

void SegmentChain::append(SliceSegment *segment)
{
    if (segments_.empty()) {
        // The first segment seeds the bounds; starting from their initial 0 would stretch the box
        // to the origin.
        minX = maxX = segment->start.x;
        minY = maxY = segment->start.y;
    } else {
        link(segments_.back(), segment);
    }
    widenBounds(segment->start);
    widenBounds(segment->end);
    segment->chain = this;
    segments_.push_back(segment);
}

void SegmentChain::widenBounds(const Point2D &p)
{
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
}

void SegmentChain::linkLastToFirst()
{
    link(segments_.back(), segments_.front());
}

bool SegmentChain::tryClose()
{
    // A single segment is refused, as it would become its own neighbour. The open flag is left to
    // the caller.
    if (segments_.size() < 2 || !pointsClose(lastEnd(), firstStart(), 1e-6))
        return false;
    linkLastToFirst();
    return true;
}

bool SegmentChain::close(bool checkGap)
{
    if (segments_.size() < 2)
        return false;
    if (pointsClose(lastEnd(), firstStart(), 1e-6)) {
        linkLastToFirst();
    } else {
        // Held by unique_ptr so that a refusal below frees it; the chain owns it once it is
        // pushed.
        auto closing = std::make_unique<SliceSegment>(lastEnd(), firstStart());
        const double gap = closing->length();
        if (checkGap && gap > 0.001) {
            double total = 0;
            for (const SliceSegment *segment : segments_)
                total += segment->length();
            // Lengths 3 and 4 at a right angle leave a gap of 5, above half of 7, and are refused.
            // Three rectangle sides 3, 4, 3 leave 4, not above 5, and are closed.
            if (gap > total / 2)
                return false;
        }
        link(segments_.back(), closing.get());
        link(closing.get(), segments_.front());
        segments_.push_back(closing.release());
    }
    open_ = 0;
    return true;
}

double SegmentChain::endDistance(const SegmentChain &other) const
{
    if (segments_.empty() || other.segments_.empty())
        return -1;
    const Point2D &a = firstStart();
    const Point2D &b = lastEnd();
    const Point2D &c = other.firstStart();
    const Point2D &d = other.lastEnd();
    double distance = std::min(squaredDistance2D(c, b), squaredDistance2D(a, d));
    // From (0,0) to (10,0), a single segment from (12,0) to (11,0) scores 4 as it stands, but 1
    // when turned round.
    if (other.segments_.size() == 1)
        distance = std::min({distance, squaredDistance2D(c, a), squaredDistance2D(d, b)});
    return distance;
}

// The segments taken over belong to this chain from now on.
void SegmentChain::takeSegment(SliceSegment *segment)
{
    segment->chain = this;
    segments_.push_back(segment);
}

void SegmentChain::takeSegmentAtFront(SliceSegment *segment)
{
    segment->chain = this;
    segments_.push_front(segment);
}

void SegmentChain::takeChain(SegmentChain &other)
{
    const Point2D a = firstStart();
    const Point2D b = lastEnd();
    if (other.segments_.size() == 1) {
        SliceSegment *s = other.segments_.front();
        bool startNearerA, startNearerB;
        const double toA = s->nearestEndDistance(a, startNearerA);
        const double toB = s->nearestEndDistance(b, startNearerB);
        if (toB < toA) {
            // The near end is picked before any reverse, which would swap start and end. The gap
            // segment goes in before s so that it lies between s and the old end.
            const Point2D p = startNearerB ? s->start : s->end;
            if (!pointsClose(b, p, 1e-6))
                segments_.push_back(new SliceSegment(b, p));
            if (!startNearerB)
                s->reverse();
            takeSegment(s);
        } else {
            const Point2D p = startNearerA ? s->start : s->end;
            if (!pointsClose(p, a, 1e-6))
                segments_.push_front(new SliceSegment(p, a));
            if (startNearerA)
                s->reverse();
            takeSegmentAtFront(s);
        }
    } else {
        // A chain of several segments keeps its direction.
        const Point2D c = other.firstStart();
        const Point2D d = other.lastEnd();
        if (squaredDistance2D(c, b) < squaredDistance2D(a, d)) {
            if (!pointsClose(b, c, 1e-6))
                segments_.push_back(new SliceSegment(b, c));
            for (SliceSegment *s : other.segments_)
                takeSegment(s);
        } else {
            if (!pointsClose(d, a, 1e-6))
                segments_.push_front(new SliceSegment(d, a));
            // Walked backwards because each push lands in front of the one before, which restores
            // the original order.
            for (auto it = other.segments_.rbegin(); it != other.segments_.rend(); ++it)
                takeSegmentAtFront(*it);
        }
    }
    // Both chains hold the same pointers until here; without this, both destructors would delete
    // them.
    other.segments_.clear();
}

bool SegmentChain::merge(SegmentChain &other)
{
    // takeChain reads the end points of both chains, so neither may be empty.
    if (!segments_.empty() && !other.segments_.empty())
        takeChain(other);
    const bool closed = tryClose();
    open_ = closed ? 0 : 1;
    return closed;
}
