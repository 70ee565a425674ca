#include "SupportLine.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using SupportGen::BaseLinePoint;
using SupportGen::SlaTriangle;
using SupportGen::SupportLine;

namespace {

// One tooth as the fan left it: where its base starts and ends along x, its tip corners.
struct Tooth
{
    double baseFrom, baseTo;
    Point3d g, h;
};

// The teeth of a row in emission order. A top tooth starts with (B0, H, G) flagged on its
// tip edge and first flank, a bottom tooth with (B0, G, H) flagged on its first flank and tip.
std::vector<Tooth> teethOf(const std::vector<SlaTriangle *> &triangles, bool bottom)
{
    std::vector<Tooth> teeth;
    for (const SlaTriangle *t : triangles) {
        const bool first = bottom ? t->flag0() && t->flag1() : t->flag1() && t->flag2();
        if (first) {
            const Point3d b0 = *t->vertexPosition(0);
            teeth.push_back({b0.x, b0.x, *t->vertexPosition(bottom ? 1 : 2), *t->vertexPosition(bottom ? 2 : 1)});
            continue;
        }
        if (!teeth.empty())
            teeth.back().baseTo = std::max(teeth.back().baseTo, t->vertexPosition(1)->x);
    }
    for (Tooth &tooth : teeth)
        tooth.baseTo = std::max(tooth.baseTo, tooth.baseFrom);
    return teeth;
}

// A wall over a fake ground whose lines keep the points they were given: the height passes
// run, the pattern is not laid, so a test places every line point itself.
struct TracedWall
{
    explicit TracedWall(const std::vector<Point2D> &line)
    {
        wall.setSurface(&ground);
        wall.validateParameters();
        wall.addBaseLines(line);
    }
    void prepare()
    {
        wall.computeSideDirections();
        wall.computePointHeights();
    }

    FakeGround ground;
    SupportLine wall;
};


} // namespace

// Base 0.8, tip 0.15, interval 3.5: a period of 3.5 with the tip 0.325 in. A line of 10
// holds three whole teeth, one of 7.5 only two: the third base would end past the line.
TEST(WallTeethTest, LaysWholeTeethEveryPeriodFromTheFirstPoint)
{
    struct Case
    {
        const char *name;
        double length;
        std::size_t teeth;
    };
    for (const Case &c : {Case{"line 10", 10, 3}, Case{"line 7.5", 7.5, 2}}) {
        SCOPED_TRACE(c.name);
        TracedWall traced({{0, 0}, {1.7, 0}, {5.1, 0}, {c.length, 0}});
        traced.prepare();
        SupportLine &wall = traced.wall;
        wall.buildTopTeeth();
        const std::vector<Tooth> teeth = teethOf(*wall.triangles(), false);
        ASSERT_EQ(teeth.size(), c.teeth);
        for (std::size_t k = 0; k < teeth.size(); ++k) {
            const double start = 3.5 * double(k);
            EXPECT_NEAR(teeth[k].baseFrom, start, 1e-9);
            EXPECT_NEAR(teeth[k].baseTo, start + 0.8, 1e-9);
            EXPECT_NEAR(teeth[k].g.x, start + 0.325, 1e-9);
            EXPECT_NEAR(teeth[k].h.x, start + 0.475, 1e-9);
            // The surface at 10 plus the tip depth; the base on the beam top, 8.05.
            EXPECT_NEAR(teeth[k].g.z, 10.05, 1e-9);
            EXPECT_NEAR(teeth[k].h.z, 10.05, 1e-9);
        }
        for (const SlaTriangle *t : *wall.triangles())
            for (int i = 0; i < 3; ++i)
                EXPECT_FALSE(t->vertex(i)->flag()) << "every tooth vertex counts as on its column";
        wall.buildBottomTeeth();
        EXPECT_EQ(teethOf(*wall.triangles(), false).size(), c.teeth) << "no bottom teeth on the platform";
        expectConsistentBody(*wall.triangles());
    }
}

// Interval 0.5 under base 0.8 gives a period of 0.801. A line point 0.0005 past the first
// base's end is that end, and the next base starts from it: no point is inserted there.
TEST(WallTeethTest, UsesALinePointNearABaseEndAsTheEnd)
{
    TracedWall traced({{0, 0}, {0.8005, 0}, {3, 0}, {10, 0}});
    traced.wall.setTeethInterval(0.5);
    traced.wall.validateParameters();
    traced.prepare();
    SupportLine &wall = traced.wall;
    wall.buildTopTeeth();
    const std::vector<Tooth> teeth = teethOf(*wall.triangles(), false);
    ASSERT_GE(teeth.size(), 3u);
    EXPECT_NEAR(teeth[1].baseFrom, 0.8005, 1e-12);
    EXPECT_NEAR(teeth[2].baseFrom, 2 * 0.801, 1e-9);
    for (const SlaTriangle *t : *wall.triangles())
        for (int i = 0; i < 3; ++i) {
            const double x = t->vertexPosition(i)->x;
            EXPECT_FALSE(std::fabs(x - 0.8) < 1e-9 || std::fabs(x - 0.801) < 1e-9) << "no point beside the line's own";
        }
    expectConsistentBody(*wall.triangles());
}

// The second tooth's tip corners lie beyond the surface (it ends at x 3.6): they take the
// surface above the last base point plus the tip depth.
TEST(WallTeethTest, TipsOffTheSurfaceTakeTheSurfaceOverTheLastBasePoint)
{
    TracedWall traced({{0, 0}, {1.7, 0}, {3.55, 0}, {10, 0}});
    traced.ground.surfaceTo = 3.6;
    // The line's far points take the outline's height: the body keeps its height there.
    traced.ground.hasCrossing = true;
    traced.ground.crossing = 10;
    traced.prepare();
    SupportLine &wall = traced.wall;
    wall.buildTopTeeth();
    const std::vector<Tooth> teeth = teethOf(*wall.triangles(), false);
    ASSERT_GE(teeth.size(), 2u);
    EXPECT_NEAR(teeth[1].g.x, 3.825, 1e-9);
    EXPECT_NEAR(teeth[1].g.z, 10.05, 1e-9);
    EXPECT_NEAR(teeth[1].h.z, 10.05, 1e-9);
    expectConsistentBody(*wall.triangles());
}

// On the object everywhere (its top at 3, the surface at 10), the bottom teeth follow the
// top teeth's places, their bases on the bottom beam's lower edge (5.95 - 1) and their tips
// the tip depth into the object.
TEST(WallTeethTest, BottomTeethReachIntoTheObjectBelow)
{
    TracedWall traced({{0, 0}, {1.7, 0}, {5.1, 0}, {10, 0}});
    traced.ground.object = 3;
    traced.ground.objectFrom = -1e9;
    traced.prepare();
    SupportLine &wall = traced.wall;
    wall.buildBottomTeeth();
    const std::vector<Tooth> teeth = teethOf(*wall.triangles(), true);
    ASSERT_EQ(teeth.size(), 3u);
    for (std::size_t k = 0; k < teeth.size(); ++k) {
        EXPECT_NEAR(teeth[k].g.x, 3.5 * double(k) + 0.325, 1e-9);
        EXPECT_NEAR(teeth[k].g.z, 2.95, 1e-9);
        EXPECT_NEAR(teeth[k].h.z, 2.95, 1e-9);
    }
    for (const SlaTriangle *t : *wall.triangles()) {
        EXPECT_LT(t->normal().y, 0) << "mirrored and wound the other way: facing as the beams do";
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(t->vertexPosition(i)->z, 4.95 + 1e-9);
    }
    expectConsistentBody(*wall.triangles());
}

// Roles 1 to 3 are built unvalidated: a teeth interval or base width that gives no period
// builds no row and says so, and never loops.
TEST(WallTeethTest, RefusesRowsWithoutAUsablePeriod)
{
    struct Case
    {
        const char *name;
        double interval, baseWidth;
        bool topBuilt, bottomBuilt;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"interval not a number", nan, 0.8, false, false},
        {"negative interval", -1, 0.8, true, false},
        {"zero interval", 0, 0.8, true, false},
        {"infinite interval", INFINITY, 0.8, false, false},
        {"interval tiny beside the line", 1e-9, 0.8, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TracedWall traced({{0, 0}, {1.7, 0}, {5.1, 0}, {10, 0}});
        traced.ground.object = 3;
        traced.ground.objectFrom = -1e9;
        traced.prepare();
        SupportLine &wall = traced.wall;
        wall.setTeethInterval(c.interval);
        wall.setTeethBaseWidth(c.baseWidth);
        wall.setTeethTipWidth(std::min(0.15, c.baseWidth / 2));
        LogCapture log;
        wall.buildTopTeeth();
        const std::size_t top = wall.triangles()->size();
        EXPECT_EQ(top > 0, c.topBuilt);
        wall.buildBottomTeeth();
        EXPECT_EQ(wall.triangles()->size() > top, c.bottomBuilt);
        EXPECT_EQ(log.linesWith("no usable period"), int(!c.topBuilt) + int(!c.bottomBuilt));
        expectConsistentBody(*wall.triangles());
    }
}
