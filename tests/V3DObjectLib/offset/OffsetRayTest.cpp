#include "Capsule2D.h"
#include "OffsetRay.h"
#include "OffsetTestSupport.h"
#include "RayHit.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using OffsetTestSupport::setSpans;
using OffsetTestSupport::Spans;
using OffsetTestSupport::spansOf;

namespace {

Spans pendingSpans(const std::vector<PendingInterval> &intervals)
{
    Spans spans;
    for (const PendingInterval &i : intervals)
        spans.emplace_back(i.start, i.end);
    return spans;
}

constexpr bool In = false;
constexpr bool Out = true;

} // namespace

// A ray's sorted hits become inside intervals: close hits are one, sheets are no material,
// nested entries widen one interval, and a last unmatched entry gives an extra interval.
TEST(OffsetRayTest, HitsPairIntoIntervals)
{
    struct Case
    {
        std::string name;
        std::vector<RayHit> hits;
        Spans expected;
    };
    const std::vector<Case> cases = {
        {"one hit", {{1, In}}, {}},
        {"hits within 1e-6", {{1, In}, {1 + 5e-7, Out}}, {}},
        {"two hits 0.001 apart", {{1, In}, {1.001, Out}}, {}},
        {"two hits 0.0011 apart", {{1, In}, {1.0011, Out}}, {{1, 1.0011}}},
        {"in, in, out, out", {{0, In}, {1, In}, {2, Out}, {3, Out}}, {{0, 3}}},
        {"in, out, in, out", {{0, In}, {1, Out}, {2, In}, {3, Out}}, {{0, 1}, {2, 3}}},
        {"a last unmatched entering hit", {{0, In}, {1, Out}, {2, In}}, {{0, 1}, {1, 2}}},
        {"a close repeat keeps the earlier hit", {{0, In}, {1, Out}, {1 + 1e-7, In}, {2, Out}}, {{0, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RayHit> hits = c.hits;
        std::vector<PendingInterval> intervals;
        pairHits(hits, intervals);
        EXPECT_EQ(pendingSpans(intervals), c.expected);
    }
}

// Merging sorts and unites intervals that overlap or lie within 0.00001, from any order.
TEST(OffsetRayTest, MergeUnitesOverlapsWithinTheMargin)
{
    struct Case
    {
        std::string name;
        Spans spans;
        Spans expected;
    };
    const std::vector<Case> cases = {
        {"0.00001 apart", {{0, 1}, {1.00001, 2}}, {{0, 2}}},
        {"0.00002 apart", {{0, 1}, {1.00002, 2}}, {{0, 1}, {1.00002, 2}}},
        {"touching, as an unmatched entry gives", {{0, 1}, {1, 2}}, {{0, 2}}},
        {"unsorted and nested", {{5, 6}, {0, 1}, {0.5, 5.5}, {2, 3}}, {{0, 6}}},
        {"apart and unsorted", {{4, 5}, {0, 1}, {2, 3}}, {{0, 1}, {2, 3}, {4, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OffsetRay ray;
        setSpans(ray, c.spans);
        ray.mergeOverlaps();
        EXPECT_EQ(spansOf(ray), c.expected);
    }
}

// Cutting a capsule out of a ray along either plane coordinate: an interval it covers goes,
// an end inside moves to the capsule's boundary, an interval it crosses in the middle splits.
TEST(OffsetRayTest, CapsuleCutsIntervals)
{
    struct Case
    {
        std::string name;
        Point2D a, b; // the segment, given along the ray at the ray's line
        Spans expected;
    };
    const std::vector<Case> cases = {
        {"covers the interval", {-1, 0}, {11, 0}, {}},
        {"inside the interval", {4, 0}, {6, 0}, {{0, 3}, {7, 10}}},
        {"over the start", {0, 0}, {1, 0}, {{2, 10}}},
        {"over the end", {9, 0}, {10, 0}, {{0, 8}}},
        {"beside the ray", {4, 2}, {6, 2}, {{0, 10}}},
        {"across the ray", {5, -3}, {5, 3}, {{0, 4}, {6, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Capsule2D alongU, alongV;
        for (Capsule2D *capsule : {&alongU, &alongV})
            capsule->setRadius(1);
        // The same geometry seen by a ray along u at v = 0 and by one along v at u = 0.
        alongU.setStart(c.a.x, c.a.y);
        alongU.setEnd(c.b.x, c.b.y);
        alongV.setStart(c.a.y, c.a.x);
        alongV.setEnd(c.b.y, c.b.x);
        alongU.prepare();
        alongV.prepare();
        OffsetRay first, second;
        setSpans(first, {{0, 10}});
        setSpans(second, {{0, 10}});
        first.subtractCapsuleAlongFirst(alongU, 0);
        second.subtractCapsuleAlongSecond(alongV, 0);
        EXPECT_EQ(spansOf(first), c.expected);
        EXPECT_EQ(spansOf(second), c.expected);
    }
}

// A perpendicular ray loses the chord of the tube around the segment at the plane.
TEST(OffsetRayTest, TubeCutsTheChordAtThePlane)
{
    struct Case
    {
        std::string name;
        Point2D at; // where the ray crosses the plane
        Spans spans;
        Spans expected;
    };
    const std::vector<Case> cases = {
        {"through the segment", {0, 0}, {{0, 10}}, {{0, 4}, {6, 10}}},
        {"off the segment", {0, 0.6}, {{0, 10}}, {{0, 4.2}, {5.8, 10}}},
        {"beyond the radius", {0, 1}, {{0, 10}}, {{0, 10}}},
        {"over a whole interval", {0, 0}, {{4.5, 5.5}, {7, 8}}, {{7, 8}}},
        {"over a start", {0, 0}, {{5, 10}}, {{6, 10}}},
        {"over an end", {0, 0}, {{0, 5}}, {{0, 4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OffsetRay ray;
        ray.setCoordinates(c.at.x, c.at.y);
        setSpans(ray, c.spans);
        ray.subtractTube({-1, 0}, {1, 0}, 1, 5);
        const Spans got = spansOf(ray);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-12);
            EXPECT_NEAR(got[i].second, c.expected[i].second, 1e-12);
        }
    }
}

// The complement within [lo, hi] holds the gaps; turning it back gives the intervals again.
TEST(OffsetRayTest, ComplementRoundTrip)
{
    struct Case
    {
        std::string name;
        Spans spans;
        Spans complement;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {{0, 10}}},
        {"two intervals", {{1, 2}, {3, 4}}, {{0, 1}, {2, 3}, {4, 10}}},
        {"touching the box", {{0, 10}}, {{0, 0}, {10, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OffsetRay ray;
        setSpans(ray, c.spans);
        ray.complement(0, 10);
        EXPECT_EQ(spansOf(ray), c.complement);
        ray.uncomplement();
        EXPECT_EQ(spansOf(ray), c.spans);
    }
}

// More intervals than an 8-bit count holds stay on the ray; lookups see all of them.
TEST(OffsetRayTest, HoldsHundredsOfIntervals)
{
    OffsetRay ray;
    for (int i = 0; i < 300; ++i)
        ray.addInterval(2 * i, 2 * i + 1);
    ASSERT_EQ(ray.count(), 300u);
    EXPECT_EQ(ray.intervalAt(598.5), ray.interval(299));
    EXPECT_EQ(ray.intervalAt(1.5), nullptr);
    ray.mergeOverlaps();
    EXPECT_EQ(ray.count(), 300u);
}
