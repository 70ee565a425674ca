#include "SupportLine.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using SupportGen::BaseLinePoint;
using SupportGen::SlaTriangle;
using SupportGen::SupportLine;

namespace {

// The 20 mm line (0,0)-(20,0) resampled under a flat fake surface at `surface`, its heights
// found: on the platform, or on an object whose top is at `object`.
struct BeamWall
{
    explicit BeamWall(double surface = 10, double object = -1)
    {
        ground.surface = surface;
        ground.object = object;
        ground.objectFrom = object > 0 ? -1e9 : 1e9;
        wall.setSurface(&ground);
        wall.validateParameters();
        wall.addBaseLines({{0, 0}, {20, 0}});
        wall.resampleBaseLines();
        wall.computeSideDirections();
        wall.computePointHeights();
    }
    // The pairs from the start point to the end point.
    std::size_t latticePairs() const
    {
        const std::vector<BaseLinePoint *> points = linePoints(wall);
        std::size_t pairs = 0;
        for (std::size_t i = 2; i < points.size(); ++i) {
            ++pairs;
            if (points[i]->flag0())
                break;
        }
        return pairs;
    }

    FakeGround ground;
    SupportLine wall;
};


} // namespace

TEST(WallBeamsTest, LaysTopBeamsFromStartToEndAndBottomBeamsOnTheObject)
{
    struct Case
    {
        const char *name;
        double surface, object;
        bool coverOne; // a lattice pass covered the top beam of the second pair
        std::size_t perPair;
    };
    const Case cases[] = {
        {"on the platform", 10, -1, false, 2},
        {"on the platform, one span covered", 10, -1, true, 2},
        // Surface at 15 and object at 4.1: tops 12.05, feet 7.05, a body 5 high.
        {"on the object, body 5 high", 15, 4.1, false, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BeamWall beams(c.surface, c.object);
        if (c.coverOne)
            linePoints(beams.wall)[2]->setFlag5(true);
        beams.wall.buildBeams();
        const std::size_t expected = c.perPair * beams.latticePairs() - (c.coverOne ? 2 : 0);
        EXPECT_EQ(beams.wall.triangles()->size(), expected);
        std::size_t below = 0;
        for (const SlaTriangle *t : *beams.wall.triangles())
            below += t->vertexPosition(0)->z < 7 && t->vertexPosition(1)->z < 7 ? 1 : 0;
        EXPECT_EQ(below > 0, c.object > 0) << "bottom beams only on the object";
        expectSoundSheet(*beams.wall.triangles());
    }
}

// A foot above its top (no body height): the top beam's lower corner goes to the foot less
// the beam, and closer still the two corners part by thirds; the pair gets no bottom beam.
TEST(WallBeamsTest, PullsTheBeamApartWhereTheBodyHasNoHeight)
{
    struct Case
    {
        const char *name;
        double bottom, lower, upper;
    };
    const Case cases[] = {
        {"foot 1.5 over top 1.0", 1.5, 0.5, 2.0},
        {"foot 2.5 over top 1.0", 2.5, 2.5 - 2.95 + 4.4 / 3, 1.0 + 2.95 - 4.4 / 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BeamWall beams;
        for (BaseLinePoint *p : linePoints(beams.wall)) {
            p->setTopZ(1.0);
            p->setBottomZ(c.bottom);
        }
        beams.wall.buildBeams();
        EXPECT_EQ(beams.wall.triangles()->size(), 2 * beams.latticePairs());
        const SlaTriangle *first = beams.wall.triangles()->front();
        EXPECT_NEAR(first->vertexPosition(0)->z, c.lower, 1e-9);
        EXPECT_NEAR(first->vertexPosition(2)->z, c.upper, 1e-9);
        EXPECT_TRUE(first->flag0());
        EXPECT_TRUE(beams.wall.triangles()->at(1)->flag2());
        expectSoundSheet(*beams.wall.triangles());
    }
}

// A line that is no lattice line (three points, or shorter than half the base diamond
// width) becomes one straight panel between its ends, and gets no beam.
TEST(WallBeamsTest, TurnsShortLinesIntoStraightPanels)
{
    struct Case
    {
        const char *name;
        std::vector<Point2D> line;
    };
    const Case cases[] = {{"three points", {{0, 0}, {2, 0}, {4, 0}}}, {"shorter than half the width", {{0, 0}, {2.5, 0}}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeGround ground;
        SupportLine wall;
        wall.setSurface(&ground);
        wall.validateParameters();
        wall.addBaseLines(c.line);
        // Unresampled: a long line keeps its three points.
        wall.computeSideDirections();
        wall.computePointHeights();
        wall.buildBeams();
        EXPECT_TRUE(wall.triangles()->empty());
        ASSERT_EQ(wall.crossLineGroups().size(), 1u);
        ASSERT_TRUE(wall.crossLineGroups()[0]);
        const auto &panel = *wall.crossLineGroups()[0];
        double low = 1e9, high = -1e9;
        for (const SlaTriangle *t : panel)
            for (int i = 0; i < 3; ++i) {
                low = std::min(low, t->vertexPosition(i)->x);
                high = std::max(high, t->vertexPosition(i)->x);
            }
        EXPECT_NEAR(low, 0, 1e-9);
        EXPECT_NEAR(high, c.line.back().x, 1e-9);
        const Point2D side = *linePoints(wall)[0]->offsetPosition();
        EXPECT_NEAR(side.x, 0, 1e-12);
        EXPECT_NEAR(side.y, -1, 1e-12) << "the panel's first point faces across it";
        expectSoundSheet(panel);
    }
}

// Feet set by hand: a step up onto the object and one back down give two records and four
// plate triangles; stepping down on the line's last pair gives none.
TEST(WallBeamsTest, RecordsAStepWhereTheLineChangesFoot)
{
    struct Case
    {
        const char *name;
        std::function<bool(double x, bool last)> onObject;
        std::size_t records;
    };
    const Case cases[] = {
        {"platform, object, platform", [](double x, bool) { return x > 8 && x < 12; }, 2},
        {"object, then platform on the last pair", [](double, bool last) { return !last; }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BeamWall beams;
        const std::vector<BaseLinePoint *> points = linePoints(beams.wall);
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i]->setBottomZ(c.onObject(points[i]->position()->x, i + 1 == points.size()) ? 3 : -1);
        beams.wall.buildStepPlates();
        ASSERT_EQ(beams.wall.stepRecords().size(), c.records);
        EXPECT_EQ(beams.wall.stepPlates().size(), 2 * c.records);
        for (const auto &step : beams.wall.stepRecords()) {
            EXPECT_EQ(step->z0, 0);
            EXPECT_EQ(step->z1, 3);
            EXPECT_NEAR(step->directionX, 1, 1e-12);
        }
        double width = 0;
        for (const SlaTriangle *t : beams.wall.stepPlates())
            width = std::max(width, std::fabs(t->vertexPosition(1)->x - t->vertexPosition(0)->x));
        EXPECT_NEAR(width, c.records ? beams.wall.thickness() : 0, 1e-9);
        expectSoundSheet(beams.wall.stepPlates());
    }
}
