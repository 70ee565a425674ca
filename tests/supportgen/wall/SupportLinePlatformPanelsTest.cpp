#include "SupportLine.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <string>

using SupportGen::BaseLinePoint;
using SupportGen::ColumnHeights;
using SupportGen::SupportLine;
using SupportGen::WallPanel;

namespace {

using Operation = void (*)(const SupportLine &, WallPanel &);

template <void (SupportLine::*operation)(WallPanel &) const>
void run(const SupportLine &wall, WallPanel &panel)
{
    (wall.*operation)(panel);
}

template <void (SupportLine::*operation)(WallPanel &, SupportLine::Foot) const>
void runOnPlatform(const SupportLine &wall, WallPanel &panel)
{
    (wall.*operation)(panel, SupportLine::Foot::Platform);
}

} // namespace

// Every platform operation on heights that lead into each of its cases (beam width 1, base
// height 2.95): the case's triangles, all made, one sound sheet, nothing at the origin.
TEST(SupportLinePlatformPanelsTest, EveryCaseMeshesOneSoundPanel)
{
    struct Case
    {
        const char *name;
        Operation operation;
        ColumnHeights atA, atB; // t, u, l, b
        std::size_t triangles;
    };
    const Case cases[] = {
        {"Foot, solid", run<&SupportLine::meshFootPanel>, {7, 0.7, -0.7, -1}, {7, 1.2, -0.2, -1}, 2},
        {"Foot, low wall", run<&SupportLine::meshFootPanel>, {0.5, 0.7, -0.7, -1}, {0.8, 1.2, -0.2, -1}, 2},
        {"Foot, top low at A", run<&SupportLine::meshFootPanel>, {0.5, 0.7, -0.7, -1}, {2, 1.2, -0.2, -1}, 5},
        {"Foot, top low at B", run<&SupportLine::meshFootPanel>, {2, 0.7, -0.7, -1}, {0.5, 1.2, -0.2, -1}, 5},
        {"FootTopA, top low at B", run<&SupportLine::meshFootPanelTopA>, {0.3, 0.7, -0.7, -1}, {0.8, 0.6, -0.8, -1}, 2},
        {"FootTopA, link under e at B", run<&SupportLine::meshFootPanelTopA>, {0.3, 0.7, -0.7, -1}, {2, 0.9, -0.5, -1},
         5},
        {"FootTopA, link middle under e", run<&SupportLine::meshFootPanelTopA>, {0.3, 0.5, -0.9, -1},
         {2, 1.2, -0.2, -1}, 6},
        {"FootTopA, link over e", run<&SupportLine::meshFootPanelTopA>, {0.3, 0.9, -0.5, -1}, {2, 1.5, 0.1, -1}, 5},
        {"FootTopB, top low at A", run<&SupportLine::meshFootPanelTopB>, {0.8, 0.5, -0.9, -1}, {0.3, 0.9, -0.5, -1}, 2},
        {"FootTopB, crossing under e", run<&SupportLine::meshFootPanelTopB>, {2, 0.3, -1.1, -1}, {0.3, 1.2, -0.2, -1},
         5},
        {"FootTopB, link under e at A", run<&SupportLine::meshFootPanelTopB>, {3, 0.5, -0.9, -1}, {1.2, 2.2, 0.8, -1},
         6},
        {"FootTopB, link over e", run<&SupportLine::meshFootPanelTopB>, {3, 1.2, -0.2, -1}, {1.5, 2.2, 0.8, -1}, 5},
        {"FootTopAB", run<&SupportLine::meshFootPanelTopAB>, {0.3, 0.7, -0.7, -1}, {0.5, 1.2, -0.2, -1}, 2},
        {"FootRising", run<&SupportLine::meshFootPanelRising>, {7, 0.8, -0.6, -1}, {7, 2.9, 1.5, -1}, 5},
        {"FootFalling", run<&SupportLine::meshFootPanelFalling>, {7, 2.9, 1.5, -1}, {7, 0.8, -0.6, -1}, 5},
        {"FootCrossTopA", run<&SupportLine::meshFootPanelCrossTopA>, {1, 1.2, -0.2, -1}, {4, 3.5, 2.1, -1}, 8},
        {"FootCrossTopB, top under the link at B", run<&SupportLine::meshFootPanelCrossTopB>, {0.5, 0.3, -1.1, -1},
         {1.2, 2.9, 1.5, -1}, 9},
        {"FootCrossTopB, tops low", run<&SupportLine::meshFootPanelCrossTopB>, {0.5, 0.3, -1.1, -1},
         {0.8, 2.9, 1.5, -1}, 2},
        {"FootCrossTopB, top over the link at B", run<&SupportLine::meshFootPanelCrossTopB>, {3, 0.8, -0.6, -1},
         {2, 2.9, 1.5, -1}, 8},
        {"FootCrossTopB, top low at B, crossing under e", run<&SupportLine::meshFootPanelCrossTopB>,
         {1.2, 0.1, -1.3, -1}, {0.5, 2.6, 1.2, -1}, 5},
        {"FootCrossTopB, top low at B, link under e at A", run<&SupportLine::meshFootPanelCrossTopB>,
         {3, 0.5, -0.9, -1}, {-0.5, 2.6, 1.2, -1}, 6},
        {"FootCrossTopB, top low at B, link over e", run<&SupportLine::meshFootPanelCrossTopB>, {3, 1.2, -0.2, -1},
         {0.5, 2.6, 1.2, -1}, 5},
        {"FootCrossTopAB, tops low", run<&SupportLine::meshFootPanelCrossTopAB>, {0.5, 0.8, -0.6, -1},
         {0.8, 2.9, 1.5, -1}, 2},
        {"FootCrossTopAB, crossing", run<&SupportLine::meshFootPanelCrossTopAB>, {0.5, 0.8, -0.6, -1},
         {1.2, 2.9, 1.5, -1}, 6},
        {"FootCrossTopAB, falling", run<&SupportLine::meshFootPanelCrossTopAB>, {2.5, 2.9, 1.5, -1},
         {1.1, 1.3, -0.1, -1}, 5},
        {"Platform", runOnPlatform<&SupportLine::meshPlatformPanel>, {7, 2.9, 1.5, -1}, {7, 4, 2.6, -1}, 4},
        {"PlatformTopA", runOnPlatform<&SupportLine::meshPlatformPanelTopA>, {3, 3.5, 2.1, -1}, {7, 5, 3.6, -1}, 7},
        {"PlatformTopA, link over the top at A", runOnPlatform<&SupportLine::meshPlatformPanelTopA>,
         {2, 3.5, 2.1, -1}, {7, 5, 3.6, -1}, 8},
        {"PlatformTopB", runOnPlatform<&SupportLine::meshPlatformPanelTopB>, {7, 3.5, 2.1, -1}, {4.5, 5, 3.6, -1}, 7},
        {"PlatformTopB, link over the top at B", runOnPlatform<&SupportLine::meshPlatformPanelTopB>,
         {7, 3.5, 2.1, -1}, {3, 5, 3.6, -1}, 8},
        {"PlatformTopB, top low at B", runOnPlatform<&SupportLine::meshPlatformPanelTopB>, {7, 3.5, 2.1, -1},
         {0.8, 5, 3.6, -1}, 2},
        {"PlatformTopAB, tops low", runOnPlatform<&SupportLine::meshPlatformPanelTopAB>, {0.5, 3.5, 2.1, -1},
         {0.8, 5, 3.6, -1}, 2},
        {"PlatformTopAB, top low at A", runOnPlatform<&SupportLine::meshPlatformPanelTopAB>, {0.5, 3.5, 2.1, -1},
         {3, 5, 3.6, -1}, 5},
        {"PlatformTopAB, top low at B", runOnPlatform<&SupportLine::meshPlatformPanelTopAB>, {3, 3.5, 2.1, -1},
         {0.5, 5, 3.6, -1}, 5},
        {"PlatformTopAB, link over both tops", runOnPlatform<&SupportLine::meshPlatformPanelTopAB>,
         {1.5, 3.5, 2.1, -1}, {2, 5, 3.6, -1}, 4},
        {"PlatformTopAB, link over the top at A", runOnPlatform<&SupportLine::meshPlatformPanelTopAB>,
         {1.5, 3.5, 2.1, -1}, {4, 5, 3.6, -1}, 5},
        {"PlatformTopAB, link over the top at B", runOnPlatform<&SupportLine::meshPlatformPanelTopAB>,
         {3, 3.5, 2.1, -1}, {2, 5, 3.6, -1}, 5},
        {"PlatformTopAB, link under both tops", runOnPlatform<&SupportLine::meshPlatformPanelTopAB>,
         {3, 3.5, 2.1, -1}, {4, 5, 3.6, -1}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelBench bench;
        bench.setHeights(c.atA, c.atB);
        c.operation(bench.wall, bench.panel);
        EXPECT_EQ(bench.out.list.size(), c.triangles);
        EXPECT_FALSE(touchesOrigin(bench.out.list));
        expectSoundSheet(bench.out.list);
    }
}

// meshFootPanel with the top beam at 0.5 at A and 2 at B (beam width 1): one opening, the
// triangle Be, I, B(2), with I on the top line a third of the way from A at height 1; its
// two sides inside the panel are outline edges, its side along B is no edge at all.
TEST(SupportLinePlatformPanelsTest, FootPanelOpensWhereTheTopBeamRises)
{
    PanelBench bench;
    bench.setHeights({0.5, 0.7, -0.7, -1}, {2, 1.2, -0.2, -1});
    bench.wall.meshFootPanel(bench.panel);
    const std::vector<SupportGen::SlaTriangle *> &sheet = bench.out.list;
    const Point3d i(5 + 2.0 / 3, 1, 1), be = bench.panel.B(1), top = bench.panel.B(2);
    EXPECT_TRUE(StlVertex::isAt(bench.panel.It(1), i));
    EXPECT_TRUE(flagsEdge(sheet, i, be));
    EXPECT_TRUE(flagsEdge(sheet, i, top));
    EXPECT_EQ(trianglesOnEdge(sheet, be, top), 0);
    expectSoundSheet(sheet);
}

// The cases that a threshold or a failed crossing decides: the low wall at A just above e,
// the foot's middle standing in for a crossing that is not there, and crossings that the
// lines never make falling back to the panel's middle, not to the frame's origin.
TEST(SupportLinePlatformPanelsTest, ThresholdsAndMissingCrossings)
{
    PanelBench lowWall;
    lowWall.setHeights({1.0005, 0.5, -0.9, -1}, {0.3, 0.9, -0.5, -1});
    lowWall.wall.meshFootPanelTopB(lowWall.panel);
    ASSERT_EQ(lowWall.out.list.size(), 2u);
    EXPECT_TRUE(hasCorner(lowWall.out.list[0], lowWall.panel.A(2.0005)));
    EXPECT_TRUE(hasCorner(lowWall.out.list[1], lowWall.panel.B(1.3)));

    PanelBench noCrossing;
    noCrossing.setHeights({0.5, 0.8, -0.6, -1}, {3, 3.7, 1.5, -1});
    noCrossing.wall.meshFootPanelCrossTopAB(noCrossing.panel);
    ASSERT_EQ(noCrossing.out.list.size(), 5u);
    int atMiddle = 0;
    for (const SupportGen::SlaTriangle *t : noCrossing.out.list)
        atMiddle += int(hasCorner(t, noCrossing.panel.M(1)));
    EXPECT_EQ(atMiddle, 5) << "M(e) in place of the foot on the lower edge";
    expectSoundSheet(noCrossing.out.list);

    // Upper edge and top line parallel: Xut is the panel's middle at their mean height.
    PanelBench parallel;
    parallel.setHeights({3, 2.2, 0.8, -1}, {1.5, 0.7, -0.7, -1});
    parallel.wall.meshFootPanelTopB(parallel.panel);
    EXPECT_FALSE(parallel.out.list.empty());
    EXPECT_FALSE(touchesOrigin(parallel.out.list));
    bool atMean = false;
    for (const SupportGen::SlaTriangle *t : parallel.out.list)
        atMean = atMean || hasCorner(t, parallel.panel.M((3 + 1.5 + 2.2 + 0.7) / 4));
    EXPECT_TRUE(atMean);
}

// The bottom quad of a platform panel marks its bottom and its top; its column sides only at
// a run end: with the closing byte alone exactly one more, B0-Be. On a wall standing on the
// object the quad is left out: nothing reaches down to z 0.
TEST(SupportLinePlatformPanelsTest, PlatformPanelClosesItsRunAndSparesTheObject)
{
    PanelBench inside, closing, onObject;
    for (PanelBench *bench : {&inside, &closing, &onObject})
        bench->setHeights({7, 2.9, 1.5, -1}, {7, 4, 2.6, -1});
    closing.panel.setRunBytes(false, true);
    inside.wall.meshPlatformPanel(inside.panel);
    closing.wall.meshPlatformPanel(closing.panel);
    EXPECT_EQ(flaggedCount(closing.out.list), flaggedCount(inside.out.list) + 1);
    EXPECT_TRUE(flagsEdge(closing.out.list, closing.panel.B(0), closing.panel.B(1)));
    EXPECT_FALSE(flagsEdge(inside.out.list, inside.panel.B(0), inside.panel.B(1)));
    EXPECT_TRUE(inside.out.list[0]->flag5()) << "the bottom edge is drawn";

    onObject.setHeights({7, 6.9, 5.5, 4}, {7, 8, 6.6, 4});
    onObject.wall.meshPlatformPanel(onObject.panel, SupportLine::Foot::Object);
    EXPECT_EQ(onObject.out.list.size(), 2u);
    for (const SupportGen::SlaTriangle *t : onObject.out.list)
        for (int k = 0; k < 3; ++k)
            EXPECT_GT(t->vertexPosition(k)->z, 1);
    for (PanelBench *bench : {&inside, &closing, &onObject})
        expectSoundSheet(bench->out.list);
}

// meshBeamPanel: nothing where a node stands on the object or both tops lie under the
// platform by the base height; the bare beam closes its rim at a node whose neighbour stands
// on the object (and at the line's ends), and the low top merges with it.
TEST(SupportLinePlatformPanelsTest, BeamPanelStandsOnlyOnThePlatform)
{
    struct Case
    {
        const char *name;
        double top;
        double bottomOfQ, bottomAfterQ;
        std::size_t triangles;
        bool closesAtQ;
    };
    const Case cases[] = {
        {"Q on the object", 7, 4, 4, 0, false},
        {"tops under the platform", -3, -1, -1, 0, false},
        {"next node on the object", 7, -1, 4, 2, true},
        {"inside the run", 7, -1, -1, 2, false},
        {"tops low", 0.5, -1, -1, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HandLine line{{5, c.top, -1}, {7, c.top, -1}, {9, c.top, c.bottomOfQ}, {11, c.top, c.bottomAfterQ}};
        SupportLine wall;
        wall.meshBeamPanel(line.node(1), line.node(2));
        const std::vector<SupportGen::SlaTriangle *> &sheet = *wall.triangles();
        EXPECT_EQ(sheet.size(), c.triangles);
        if (sheet.size() == 2 && c.top > 1) {
            EXPECT_EQ(flagsEdge(sheet, Point3d(9, 1, 0), Point3d(9, 1, 1)), c.closesAtQ);
            EXPECT_FALSE(flagsEdge(sheet, Point3d(7, 1, 0), Point3d(7, 1, 1))) << "P's previous node is on the platform";
        }
        if (c.top < 1 && c.triangles > 0) {
            EXPECT_EQ(beamMarks(line.point(1)), 2u) << "top covered at P";
        }
        expectSoundSheet(sheet);
    }
}
