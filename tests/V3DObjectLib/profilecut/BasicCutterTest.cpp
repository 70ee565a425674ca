/*
 * Checks the cutter's geometry on small hand-made polygons, with no mesh involved. Most tests aim
 * a cutter along -z, give it a square profile and then ask it about points, areas or offsets.
 * Tables of cases run through one loop under SCOPED_TRACE, so a failure names the case it came
 * from. The crossing and splitting tests call static functions and need no cutter. Where the
 * answer depends on the winding, the outlines start from a counter-clockwise square, and the
 * expected result says which way the output must turn.
 */
#include "BasicCutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The toothed cutter's settings, profile cleaning, inside tests and polygon operations.

namespace {

using Polygon = BasicCutter::Polygon;

// The square [x0, x1] × [y0, y1] at z = 0, counter-clockwise seen from above.
Polygon square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

// A cutter looking down (along -z), as the stage's profiles are turned for.
BasicCutter &lookingDown(BasicCutter &cutter)
{
    // Hands back the caller's own cutter, so a test can aim it and set its profile in one
    // expression.
    cutter.setDirection({0, 0, -1});
    return cutter;
}

// Dropping the sign makes a clockwise offset and a counter-clockwise profile measure alike, so the
// area checks say nothing about the winding; that is tested separately.
double polygonArea(const BasicCutter &cutter, const Polygon &polygon) { return std::fabs(cutter.doubledArea(polygon)) / 2; }

} // namespace

TEST(BasicCutterTest, DirectionChoosesTheProjectionAxesWithTheTiesOfDominantAxis)
{
    // The axis with the largest absolute component wins and the other two follow in ascending
    // order. On a tie the lower axis wins: {1, -1, 1} gives 0, and {0, 2, -2} gives 1.
    struct Case
    {
        const char *name;
        Point3d direction;
        int dominant, h, l;
    } cases[] = {
        {"along x", {2, 1, -1}, 0, 1, 2},   {"along y", {0, -3, 1}, 1, 0, 2},     {"along z", {0, 0, -1}, 2, 0, 1},
        {"x wins all ties", {1, -1, 1}, 0, 1, 2}, {"y wins over z", {0, 2, -2}, 1, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BasicCutter cutter;
        cutter.setDirection(c.direction);
        EXPECT_EQ(cutter.dominantAxis(), c.dominant);
        EXPECT_EQ(cutter.abscissaAxis(), c.h);
        EXPECT_EQ(cutter.ordinateAxis(), c.l);
    }
}

TEST(BasicCutterTest, ProfileCleaningDropsRepeatsStraightRunsAndSpikes)
{
    // The repeated point is 5e-7 away from its neighbour, so cleaning works with a tolerance and
    // not by exact equality. Removing the spike's tip (1, 2) leaves (1, 1) twice in a row, so one
    // of the two has to go as well: six points become four. A line that only runs back and forth
    // encloses nothing and must end up empty.
    struct Case
    {
        const char *name;
        Polygon given;
        Polygon kept;
    } cases[] = {
        {"repeated point", {{0, 0, 0}, {1, 0, 0}, {1, 0, 5e-7}, {1, 1, 0}, {0, 1, 0}}, square(0, 0, 1, 1)},
        {"straight run", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, square(0, 0, 1, 1)},
        {"spike back", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}, {1, 1, 0}, {0, 1, 0}}, square(0, 0, 1, 1)},
        {"repeat across the closing edge", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, square(0, 0, 1, 1)},
        {"back-and-forth line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BasicCutter cutter;
        cutter.setProfile(c.given);
        // Equal sizes are asserted first: with the kept points all distinct, finding each of them
        // then proves that no other point is left over.
        ASSERT_EQ(cutter.profile().size(), c.kept.size());
        // The cleaning keeps the order; only where the polygon starts may differ.
        for (const Point3d &p : c.kept) {
            bool found = false;
            for (const Point3d &q : cutter.profile())
                found = found || q.isSame(p);
            EXPECT_TRUE(found) << p.x << "," << p.y;
        }
    }
}

TEST(BasicCutterTest, InsideTestsProjectAlongTheDirectionAndTakeEdgesHalfOpen)
{
    BasicCutter cutter;
    lookingDown(cutter).setProfile(square(0, 0, 1, 1));
    // Half-open edges give a point on a border shared by two stacked regions to just one of them:
    // y = 0 belongs to this square, y = 1 to the one above it.
    struct Case
    {
        const char *name;
        Point3d point;
        bool outside;
    } cases[] = {
        {"inside", {0.5, 0.5, 0}, false},
        {"inside, far along the direction", {0.5, 0.5, -40}, false},
        {"outside", {1.5, 0.5, 3}, true},
        {"on the lower edge counts inside", {0.5, 0, 0}, false},
        {"on the upper edge counts outside", {0.5, 1, 0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cutter.isOutside(c.point), c.outside);
        EXPECT_EQ(cutter.isInsideCutRegion(c.point), !c.outside); // no clearance: the profile
    }
    // A cutter without a profile has no inside, so even the origin is outside.
    BasicCutter empty;
    EXPECT_TRUE(lookingDown(empty).isOutside({0, 0, 0}));
}

TEST(BasicCutterTest, WithAClearanceTheCutRegionIsInsideTheClearancePolygons)
{
    BasicCutter cutter;
    lookingDown(cutter).setProfile(square(0, 0, 40, 40));
    // Setting the clearance does not fill the polygons here; they are built by the explicit call
    // that follows, and the cut region is asked for only after it.
    cutter.setClearance(0.2);
    cutter.buildClearancePolygons();
    ASSERT_EQ(cutter.clearancePolygons().size(), 1u);
    // Each side moves in by 0.2, so the side length is 40 - 2 * 0.2 = 39.6.
    EXPECT_NEAR(polygonArea(cutter, cutter.clearancePolygons().front()), 39.6 * 39.6, 1e-6);
    EXPECT_TRUE(cutter.isInsideCutRegion({20, 20, 0}));
    // The strip lies between the profile and the clearance polygon. At x = 0.1 the point is inside
    // the profile but short of 0.2, so it is neither outside nor in the cut region.
    EXPECT_FALSE(cutter.isInsideCutRegion({0.1, 20, 0})) << "in the strip";
    EXPECT_FALSE(cutter.isOutside({0.1, 20, 0}));
    EXPECT_FALSE(cutter.isInsideCutRegion({-1, 20, 0}));
}

TEST(BasicCutterTest, SegmentsCrossOnlyStrictlyInsideBoth)
{
    // Both parameters must lie strictly between the ends. In the last case the lines meet at (1,
    // 1), halfway along the first segment but at twice the length of the second, so there is no
    // crossing.
    struct Case
    {
        const char *name;
        Point3d a0, a1, b0, b1;
        bool crosses;
    } cases[] = {
        {"cross", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, true},
        {"meeting at an end point", {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, false},
        {"touching the other's inside with an end", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, false},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false},
        {"collinear overlapping", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false},
        {"lines cross beyond the second", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0.5, 1.5, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Point3d x;
        EXPECT_EQ(BasicCutter::segmentsIntersect(c.a0, c.a1, c.b0, c.b1, x), c.crosses);
        // The crossing point is looked at only after a hit; for the other cases the test expects
        // nothing of x.
        if (c.crosses) {
            EXPECT_TRUE(x.isSame({1, 1, 0}));
        }
    }
}

TEST(BasicCutterTest, OrientationFollowsTheSignedAreaAndFallsBackForAFlatPolygon)
{
    BasicCutter cutter;
    lookingDown(cutter);
    const Polygon ccw = square(0, 0, 1, 1);
    const Polygon cw(ccw.rbegin(), ccw.rend());
    // Its doubled area is 1 * 0.0001 = 0.0001, small enough to count as flat, so the second
    // argument becomes the answer.
    const Polygon flat{{0, 0, 0}, {1, 0, 0}, {2, 0.0001, 0}};
    EXPECT_TRUE(cutter.isCounterClockwise(ccw, false));
    // The fallback passed here is the opposite of the expected answer, as in the line above, so
    // neither check can pass by falling back.
    EXPECT_FALSE(cutter.isCounterClockwise(cw, true));
    EXPECT_TRUE(cutter.isCounterClockwise(flat, true));
    EXPECT_FALSE(cutter.isCounterClockwise(flat, false));
    EXPECT_DOUBLE_EQ(cutter.doubledArea(ccw), 2);
}

TEST(BasicCutterTest, AFigureEightSplitsIntoTwoTrianglesAtTheCrossing)
{
    // In a triangle every two edges share a corner, so there is no pair that could cross, and the
    // polygon must stay untouched.
    Polygon triangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_FALSE(BasicCutter::splitAtSelfIntersection(triangle));
    EXPECT_EQ(triangle.size(), 3u);

    // Edge 0, from (0, 0) to (1, 1), crosses edge 2, from (1, 0) to (0, 1), at (0.5, 0.5). Points
    // 1 and 2 leave with the loop, and the crossing takes their place in the polygon, so it
    // appears in both halves.
    Polygon eight{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::optional<Polygon> loop = BasicCutter::splitAtSelfIntersection(eight);
    ASSERT_TRUE(loop);
    ASSERT_EQ(loop->size(), 3u);
    ASSERT_EQ(eight.size(), 3u);
    const Point3d crossing{0.5, 0.5, 0};
    EXPECT_TRUE((*loop)[0].isSame({1, 1, 0}));
    EXPECT_TRUE((*loop)[1].isSame({1, 0, 0}));
    EXPECT_TRUE((*loop)[2].isSame(crossing));
    EXPECT_TRUE(eight[0].isSame({0, 0, 0}));
    EXPECT_TRUE(eight[1].isSame(crossing));
    EXPECT_TRUE(eight[2].isSame({0, 1, 0}));
    EXPECT_FALSE(BasicCutter::splitAtSelfIntersection(eight));
}

TEST(BasicCutterTest, SplittingFindsTheFirstCrossingAsATestOfEveryPairDoes)
{
    // Zigzags of pseudo-random points cross themselves many times; each split must cut off
    // the loop at the first crossing in edge order, as a test of every pair finds it.
    std::uint32_t seed = 12345;
    // The fixed seed repeats the same zigzags on every run. The shift keeps the upper 24 bits, and
    // dividing by 2^24 gives values from 0 up to but not including 10.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24) * 10;
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Polygon polygon;
        for (int k = 0; k < 12; ++k)
            polygon.push_back({next(), next(), 0});
        // A split removes at least one point, because crossing edges are at least two apart, so
        // the loop ends even if every round finds a crossing.
        while (polygon.size() > 3) {
            Polygon expected = polygon;
            std::optional<Polygon> expectedLoop;
            const std::size_t n = expected.size();
            Point3d x;
            // Neighbouring edges share a point and are skipped by starting at i + 2. For i = 0 the
            // closing edge n - 1 is a neighbour too, hence the shorter limit.
            for (std::size_t i = 0; i + 1 < n && !expectedLoop; ++i)
                for (std::size_t j = i + 2; j < (i == 0 ? n - 1 : n) && !expectedLoop; ++j)
                    if (BasicCutter::segmentsIntersect(expected[i], expected[i + 1], expected[j], expected[(j + 1) % n], x)) {
                        // For i = 1 and j = 4, points 2, 3 and 4 go into the loop, followed by the
                        // crossing.
                        expectedLoop = Polygon(expected.begin() + std::ptrdiff_t(i + 1), expected.begin() + std::ptrdiff_t(j + 1));
                        expectedLoop->push_back(x);
                        // In the same example points 3 and 4 are erased and slot 2 is overwritten
                        // with the crossing. The loop has to be copied out before this.
                        expected.erase(expected.begin() + std::ptrdiff_t(i + 2), expected.begin() + std::ptrdiff_t(j + 1));
                        expected[i + 1] = x;
                    }
            const std::optional<Polygon> loop = BasicCutter::splitAtSelfIntersection(polygon);
            ASSERT_EQ(bool(loop), bool(expectedLoop));
            if (!loop)
                break;
            EXPECT_EQ(loop->size(), expectedLoop->size());
            ASSERT_EQ(polygon.size(), expected.size());
            for (std::size_t k = 0; k < polygon.size(); ++k)
                EXPECT_TRUE(polygon[k].isSame(expected[k]));
        }
    }
}

TEST(BasicCutterTest, OffsetMovesEveryEdgeByTheDistanceTowardTheTurn)
{
    // A straight run (the middle of the lower side) moves sideways by exactly the distance,
    // to the same side as the miter corners: inside for this counter-clockwise outline.
    BasicCutter cutter;
    // The outline goes straight to offsetPolygon, because setProfile would clean the middle point
    // (1, 0) away; the profile is the same square without it.
    const Polygon outline{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    lookingDown(cutter).setProfile(square(0, 0, 2, 2));
    std::vector<Polygon> out;
    ASSERT_EQ(cutter.offsetPolygon(outline, 0.1, out), 1u);
    const Polygon &offset = out.front();
    ASSERT_EQ(offset.size(), 5u);
    bool straightRunFound = false;
    for (const Point3d &p : offset) {
        straightRunFound = straightRunFound || p.isSame({1, 0.1, 0});
        EXPECT_TRUE(p.x > 0.09 && p.x < 1.91 && p.y > 0.09 && p.y < 1.91) << p.x << "," << p.y;
    }
    EXPECT_TRUE(straightRunFound);
    EXPECT_NEAR(polygonArea(cutter, offset), 1.8 * 1.8, 1e-6);
    // The area check above rules out a flat offset, so this compares real windings and not the two
    // fallbacks.
    EXPECT_NE(cutter.isCounterClockwise(offset, false), cutter.isCounterClockwise(cutter.profile(), true))
        << "the offset is handed over reversed";

    std::vector<Polygon> none;
    // The return value is not the number of polygons: two points give 2 while the list stays
    // empty.
    EXPECT_EQ(cutter.offsetPolygon({{0, 0, 0}, {1, 0, 0}}, 0.1, none), 2u);
    EXPECT_TRUE(none.empty());
}

TEST(BasicCutterTest, TheOffsetDropsTheLoopsWhereItFoldsOver)
{
    // A tooth below the lower side, too narrow for an offset of 1, folds over: the loops
    // turned as the profile is go, the loops kept all turn the other way and none reaches
    // into the tooth.
    BasicCutter cutter;
    // The tooth is about 1 wide at its mouth, while an offset of 1 from both flanks would need
    // about 2.
    const Polygon toothed{{0, 0, 0}, {4.5, 0, 0}, {5, -1, 0}, {5.5, 0.3, 0}, {10, 0.3, 0}, {10, 10, 0}, {0, 10, 0}};
    lookingDown(cutter).setProfile(toothed);
    std::vector<Polygon> out;
    cutter.offsetPolygon(toothed, 1, out);
    ASSERT_FALSE(out.empty());
    for (const Polygon &loop : out) {
        EXPECT_FALSE(cutter.isCounterClockwise(loop, false));
        // The lower side left of the tooth lies at y = 0 and the right one at 0.3, so their
        // offsets lie at 1 and 1.3. A point below 1 would come from the folded tooth; 1e-9 allows
        // for rounding.
        for (const Point3d &p : loop)
            EXPECT_GE(p.y, 1 - 1e-9) << p.x;
    }
}
