#include "SupportLine.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <string>

using SupportGen::ColumnHeights;
using SupportGen::SupportLine;
using SupportGen::WallPanel;

namespace {

using Operation = void (SupportLine::*)(WallPanel &) const;

// Marks as beamMarks reads them: bottom covered is bit 7 on A, bit 6 on B; top covered bit 5
// on A, bit 4 on B.
constexpr unsigned BottomA = 8, TopA = 2, BottomB = 4, TopB = 1;

} // namespace

// Every operation on heights that lead into each of its cases (beam width 1; a wall on the
// object 4 up, its top beam at 8 unless the case lowers it): the triangles of the case's
// template, all made, one sound sheet, and the marks of the beams the faces cover.
TEST(SupportLinePanelsTest, EveryCaseMeshesOneSoundPanel)
{
    struct Case
    {
        const char *name;
        Operation operation;
        ColumnHeights atA, atB; // t, u, l, b
        std::size_t triangles;
        unsigned marksA, marksB;
    };
    const Case cases[] = {
        {"LowA, opening at B", &SupportLine::meshPanelLowA, {8, 4.4, 3, 4}, {8, 6.4, 5, 4}, 5, BottomA, BottomB},
        {"LowA, top under the bottom at A", &SupportLine::meshPanelLowA, {3.8, 3.6, 2.2, 4}, {8, 6.4, 5, 4}, 8,
         BottomA | TopA, BottomB | TopB},
        {"LowA, A pinched", &SupportLine::meshPanelLowA, {2, 1.9, 0.5, 4}, {8, 6.4, 5, 4}, 7, BottomA | TopA,
         BottomB | TopB},
        {"LowATopA", &SupportLine::meshPanelLowATopA, {3.5, 4.4, 3, 4}, {8, 6.4, 5, 4}, 8, BottomA | TopA,
         BottomB | TopB},
        {"LowATopB, top over the bottom at B", &SupportLine::meshPanelLowATopB, {8, 4.4, 3, 4}, {5.5, 6.4, 5, 4}, 8,
         BottomA | TopA, BottomB | TopB},
        {"LowATopB, B open", &SupportLine::meshPanelLowATopB, {8, 4.4, 3, 4}, {3.5, 6.4, 5, 4}, 5, BottomA | TopA,
         BottomB | TopB},
        {"LowATopB, B pinched", &SupportLine::meshPanelLowATopB, {8, 4.4, 3, 4}, {2, 6.4, 5, 4}, 4, BottomA | TopA,
         BottomB | TopB},
        {"LowATopB, link under A's beams", &SupportLine::meshPanelLowATopB, {3.9, 3.8, 2.4, 4}, {5.5, 6.4, 5, 4}, 5,
         BottomA | TopA, BottomB | TopB},
        {"LowATopB, A pinched", &SupportLine::meshPanelLowATopB, {1.9, 1.8, 0.4, 4}, {5.5, 6.4, 5, 4}, 4,
         BottomA | TopA, BottomB | TopB},
        {"LowATopB, solid", &SupportLine::meshPanelLowATopB, {3.9, 3.8, 2.4, 4}, {3.5, 6.4, 5, 4}, 2, BottomA | TopA,
         BottomB | TopB},
        {"LowATopAB", &SupportLine::meshPanelLowATopAB, {3.5, 4.4, 3, 4}, {5.5, 6.4, 5, 4}, 5, BottomA | TopA,
         BottomB | TopB},
        {"LowATopAB, solid", &SupportLine::meshPanelLowATopAB, {3.5, 4.4, 3, 4}, {3.5, 6.4, 5, 4}, 2, BottomA | TopA,
         BottomB | TopB},
        {"LowB, opening at A", &SupportLine::meshPanelLowB, {8, 6.4, 5, 4}, {8, 4.4, 3, 4}, 5, BottomA, BottomB},
        {"LowB, top under the bottom at B", &SupportLine::meshPanelLowB, {8, 6.4, 5, 4}, {3.8, 3.6, 2.2, 4}, 8,
         BottomA | TopA, BottomB | TopB},
        {"LowB, B pinched", &SupportLine::meshPanelLowB, {8, 6.4, 5, 4}, {2, 1.9, 0.5, 4}, 7, BottomA | TopA,
         BottomB | TopB},
        {"LowBTopA, tops over both bottoms", &SupportLine::meshPanelLowBTopA, {5.5, 6.4, 5, 4}, {8, 4.4, 3, 4}, 8,
         BottomA | TopA, BottomB | TopB},
        {"LowBTopA, A's top under its bottom", &SupportLine::meshPanelLowBTopA, {3.5, 6.4, 5, 4}, {8, 4.4, 3, 4}, 5,
         BottomA | TopA, BottomB | TopB},
        {"LowBTopA, B's top under its bottom", &SupportLine::meshPanelLowBTopA, {5.5, 6.4, 5, 4}, {3.9, 3.8, 2.4, 4},
         5, BottomA | TopA, BottomB | TopB},
        {"LowBTopA, solid", &SupportLine::meshPanelLowBTopA, {3.5, 6.4, 5, 4}, {3.9, 3.8, 2.4, 4}, 2, BottomA | TopA,
         BottomB | TopB},
        {"LowBTopB", &SupportLine::meshPanelLowBTopB, {8, 6.4, 5, 4}, {3.5, 4.4, 3, 4}, 8, BottomA | TopA,
         BottomB | TopB},
        {"LowBTopAB", &SupportLine::meshPanelLowBTopAB, {5.5, 6.4, 5, 4}, {3.5, 4.4, 3, 4}, 5, BottomA | TopA,
         BottomB | TopB},
        {"LowBTopAB, solid", &SupportLine::meshPanelLowBTopAB, {3.5, 6.4, 5, 4}, {3.5, 4.4, 3, 4}, 2, BottomA | TopA,
         BottomB | TopB},
        {"LowAB, link over both bottoms", &SupportLine::meshPanelLowAB, {8, 4.6, 3.2, 4}, {8, 5, 3.6, 4}, 2, BottomA,
         BottomB},
        {"LowAB, A's top under its bottom", &SupportLine::meshPanelLowAB, {3.9, 3.8, 2.4, 4}, {8, 5, 3.6, 4}, 5,
         BottomA | TopA, BottomB | TopB},
        {"LowAB, B's top under its bottom", &SupportLine::meshPanelLowAB, {8, 5, 3.6, 4}, {3.9, 3.8, 2.4, 4}, 5,
         BottomA | TopA, BottomB | TopB},
        {"LowAB, solid", &SupportLine::meshPanelLowAB, {3.9, 3.8, 2.4, 4}, {3.9, 3.6, 2.2, 4}, 2, BottomA | TopA,
         BottomB | TopB},
        {"LowABTopA", &SupportLine::meshPanelLowABTopA, {3.5, 4.4, 3.2, 4}, {8, 5, 3.6, 4}, 5, BottomA | TopA,
         BottomB | TopB},
        {"LowABTopA, A pinched", &SupportLine::meshPanelLowABTopA, {1.9, 3, 1.6, 4}, {8, 5, 3.6, 4}, 4,
         BottomA | TopA, BottomB | TopB},
        {"LowABTopA, solid", &SupportLine::meshPanelLowABTopA, {3.5, 4.4, 3.2, 4}, {3.5, 3.4, 2, 4}, 2,
         BottomA | TopA, BottomB | TopB},
        {"LowABTopB", &SupportLine::meshPanelLowABTopB, {8, 5, 3.6, 4}, {3.5, 4.4, 3.2, 4}, 5, BottomA | TopA,
         BottomB | TopB},
        {"LowABTopB, solid", &SupportLine::meshPanelLowABTopB, {3.5, 3.4, 2, 4}, {3.5, 4.4, 3.2, 4}, 2,
         BottomA | TopA, BottomB | TopB},
        {"LowABTopAB", &SupportLine::meshPanelLowABTopAB, {3.5, 4.4, 3.2, 4}, {3.5, 4.6, 3.4, 4}, 2, BottomA | TopA,
         BottomB | TopB},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelBench bench;
        bench.setHeights(c.atA, c.atB);
        (bench.wall.*c.operation)(bench.panel);
        EXPECT_EQ(bench.out.list.size(), c.triangles);
        EXPECT_EQ(beamMarks(bench.a), c.marksA);
        EXPECT_EQ(beamMarks(bench.b), c.marksB);
        EXPECT_FALSE(touchesOrigin(bench.out.list));
        expectSoundSheet(bench.out.list);
    }
}

// The link and the bottom beam both end under the top beam at A: one opening between M,
// B(bB) and B(lB), bordered by two outline edges; only the bottom beam is covered, so the
// beam pass still builds the top beam. With the link reaching the top at A and the top
// beam not under the bottom beam there, nothing is meshed and nothing marked.
TEST(SupportLinePanelsTest, LowAOpensUnderTheTopBeamOrLeavesThePanel)
{
    PanelBench open;
    open.setHeights({8, 4.4, 3, 4}, {8, 6.4, 5, 4});
    open.wall.meshPanelLowA(open.panel);
    const std::vector<SupportGen::SlaTriangle *> &sheet = open.out.list;
    const Point3d m = open.panel.M((3 + 3 + 4.4 + 6.4) / 4), bottomB = open.panel.B(4), lowerB = open.panel.B(5);
    EXPECT_TRUE(flagsEdge(sheet, m, bottomB));
    EXPECT_TRUE(flagsEdge(sheet, m, lowerB));
    EXPECT_EQ(trianglesOnEdge(sheet, bottomB, lowerB), 0) << "the opening's side along B";
    EXPECT_EQ(beamMarks(open.a), BottomA);
    EXPECT_EQ(beamMarks(open.b), BottomB);
    expectSoundSheet(sheet);

    PanelBench reaching;
    reaching.setHeights({5, 6, 4.5, 5}, {8, 6.4, 5, 4});
    reaching.wall.meshPanelLowA(reaching.panel);
    EXPECT_TRUE(reaching.out.list.empty());
    EXPECT_EQ(beamMarks(reaching.a) | beamMarks(reaching.b), 0u);
}

// Block Q (here through meshPanelLowATopAB with B's top under its bottom): both columns
// pinched leave nothing and clear the four marks; one pinched column gives one triangle
// whose pinch point lies in the pinched column and whose two edges leaving it are outlined.
// A column whose beams just meet (hi = lo) counts as pinched, except in meshPanelLowAB,
// where it leaves the panel empty.
TEST(SupportLinePanelsTest, SolidPanelMergesPinchedColumns)
{
    PanelBench both;
    both.a.setFlag4(true);
    both.b.setFlag5(true);
    both.setHeights({3, 6.5, 5, 6}, {3, 6.5, 5, 6});
    both.wall.meshPanelLowATopAB(both.panel);
    EXPECT_TRUE(both.out.list.empty());
    EXPECT_EQ(beamMarks(both.a), 1u) << "A's bit 4 is not one of the panel's marks";
    EXPECT_EQ(beamMarks(both.b), 2u);

    struct Case
    {
        const char *name;
        ColumnHeights atA, atB;
        bool pinchedB;
        double pinch;
    };
    const Case halves[] = {
        {"B pinched", {5, 6.5, 5, 5}, {3, 6.5, 5, 6}, true, 4.5},
        {"A pinched", {3, 6.5, 5, 6}, {5, 6.5, 5, 5}, false, 4.5},
        {"A's beams just meet", {4, 6.5, 5, 6}, {5, 6.5, 5, 5}, false, 5},
    };
    for (const Case &c : halves) {
        SCOPED_TRACE(c.name);
        PanelBench half;
        half.setHeights(c.atA, c.atB);
        half.wall.meshPanelLowATopAB(half.panel);
        ASSERT_EQ(half.out.list.size(), 1u);
        const SupportGen::SlaTriangle *t = half.out.list[0];
        const int pinchCorner = c.pinchedB ? 1 : 0;
        EXPECT_TRUE(StlVertex::isAt(*t->vertexPosition(pinchCorner),
                                    c.pinchedB ? half.panel.B(c.pinch) : half.panel.A(c.pinch)));
        EXPECT_EQ(t->vertex(pinchCorner)->column(), c.pinchedB ? &half.b : &half.a);
        EXPECT_EQ(t->vertex((pinchCorner + 1) % 3)->column(), c.pinchedB ? &half.a : &half.b);
        EXPECT_EQ(t->vertex((pinchCorner + 2) % 3)->column(), c.pinchedB ? &half.a : &half.b);
        const bool edges[3] = {t->flag0(), t->flag1(), t->flag2()};
        EXPECT_TRUE(edges[pinchCorner]) << "the edge leaving the pinch point";
        EXPECT_TRUE(edges[(pinchCorner + 2) % 3]) << "the edge coming into it";
        EXPECT_FALSE(edges[(pinchCorner + 1) % 3]);
        EXPECT_EQ(beamMarks(half.a), BottomA | TopA);
        expectSoundSheet(half.out.list);
    }

    PanelBench meeting;
    meeting.setHeights({4, 3.9, 2.5, 6}, {5, 4.9, 3.5, 5});
    meeting.wall.meshPanelLowAB(meeting.panel);
    EXPECT_TRUE(meeting.out.list.empty());
    EXPECT_EQ(beamMarks(meeting.a) | beamMarks(meeting.b), 0u);
}

// meshPanelLowABTopAB with bottom 10 at A (beam width 1, base height 2.95): the top beam at
// 9.5 overlaps the bottom beam by 0.5, so the quad keeps A(9) to A(10.5); at 8.9 the overlap
// passes e - 0.001 and the quad takes the middle third between the object (7.05) and the
// surface (11.85): 8.65 to 10.25.
TEST(SupportLinePanelsTest, DeepOverlapKeepsTheMiddleThird)
{
    struct Case
    {
        double topA, low, high;
    };
    for (const Case &c : {Case{9.5, 9, 10.5}, Case{8.9, 8.65, 10.25}}) {
        SCOPED_TRACE(c.topA);
        PanelBench bench;
        bench.setHeights({c.topA, 11, 9.8, 10}, {9.5, 11, 9.8, 10});
        bench.wall.meshPanelLowABTopAB(bench.panel);
        ASSERT_EQ(bench.out.list.size(), 2u);
        const std::vector<SupportGen::SlaTriangle *> &quad = bench.out.list;
        EXPECT_TRUE(hasCorner(quad[0], bench.panel.A(c.low)));
        EXPECT_TRUE(hasCorner(quad[0], bench.panel.A(c.high)));
        EXPECT_TRUE(hasCorner(quad[1], bench.panel.B(9)));
        EXPECT_TRUE(hasCorner(quad[0], bench.panel.B(10.5)));
        EXPECT_EQ(bench.a.count(), 2u);
        expectSoundSheet(quad);
    }
}
