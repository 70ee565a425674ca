/*
 * Checks a chain of slice segments: how appending links them and widens the bounds, how the ring
 * is closed, and how two chains are measured against each other and merged. Segments are made with
 * new and handed to a chain, and a merge moves them from one chain to the other. Closing or
 * merging may add a segment across a gap, so the tests count segments as well as compare links.
 * The chains are built from point lists by one helper that flags them open.
 */
#include "SegmentChain.h"
#include "SliceSegment.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// A chain whose segments join each point to the next, flagged open.
std::unique_ptr<SegmentChain> chainThrough(std::initializer_list<Point2D> points)
{
    auto chain = std::make_unique<SegmentChain>(0.5);
    const std::vector<Point2D> p(points);
    // A list of n points gives n - 1 segments. Adding 1 to i, rather than taking 1 from the
    // unsigned size, keeps an empty list from wrapping to a huge count.
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        chain->append(new SliceSegment(p[i], p[i + 1]));
    // A new chain is not open, so the flag is set here; the closing tests can then see it cleared.
    chain->setOpen(true);
    return chain;
}

void expectAt(const Point2D &actual, const Point2D &expected, const char *what)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x) << what;
    EXPECT_DOUBLE_EQ(actual.y, expected.y) << what;
}

// Every segment starts where the one before it ended.
void expectContinuous(const SegmentChain &chain)
{
    for (std::size_t i = 1; i < chain.size(); ++i)
        EXPECT_TRUE(pointsClose(chain.segment(i - 1)->end, chain.segment(i)->start, 1e-6)) << i;
}

} // namespace

TEST(SegmentChain, NewChainIsEmptyWithFlagsAndBoundsCleared)
{
    const SegmentChain chain(2.5);
    EXPECT_EQ(chain.z, 2.5);
    EXPECT_EQ(chain.size(), 0u);
    EXPECT_FALSE(chain.isOpen());
    EXPECT_EQ(chain.clockwise, 0);
    EXPECT_EQ(chain.owner(), nullptr);
    EXPECT_EQ(chain.minX, 0);
    EXPECT_EQ(chain.maxY, 0);
    EXPECT_THROW(chain.segment(0), std::out_of_range);
}

TEST(SegmentChain, AppendLinksTakesOverAndWidensBounds)
{
    SegmentChain chain(0);
    auto *first = new SliceSegment({5, 5}, {6, 7});
    // The cleared bounds are all 0, so merely widening them would leave minX at 0. The first
    // segment has to replace them, and from the second on they grow.
    chain.append(first);
    EXPECT_EQ(chain.minX, 5) << "the first segment sets the bounds";
    EXPECT_EQ(chain.maxY, 7);
    auto *second = new SliceSegment({6, 7}, {3, 9});
    chain.append(second);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->prev, first);
    EXPECT_EQ(first->prev, nullptr);
    EXPECT_EQ(second->chain, &chain);
    EXPECT_EQ(chain.minX, 3);
    EXPECT_EQ(chain.minY, 5);
    EXPECT_EQ(chain.maxX, 6);
    EXPECT_EQ(chain.maxY, 9);
    EXPECT_THROW(chain.segment(2), std::out_of_range);
}

TEST(SegmentChain, TryCloseLinksOnlyMeetingEnds)
{
    // Closing this way only ties the last segment to the first, and needs the ends to meet
    // already.
    auto triangle = chainThrough({{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    EXPECT_TRUE(triangle->tryClose());
    EXPECT_EQ(triangle->size(), 3u) << "no segment added";
    EXPECT_EQ(triangle->segment(2)->next, triangle->segment(0));
    EXPECT_EQ(triangle->segment(0)->prev, triangle->segment(2));

    auto open = chainThrough({{0, 0}, {1, 0}, {1, 1}});
    EXPECT_FALSE(open->tryClose());
    EXPECT_EQ(open->segment(1)->next, nullptr);
    // The ends of this chain do meet, but a single segment is refused, as linking it would make it
    // its own neighbour.
    EXPECT_FALSE(chainThrough({{0, 0}, {0, 0}})->tryClose()) << "one segment";
}

TEST(SegmentChain, CloseRefusesALongGapOnlyWhenAsked)
{
    struct Case
    {
        const char *name;
        std::initializer_list<Point2D> points;
        bool checkGap;
        bool closes;
        std::size_t size;
    } cases[] = {
        {"gap 10.05 of 11, checked", {{0, 0}, {10, 0}, {10, 1}}, true, false, 2},
        {"gap 10.05 of 11, unchecked", {{0, 0}, {10, 0}, {10, 1}}, false, true, 3},
        {"gap under 0.001, checked", {{0, 0}, {0.0002, 0}, {0.0002, 0.0005}}, true, true, 3},
        {"gap below half the length", {{0, 0}, {10, 0}, {10, 10}, {1, 1}}, true, true, 4},
        {"ends meet", {{0, 0}, {1, 0}, {1, 1}, {0.0000005, 0}}, true, true, 3},
        {"one segment", {{0, 0}, {1, 0}}, false, false, 1},
    };
    for (const Case &c : cases) {
        auto chain = chainThrough(c.points);
        EXPECT_EQ(chain->close(c.checkGap), c.closes) << c.name;
        EXPECT_EQ(chain->size(), c.size) << c.name;
        EXPECT_EQ(chain->isOpen(), !c.closes) << c.name << ": a refusal leaves the flag as it was";
        if (c.closes) {
            const SliceSegment *last = chain->segment(chain->size() - 1);
            EXPECT_EQ(last->next, chain->segment(0)) << c.name;
            EXPECT_EQ(chain->segment(0)->prev, last) << c.name;
        }
    }
    auto chain = chainThrough({{0, 0}, {10, 0}, {10, 1}});
    ASSERT_TRUE(chain->close(false));
    const SliceSegment *closing = chain->segment(2);
    expectAt(closing->start, {10, 1}, "closing start");
    expectAt(closing->end, {0, 0}, "closing end");
    // An appended segment points back to its chain, but the one made by closing does not, so code
    // that follows this pointer must expect null even for a segment inside a chain.
    EXPECT_EQ(closing->chain, nullptr) << "made by closing";
    EXPECT_EQ(closing->prev, chain->segment(1));
}

// The distance is squared and is the smaller of the two ways to join, one chain before or after
// the other. Here 2 to 2.5 gives 0.25.
TEST(SegmentChain, EndDistanceTurnsOnlyASingleSegment)
{
    auto chain = chainThrough({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_DOUBLE_EQ(chain->endDistance(*chainThrough({{2.5, 0}, {3, 0}, {4, 0}})), 0.25) << "follows";
    EXPECT_DOUBLE_EQ(chain->endDistance(*chainThrough({{-4, 0}, {-3, 0}, {-0.5, 0}})), 0.25)
        << "precedes";
    // The lone segment ends at 2.1, so turning it round leaves 0.1 to bridge, or 0.01 squared. The
    // tolerance is needed because 2.1 - 2 is not exact in binary.
    EXPECT_NEAR(chain->endDistance(*chainThrough({{3, 0}, {2.1, 0}})), 0.01, 1e-12) << "turned round";
    // With its direction fixed, this chain starts at 3, which is 1 from the end at 2, although its
    // own end at 2.1 lies nearer.
    EXPECT_DOUBLE_EQ(chain->endDistance(*chainThrough({{3, 0}, {2.5, 1}, {2.1, 0}})), 1)
        << "several segments keep their direction";
    const SegmentChain empty(0);
    // No squared distance is negative, so -1 marks an empty chain. A search for the smallest
    // distance has to rule it out first, or it would win.
    EXPECT_EQ(chain->endDistance(empty), -1);
    EXPECT_EQ(empty.endDistance(*chain), -1);
}

TEST(SegmentChain, MergeTurnsASingleSegmentToMeetTheEnd)
{
    auto chain = chainThrough({{0, 0}, {1, 0}, {1, 1}});
    auto other = chainThrough({{2, 2}, {1, 1}});
    SliceSegment *s = other->segment(0);
    // False here means that the merged chain is not closed; the segments have been taken over all
    // the same.
    EXPECT_FALSE(chain->merge(*other));
    ASSERT_EQ(chain->size(), 3u) << "no gap segment";
    EXPECT_EQ(chain->segment(2), s);
    expectAt(s->start, {1, 1}, "reversed");
    expectAt(s->end, {2, 2}, "reversed");
    EXPECT_EQ(s->chain, chain.get()) << "taken over";
    EXPECT_EQ(other->size(), 0u) << "the other chain gives up its segments";
    EXPECT_TRUE(chain->isOpen());
}

TEST(SegmentChain, MergePutsASingleSegmentInFrontOverAGap)
{
    auto chain = chainThrough({{0, 0}, {1, 0}, {1, 1}});
    // This segment's end is 0.01 from the chain's start, nearer than any other pairing, so it goes
    // in front unturned. The gap segment then lies second, between it and the old first segment.
    auto other = chainThrough({{-0.5, 0}, {0, 0.01}});
    SliceSegment *s = other->segment(0);
    EXPECT_FALSE(chain->merge(*other));
    ASSERT_EQ(chain->size(), 4u);
    EXPECT_EQ(chain->segment(0), s);
    expectAt(s->start, {-0.5, 0}, "kept its direction");
    const SliceSegment *gap = chain->segment(1);
    expectAt(gap->start, {0, 0.01}, "gap start");
    expectAt(gap->end, {0, 0}, "gap end");
    EXPECT_EQ(gap->chain, nullptr) << "made by merging";
    expectContinuous(*chain);
}

TEST(SegmentChain, MergeAppendsOrPrependsAWholeChain)
{
    auto chain = chainThrough({{0, 0}, {1, 0}});
    // The gap of 0.01 is too wide to count as meeting, so the order is the old segment, the gap
    // segment, then the two of the follower.
    auto follower = chainThrough({{1.01, 0}, {2, 0}, {2, 1}});
    const SliceSegment *first = follower->segment(0);
    EXPECT_FALSE(chain->merge(*follower));
    ASSERT_EQ(chain->size(), 4u) << "one gap segment";
    EXPECT_EQ(chain->segment(2), first);
    EXPECT_EQ(first->chain, chain.get());
    expectContinuous(*chain);

    auto leader = chainThrough({{-2, 0}, {-1, 0}, {0, 0}});
    const SliceSegment *lead = leader->segment(0);
    EXPECT_FALSE(chain->merge(*leader));
    ASSERT_EQ(chain->size(), 6u) << "ends meet: no gap segment";
    EXPECT_EQ(chain->segment(0), lead);
    expectContinuous(*chain);
}

TEST(SegmentChain, MergeThatMeetsBothEndsCloses)
{
    auto chain = chainThrough({{0, 0}, {1, 0}, {1, 1}});
    // Both joints have distance 0. The other chain's two segments go in front, and the chain's old
    // end at (1, 1) then meets the new start, so the ring is linked with 2 + 2 segments.
    auto other = chainThrough({{1, 1}, {0.5, 1.5}, {0, 0}});
    EXPECT_TRUE(chain->merge(*other));
    EXPECT_FALSE(chain->isOpen());
    ASSERT_EQ(chain->size(), 4u) << "ties go to the front, no gap either side";
    EXPECT_EQ(chain->segment(3)->next, chain->segment(0));

    auto alone = chainThrough({{0, 0}, {1, 0}, {0, 0}});
    SegmentChain empty(0);
    EXPECT_TRUE(alone->merge(empty)) << "an empty chain only closes";
    EXPECT_FALSE(alone->isOpen());
}
