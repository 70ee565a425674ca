#include "SupportLine.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using SupportGen::BaseLinePoint;
using SupportGen::SlaTriangle;
using SupportGen::SupportLine;

namespace {

// A fake ground whose outline lies `ahead` and `behind` of every point along the line
// asked about.
struct CrossingGround : public FakeGround
{
    bool outlineSegmentHit(const Point2D &point, const Point2D &direction, double (&out)[4]) const override
    {
        out[0] = point.x + direction.x * ahead;
        out[1] = point.y + direction.y * ahead;
        out[2] = point.x - direction.x * behind;
        out[3] = point.y - direction.y * behind;
        return hasOutline;
    }
    double ahead = 3, behind = 3;
    bool hasOutline = true;
};

// A wall on a straight line along x whose points stay as given.
struct CrossedWall
{
    explicit CrossedWall(double length)
    {
        wall.setSurface(&ground);
        wall.validateParameters();
        wall.addBaseLines({{0, 0}, {length / 3, 0}, {2 * length / 3, 0}, {length, 0}});
        wall.computeSideDirections();
        wall.computePointHeights();
    }
    BaseLinePoint *firstPoint() const { return linePoints(wall)[0]; }

    CrossingGround ground;
    SupportLine wall;
};

std::pair<double, double> spanInY(const std::vector<SlaTriangle *> &group)
{
    double low = 1e300, high = -1e300;
    for (const SlaTriangle *t : group)
        for (int i = 0; i < 3; ++i) {
            low = std::min(low, t->vertexPosition(i)->y);
            high = std::max(high, t->vertexPosition(i)->y);
        }
    return {low, high};
}

// The panel is a sound sheet facing one way, across the panel.
void expectFlatSheet(const std::vector<SlaTriangle *> &group, const Point3d &facing)
{
    expectSoundSheet(group);
    for (const SlaTriangle *t : group)
        EXPECT_GT(t->normal().dot(facing), 0.99);
}

} // namespace

TEST(WallCrossLinesTest, PlacesCrossLinesEveryInterval)
{
    CrossedWall crossed(12);
    crossed.wall.buildCrossLines();
    const auto &places = crossed.wall.crossLinePlaces();
    ASSERT_EQ(places.size(), 2u);
    EXPECT_NEAR(places[0].position.x, 5, 1e-9);
    EXPECT_NEAR(places[1].position.x, 10, 1e-9);
    ASSERT_EQ(crossed.wall.crossLineGroups().size(), 2u);
    for (const auto &group : crossed.wall.crossLineGroups()) {
        ASSERT_TRUE(group);
        expectFlatSheet(*group, {-1, 0, 0});
    }
}

// Centred on the wall when one side is much shorter, kept off the outline by the XY offset
// 0.5, cut to the longest cross line around the wall, left out when too narrow.
TEST(WallCrossLinesTest, FitsEachCrossLineBetweenTheOutlineCrossings)
{
    struct Case
    {
        const char *name;
        double ahead, behind;
        bool built;
        double reach; // each side of the base line
    };
    const Case cases[] = {
        {"crossings 1 and 8 away", 1, 8, true, 0.5},
        {"crossings 8 and 1 away", 8, 1, true, 0.5},
        {"crossings 20 and 20 away, longest 10", 20, 20, true, 5},
        {"crossings 0.9 apart", 0.45, 0.45, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrossedWall crossed(7);
        crossed.ground.ahead = c.ahead;
        crossed.ground.behind = c.behind;
        crossed.wall.buildCrossLines();
        const auto &groups = crossed.wall.crossLineGroups();
        ASSERT_EQ(groups.size(), c.built ? 1u : 0u);
        EXPECT_EQ(crossed.wall.crossLinePlaces().size(), groups.size());
        if (!c.built)
            continue;
        ASSERT_TRUE(groups[0]);
        const auto span = spanInY(*groups[0]);
        EXPECT_NEAR(span.first, -c.reach, 1e-9);
        EXPECT_NEAR(span.second, c.reach, 1e-9);
        expectFlatSheet(*groups[0], {-1, 0, 0});
    }
}

TEST(WallCrossLinesTest, PlacesWithoutOutlineGetANullEntryAndStayPickable)
{
    CrossedWall crossed(12);
    crossed.ground.hasOutline = false;
    crossed.wall.buildCrossLines();
    ASSERT_EQ(crossed.wall.crossLineGroups().size(), 2u);
    EXPECT_FALSE(crossed.wall.crossLineGroups()[0]);
    EXPECT_EQ(crossed.wall.markAtPoint({5, 0.5, 0}), 1);
}

// Roles 1 to 3 are never validated: an interval or width that is not positive and finite
// builds no cross line, leaves nothing to pick and says so.
TEST(WallCrossLinesTest, RefusesCrossLineValuesThatAreNotLengths)
{
    struct Case
    {
        const char *name;
        double interval, least, most;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"zero interval", 0, 0.5, 10},       {"negative interval", -5, 0.5, 10},
        {"interval not a number", nan, 0.5, 10}, {"infinite interval", INFINITY, 0.5, 10},
        {"tiny interval", 1e-12, 0.5, 10},   {"zero least width", 5, 0, 10},
        {"longest not a number", 5, 0.5, nan},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrossedWall crossed(12);
        SupportLine &wall = crossed.wall;
        wall.setCrossLineInterval(c.interval);
        wall.setMinCrossLineWidth(c.least);
        wall.setMaxCrossLineWidth(c.most);
        LogCapture log;
        wall.buildCrossLines();
        EXPECT_TRUE(wall.crossLineGroups().empty());
        EXPECT_TRUE(wall.crossLinePlaces().empty());
        EXPECT_EQ(log.linesWith("no cross lines built"), 1);
        EXPECT_FALSE(wall.containsPoint({5, 0.3, 0}));
        EXPECT_EQ(wall.markAtPoint({5, 0.3, 0}), 0);
    }
}

// Teeth spread evenly from end to end: 7.2 holds two (the rest 0.2 is no room for a third),
// 5.6 apart; 7.9 three, 2.75 apart.
TEST(WallCrossLinesTest, SpreadsAStraightPanelsTeethFromEndToEnd)
{
    struct Case
    {
        const char *name;
        double length;
        std::vector<double> starts;
    };
    const Case cases[] = {{"7.2 long", 7.2, {0, 6.4}}, {"7.9 long", 7.9, {0, 3.55, 7.1}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrossedWall crossed(12);
        SupportLine &wall = crossed.wall;
        wall.buildStraightPanel({1, 0}, {c.length, 0}, {0, 0}, crossed.firstPoint());
        ASSERT_EQ(wall.crossLineGroups().size(), 1u);
        const auto &group = *wall.crossLineGroups()[0];
        std::vector<double> tips;
        for (const SlaTriangle *t : group)
            for (int i = 0; i < 3; ++i)
                if (std::fabs(t->vertexPosition(i)->z - 10.05) < 1e-9)
                    tips.push_back(t->vertexPosition(i)->x);
        std::sort(tips.begin(), tips.end());
        tips.erase(std::unique(tips.begin(), tips.end(), [](double a, double b) { return std::fabs(a - b) < 1e-9; }),
                   tips.end());
        ASSERT_EQ(tips.size(), 2 * c.starts.size());
        for (std::size_t k = 0; k < c.starts.size(); ++k) {
            EXPECT_NEAR(tips[2 * k], c.starts[k] + 0.325, 1e-9);
            EXPECT_NEAR(tips[2 * k + 1], c.starts[k] + 0.475, 1e-9);
        }
        expectFlatSheet(group, {0, 1, 0});
    }
}

// Every form a straight panel takes, on the platform and on the object (its top at 3,
// the surface at 10): one group of the form's triangles, a flat sheet, and thickened one
// closed solid.
TEST(WallCrossLinesTest, BuildsEveryFormOfStraightPanelAsOneClosedPiece)
{
    struct Case
    {
        const char *name;
        double length, surface, object;
        std::size_t triangles;
    };
    const Case cases[] = {
        {"tiny quad", 0.1, 10, -1, 2},
        {"short, on the platform (S6)", 0.5, 10, -1, 4},
        {"short and low", 0.5, 2, -1, 4},
        {"short, on the object under both tip corners (S8)", 0.5, 10, 3, 6},
        {"one tooth, on the platform", 2, 10, -1, 6},
        {"one tooth, on the object", 2, 10, 3, 10},
        {"three teeth, on the platform", 7.9, 10, -1, 12},
        {"three teeth, on the object", 7.9, 10, 3, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrossedWall crossed(12);
        crossed.ground.surface = c.surface;
        crossed.ground.object = c.object;
        crossed.ground.objectFrom = c.object > 0 ? -1e9 : 1e9;
        SupportLine &wall = crossed.wall;
        wall.buildStraightPanel({1, 0}, {c.length, 0}, {0, 0}, crossed.firstPoint());
        ASSERT_EQ(wall.crossLineGroups().size(), 1u);
        ASSERT_TRUE(wall.crossLineGroups()[0]);
        const auto &group = *wall.crossLineGroups()[0];
        EXPECT_EQ(group.size(), c.triangles);
        expectFlatSheet(group, {0, 1, 0});
        const ReadBack solid = exportedWall(wall);
        expectClosedSolids(solid);
        EXPECT_EQ(solid.shells, 1u);
    }
}

// A panel whose end is not under the surface builds nothing.
TEST(WallCrossLinesTest, BuildsNoPanelWithAnEndOffTheSurface)
{
    CrossedWall crossed(12);
    crossed.ground.surfaceTo = 5;
    crossed.wall.buildStraightPanel({1, 0}, {7, 0}, {0, 0}, crossed.firstPoint());
    EXPECT_TRUE(crossed.wall.crossLineGroups().empty());
}
