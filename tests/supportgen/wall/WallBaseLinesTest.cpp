#include "SupportLine.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using SupportGen::SupportLine;

namespace {

// Flag words of base-line points: bit 0 lattice end, 1 link end, 2 link start, 3 cell
// boundary.
constexpr unsigned End = 1, LinkEnd = 2, LinkStart = 4, Boundary = 8;

struct Expected
{
    double x;
    unsigned flags;
};

void expectLine(const SupportLine &wall, const std::vector<Expected> &expected)
{
    const std::vector<SupportGen::BaseLinePoint *> points = linePoints(wall);
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_NEAR(points[i]->position()->x, expected[i].x, 1e-9);
        EXPECT_EQ(points[i]->position()->y, 0.0);
        EXPECT_EQ(flagWord(points[i]) & 0xfu, expected[i].flags);
    }
}

// A wall of link width 1 and beam width 1 on one polyline, resampled.
void resampleOn(SupportLine &wall, double thickness, const std::vector<Point2D> &polyline)
{
    wall.setThickness(thickness);
    wall.addBaseLines(polyline);
    wall.resampleBaseLines();
}

const double Third = 10.0 / 3;

} // namespace

TEST(WallBaseLinesTest, TakesPointsFartherThanATenthOfTheHalfWidth)
{
    SupportLine wall;
    wall.addBaseLines({{0, 0}, {0.1, 0}, {10, 0}});
    ASSERT_EQ(wall.baseLines().size(), 1u);
    EXPECT_EQ(linePoints(wall).size(), 2u);
    EXPECT_EQ(wall.lineLengths().front(), 10.0);

    wall.addBaseLines({{0, 0}, {0.2, 0}});
    wall.addBaseLines({{5, 5}});
    wall.addBaseLines({});
    EXPECT_EQ(wall.baseLines().size(), 1u) << "lines left with one point are not kept";
}

// Points that are not finite would make the pattern walk endless; such a polyline is
// refused whole, as is any point a role-2 wall got from picks.
TEST(WallBaseLinesTest, RefusesPolylinesWithPointsThatAreNotFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const Point2D bad : {Point2D(nan, 0), Point2D(5, inf)}) {
        LogCapture log;
        SupportLine wall;
        wall.setWallRole(2);
        wall.addBaseLines({{0, 0}, bad, {10, 0}});
        EXPECT_TRUE(wall.baseLines().empty());
        EXPECT_TRUE(wall.sourcePolyline().empty());
        EXPECT_EQ(log.linesWith("not finite"), 1);
    }
}

TEST(WallBaseLinesTest, LaysTheLatticePatternOntoTheLine)
{
    SCOPED_TRACE("end piece 0.4: the last link end is cut back to 19.6 and is the end point");
    SupportLine wall;
    resampleOn(wall, 0.4, {{0, 0}, {20, 0}});
    EXPECT_DOUBLE_EQ(wall.cellLength(), 20.0 / 6);
    std::vector<Expected> expected = {{0, 0}, {0.4, End | LinkStart | Boundary}, {0.9, LinkStart}};
    for (int k = 1; k <= 5; ++k) {
        const double boundary = 0.4 + k * Third;
        expected.push_back({boundary - 0.5, LinkEnd});
        expected.push_back({boundary, Boundary});
        expected.push_back({boundary + 0.5, LinkStart});
    }
    expected.push_back({19.6, End | LinkEnd});
    expected.push_back({20, 0});
    expectLine(wall, expected);
}

TEST(WallBaseLinesTest, MovesTheLastPointOntoALinkEndItFallsOn)
{
    SupportLine wall;
    resampleOn(wall, 0.5, {{0, 0}, {20, 0}});
    std::vector<Expected> expected = {{0, 0}, {0.5, End | LinkStart | Boundary}, {1.0, LinkStart}};
    for (int k = 1; k <= 5; ++k) {
        const double boundary = 0.5 + k * Third;
        expected.push_back({boundary - 0.5, LinkEnd});
        expected.push_back({boundary, Boundary});
        expected.push_back({boundary + 0.5, k == 5 ? LinkStart | End : LinkStart});
    }
    expected.push_back({20, LinkEnd});
    expectLine(wall, expected);
}

// Short first segments: the points within the end piece go, the first one past it is
// moved back onto it and starts the lattice without a link start of its own.
TEST(WallBaseLinesTest, TrimsShortFirstSegmentsToTheEndPiece)
{
    SupportLine wall;
    wall.setBaseDiamondWidth(1);
    wall.setLinkWidth(0.6);
    resampleOn(wall, 0.5, {{0, 0}, {0.1, 0}, {0.3, 0}, {10, 0}});
    const std::vector<SupportGen::BaseLinePoint *> points = linePoints(wall);
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points[0]->position()->x, 0.0);
    EXPECT_NEAR(points[1]->position()->x, 0.5, 1e-12);
    EXPECT_EQ(flagWord(points[1]) & 0xfu, End | Boundary);
    EXPECT_NEAR(points[2]->position()->x, 0.8, 1e-12) << "the first link start, 0.3 on";
}

// A traced point 0.005 past a pattern distance takes its place: the pattern is the same as
// on the straight line, with no point inserted beside it.
TEST(WallBaseLinesTest, SnapsAPointJustPastAPatternDistanceOntoIt)
{
    SupportLine straight, traced;
    resampleOn(straight, 0.4, {{0, 0}, {20, 0}});
    resampleOn(traced, 0.4, {{0, 0}, {0.4 + Third + 0.005, 0}, {20, 0}});
    const std::vector<SupportGen::BaseLinePoint *> a = linePoints(straight), b = linePoints(traced);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i]->position()->x, b[i]->position()->x, 1e-9);
        EXPECT_EQ(flagWord(a[i]), flagWord(b[i]));
    }
}

// Lines the validation never saw: values that would divide by zero or need millions of
// cells leave the line as traced, with a log line; a half width the link width raises past
// the line's length still gives one whole cell.
TEST(WallBaseLinesTest, RefusesPatternsThatCannotBeLaid)
{
    struct Case
    {
        std::string name;
        double thickness, linkWidth, diamondWidth, length;
        const char *logWord; // null: laid
    };
    const Case cases[] = {
        {"a zero thickness gives no end piece", 0, 1, 6, 20, "positive length"},
        {"a negative thickness", -0.5, 1, 6, 20, "positive length"},
        {"an infinite link width", 0.5, std::numeric_limits<double>::infinity(), 6, 20, "positive length"},
        {"over a million cells", 0.5, 2e-6, 4e-6, 10, "cells"},
        {"a half width raised past the line", 0.5, 1, 2, 1.02, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        SupportLine wall;
        wall.setLinkWidth(c.linkWidth);
        wall.setBaseDiamondWidth(c.diamondWidth);
        resampleOn(wall, c.thickness, {{0, 0}, {c.length, 0}});
        for (const SupportGen::BaseLinePoint *p : linePoints(wall))
            EXPECT_TRUE(std::isfinite(p->position()->x));
        if (c.logWord) {
            EXPECT_EQ(log.linesWith(c.logWord), 1);
            EXPECT_EQ(linePoints(wall).size(), 2u);
        } else {
            EXPECT_TRUE(log.lines.empty());
            EXPECT_DOUBLE_EQ(wall.cellLength(), c.length);
        }
    }
}

TEST(WallBaseLinesTest, SideDirectionsPointRightOfTravel)
{
    FakeGround ground;
    SupportLine wall;
    wall.setSurface(&ground);
    wall.addBaseLines({{0, 0}, {10, 0}, {10, 10}});
    wall.build();
    const double half = std::sqrt(0.5);
    for (const SupportGen::BaseLinePoint *p : linePoints(wall)) {
        const Point2D &xy = *p->position();
        const Point2D &side = *p->offsetPosition();
        SCOPED_TRACE("at " + std::to_string(xy.x) + ", " + std::to_string(xy.y));
        if (xy.y == 0 && xy.x < 10) {
            EXPECT_NEAR(side.x, 0, 1e-12);
            EXPECT_NEAR(side.y, -1, 1e-12);
        } else if (xy.y == 0) {
            EXPECT_NEAR(side.x, half, 1e-12);
            EXPECT_NEAR(side.y, -half, 1e-12);
        } else {
            EXPECT_NEAR(side.x, 1, 1e-12);
            EXPECT_NEAR(side.y, 0, 1e-12);
        }
    }
}

// The top comes from the surface above, else from the outline crossing, else from the
// surface's lowest corner; the foot from the object below (straight down, else near the
// line), lifted by the base height.
TEST(WallBaseLinesTest, MeasuresTopAndFootOfEveryPoint)
{
    struct Case
    {
        std::string name;
        double surfaceFrom;
        bool hasCrossing;
        double object;
        bool nearOnly;
        double top, bottom;
    };
    const Case cases[] = {
        {"under the surface, on the platform", -1e9, false, -1, false, 7.05, -1},
        {"the object 0.2 below the surface", -1e9, false, 9.8, false, 7.05, 9.8 + 2.95},
        {"the object found only near the line", -1e9, false, 4, true, 7.05, 4 + 2.95},
        {"not under the surface: the outline crossing", 1e9, true, -1, false, 6 - 2.95, -1},
        {"not under the surface: the lowest corner", 1e9, false, -1, false, 1 - 2.95, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeGround ground;
        ground.surfaceFrom = c.surfaceFrom;
        ground.hasCrossing = c.hasCrossing;
        ground.crossing = 6;
        ground.lowestCorner = 1;
        ground.object = c.object;
        ground.objectFrom = -1e9;
        ground.nearOnly = c.nearOnly;
        SupportLine wall;
        wall.setSurface(&ground);
        wall.addBaseLines({{0, 0}, {10, 0}});
        wall.build();
        for (const SupportGen::BaseLinePoint *p : linePoints(wall)) {
            EXPECT_NEAR(p->topZ(), c.top, 1e-12);
            EXPECT_NEAR(p->bottomZ(), c.bottom, 1e-12);
        }
    }
}

// Beside a change between platform and object the foot is lifted onto the object: the
// platform points before the first object point take its foot while the path to them is
// under 1.3 x thickness (the point reached when it runs out is the last one lifted), and
// bit 8 marks the platform point at the change.
TEST(WallBaseLinesTest, LiftsTheFootBesideAChangeOntoTheObject)
{
    FakeGround ground;
    ground.object = 3;
    ground.objectFrom = 10.2;
    SupportLine wall;
    wall.setSurface(&ground);
    resampleOn(wall, 0.5, {{0, 0}, {20, 0}});
    wall.computePointHeights();
    const std::vector<SupportGen::BaseLinePoint *> points = linePoints(wall);
    const double foot = 3 + 2.95;
    for (const SupportGen::BaseLinePoint *p : points) {
        const double x = p->position()->x;
        SCOPED_TRACE("at " + std::to_string(x));
        const bool lifted = x > 7.6 || std::fabs(x - 7.6667) < 1e-3;
        EXPECT_EQ(p->bottomZ(), lifted ? foot : -1.0);
        EXPECT_EQ(p->flag8(), std::fabs(x - 10) < 1e-9);
    }
}

// Coming off the object, the first platform points keep the object's foot over the same
// distance; each of them, and the platform point after the last, stands beside the change.
TEST(WallBaseLinesTest, KeepsTheFootOnTheObjectPastItsEnd)
{
    struct OffObject : FakeGround
    {
        double objectHeightBelow(const Point3d &p, double, double) const override { return p.x < 10.2 ? 3 : -1; }
    } ground;
    SupportLine wall;
    wall.setSurface(&ground);
    resampleOn(wall, 0.5, {{0, 0}, {20, 0}});
    wall.computePointHeights();
    for (const SupportGen::BaseLinePoint *p : linePoints(wall)) {
        const double x = p->position()->x;
        SCOPED_TRACE("at " + std::to_string(x));
        const bool onObject = x < 10.2, keeps = std::fabs(x - 10.5) < 1e-9 || std::fabs(x - 11) < 1e-9;
        EXPECT_EQ(p->bottomZ(), onObject || keeps ? 3 + 2.95 : -1.0);
        EXPECT_EQ(p->flag8(), keeps || std::fabs(x - 10 - Third) < 1e-9);
    }
}

// A trace that folds back on itself after its start point, leaving less than one end piece
// of 2 there. The end piece walk stops at the start point, so the line keeps its lattice
// start and every point stays finite.
TEST(WallBaseLinesTest, KeepsTheStartOfALineFoldedBackOnItself)
{
    const std::vector<Point2D> folded = {{0, 0},    {0.5, 0}, {1, 0},    {1.5, 0}, {2.4, 0},
                                         {2.09, 0}, {2.4, 0}, {2.09, 0}, {2.4, 0}};
    SupportLine wall;
    wall.setLinkWidth(2);
    wall.setBeamWidth(2);
    resampleOn(wall, 2, folded);
    ASSERT_EQ(wall.baseLines().size(), 1u);
    const std::vector<SupportGen::BaseLinePoint *> points = linePoints(wall);
    int starts = 0;
    for (const SupportGen::BaseLinePoint *p : points) {
        EXPECT_TRUE(std::isfinite(p->position()->x));
        starts += p->flag0() && p->flag3() ? 1 : 0;
    }
    EXPECT_EQ(starts, 1);
    EXPECT_GE(points.size(), 2u);
}
