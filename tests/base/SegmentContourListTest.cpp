/*
 * Checks a list of segment chains: who deletes them, how their turning direction is worked out,
 * and how open chains are joined into contours. mergeAll keeps the closed chains in front and
 * merges the open ones by their nearest ends. What remains open is closed if the gap allows,
 * deleted if it is a single segment, and otherwise kept open. Most tests build half circles and
 * check that they end as linked loops. Chains are handed to the lists as raw pointers.
 */
#include "SegmentChain.h"
#include "SegmentContourList.h"
#include "SliceSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A chain whose segments join each point to the next.
SegmentChain *chainThrough(const std::vector<Point2D> &points, bool open)
{
    // The caller must pass the raw pointer to an owning list or hold it in a smart pointer, since
    // nothing else deletes the chain.
    auto *chain = new SegmentChain(1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        chain->append(new SliceSegment(points[i], points[i + 1]));
    chain->setOpen(open);
    return chain;
}

// An arc of radius 10 about the origin in eight segments.
std::vector<Point2D> arc(double fromAngle, double toAngle)
{
    // Nine points make eight segments. Two arcs that share an angle meet there only up to
    // rounding, as 10 sin(2 pi) is not quite 0, so joints are compared with a tolerance.
    std::vector<Point2D> points;
    for (int i = 0; i <= 8; ++i) {
        const double a = fromAngle + (toAngle - fromAngle) * i / 8;
        points.emplace_back(10 * std::cos(a), 10 * std::sin(a));
    }
    return points;
}

const double kPi = 3.141592653589793;

std::size_t segmentsAddedBy(const SegmentChain &chain, std::size_t before)
{
    return chain.size() - before;
}

// The chain must not be empty: size() - 1 would wrap, and asking for that segment throws.
void expectClosedLoop(const SegmentChain &chain)
{
    EXPECT_FALSE(chain.isOpen());
    for (std::size_t i = 1; i < chain.size(); ++i)
        EXPECT_TRUE(pointsClose(chain.segment(i - 1)->end, chain.segment(i)->start, 1e-6)) << i;
    EXPECT_TRUE(pointsClose(chain.segment(chain.size() - 1)->end, chain.segment(0)->start, 1e-6));
    EXPECT_EQ(chain.segment(chain.size() - 1)->next, chain.segment(0));
}

} // namespace

TEST(SegmentContourListOrientation, SignOfTheFanArea)
{
    SegmentContourList list(true);
    list.append(chainThrough({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, false));
    list.append(chainThrough({{0, 0}, {1, 1}, {1, 0}, {0, 0}}, false));
    list.append(chainThrough({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, true));
    list.append(chainThrough({{0, 0}, {1, 0}, {0, 0}}, false));
    // The flag is preset to the wrong value, so the 0 expected below proves that it was written.
    // Chain 3 is preset to show that it is left alone.
    list.chain(0)->clockwise = 1;
    list.chain(3)->clockwise = 1;
    // The first triangle has the cross product 1 * 1 - 0 * 1 = 1, which is positive and so
    // counter-clockwise. Zero area falls on the clockwise side, since only a positive sum clears
    // the flag.
    list.computeOrientation();
    EXPECT_EQ(list.chain(0)->clockwise, 0) << "counter-clockwise";
    EXPECT_EQ(list.chain(1)->clockwise, 1) << "clockwise";
    EXPECT_EQ(list.chain(2)->clockwise, 1) << "no area, even when open";
    EXPECT_EQ(list.chain(3)->clockwise, 1) << "two segments keep their flag";
}

TEST(SegmentContourList, OwnershipDecidesWhoDeletes)
{
    // AddressSanitizer reports a leak or a double delete if either list gets it wrong.
    auto kept = std::unique_ptr<SegmentChain>(chainThrough({{0, 0}, {1, 0}}, false));
    {
        SegmentContourList borrowing(false);
        borrowing.append(kept.get());
        EXPECT_EQ(borrowing.size(), 1u);
    }
    // Reading the chain after the borrowing list is gone shows that the list only dropped its
    // pointer.
    EXPECT_EQ(kept->size(), 1u);
    {
        SegmentContourList owning(true);
        owning.append(chainThrough({{0, 0}, {1, 0}}, false));
        // The list stays usable after this call; the chain appended next is left for the
        // destructor to delete.
        owning.deleteContours();
        EXPECT_EQ(owning.size(), 0u);
        owning.append(chainThrough({{0, 0}, {1, 0}}, false));
    }
}

TEST(SegmentContourListMergeAll, JoinsHalvesWhoseEndsMeet)
{
    SegmentContourList list(true);
    SegmentChain *upper = chainThrough(arc(0, kPi), true);
    SegmentChain *lower = chainThrough(arc(kPi, 2 * kPi), true);
    list.append(upper);
    list.append(lower);
    list.mergeAll();
    ASSERT_EQ(list.size(), 1u);
    // Equal lengths: the earliest of the work list, which holds the open chains in
    // reverse order, is the one the other is merged into.
    EXPECT_EQ(list.chain(0), lower);
    EXPECT_EQ(list.chain(0)->size(), 16u) << "no segment added";
    expectClosedLoop(*list.chain(0));
    // Merging must redirect the back pointers of the segments taken over, or half of them would
    // name a chain that no longer exists.
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(list.chain(0)->segment(i)->chain, lower) << i;
}

TEST(SegmentContourListMergeAll, BridgesBothJointsOverSmallGaps)
{
    SegmentContourList list(true);
    // Cutting 0.001 radians off both ends of the lower arc leaves 0.01 at either joint. That is
    // too wide to count as meeting but far below half the length, so each joint gets one segment,
    // 18 in all.
    const double d = 0.001; // joints 0.01 apart on a radius of 10
    list.append(chainThrough(arc(0, kPi), true));
    list.append(chainThrough(arc(kPi + d, 2 * kPi - d), true));
    list.mergeAll();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(segmentsAddedBy(*list.chain(0), 16), 2u);
    expectClosedLoop(*list.chain(0));
}

TEST(SegmentContourListMergeAll, ClosedChainsStayInFrontInTheirOrder)
{
    SegmentContourList list(true);
    SegmentChain *first = chainThrough({{20, 0}, {21, 0}, {21, 1}, {20, 0}}, false);
    SegmentChain *second = chainThrough({{30, 0}, {31, 0}, {31, 1}, {30, 0}}, false);
    // An open chain stands between the two closed ones in the input, yet they end up at 0 and 1,
    // with the merged circle after them.
    list.append(first);
    list.append(chainThrough(arc(0, kPi), true));
    list.append(second);
    list.append(chainThrough(arc(kPi, 2 * kPi), true));
    list.mergeAll();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.chain(0), first);
    EXPECT_EQ(list.chain(1), second);
    EXPECT_EQ(list.chain(2)->size(), 16u);
    expectClosedLoop(*list.chain(2));
}

TEST(SegmentContourListMergeAll, LoneOpenChains)
{
    SegmentContourList single(true);
    // The list owns its chains, so the pointer to a chain dropped by mergeAll is dead afterwards.
    single.append(chainThrough({{0, 0}, {1, 0}}, true));
    single.mergeAll();
    EXPECT_EQ(single.size(), 0u) << "one segment: deleted";

    SegmentContourList nearlyClosed(true);
    // The gap is 0.0005, under the limit of 0.001 below which a gap is closed whatever the length,
    // so a fourth segment is added.
    nearlyClosed.append(chainThrough({{0, 0}, {1, 0}, {1, 1}, {0, 0.0005}}, true));
    nearlyClosed.mergeAll();
    ASSERT_EQ(nearlyClosed.size(), 1u);
    EXPECT_EQ(nearlyClosed.chain(0)->size(), 4u) << "closed over the short gap";
    expectClosedLoop(*nearlyClosed.chain(0));

    SegmentContourList hook(true);
    // The gap of about 10.05 is more than half the length of 11. With two segments the chain
    // survives, so users of the result must be ready for open chains.
    hook.append(chainThrough({{0, 0}, {10, 0}, {10, 1}}, true));
    hook.mergeAll();
    ASSERT_EQ(hook.size(), 1u) << "kept, though its gap is too long to close";
    EXPECT_TRUE(hook.chain(0)->isOpen());
    EXPECT_EQ(hook.chain(0)->size(), 2u);
}

TEST(SegmentContourListMergeAll, KeepsAChainThatAlreadyMeetsItself)
{
    // An out-and-back chain flagged open is the longest of the work list and its
    // ends meet: it is linked closed and must reach the result, not vanish (its
    // segments would leak, which AddressSanitizer reports).
    SegmentContourList list(true);
    SegmentChain *outAndBack = chainThrough({{0, 0}, {1, 0}, {0, 0}}, true);
    list.append(outAndBack);
    list.append(chainThrough({{10, 10}, {11, 10}}, true));
    list.mergeAll();
    ASSERT_EQ(list.size(), 1u) << "the lone one-segment chain is deleted";
    EXPECT_EQ(list.chain(0), outAndBack);
    EXPECT_EQ(outAndBack->size(), 2u);
    expectClosedLoop(*outAndBack);
}

TEST(SegmentContourListMergeAll, SeveralContoursFindTheirOwnHalves)
{
    SegmentContourList list(true);
    const auto shifted = [](std::vector<Point2D> points, double dx) {
        for (Point2D &p : points)
            p.x += dx;
        return points;
    };
    // The halves of the two circles are interleaved, so joining neighbours in the list would go
    // wrong. Matching ends coincide, while the nearest ends of different circles are 80 apart,
    // from x = 10 to x = 90.
    list.append(chainThrough(shifted(arc(0, kPi), 100), true));
    list.append(chainThrough(arc(kPi, 2 * kPi), true));
    list.append(chainThrough(shifted(arc(kPi, 2 * kPi), 100), true));
    list.append(chainThrough(arc(0, kPi), true));
    list.mergeAll();
    ASSERT_EQ(list.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(list.chain(i)->size(), 16u) << i;
        expectClosedLoop(*list.chain(i));
    }
}
