#include "SupportLine.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using SupportGen::SupportLine;

namespace {

// Flag masks of HandLine points.
constexpr unsigned LatticeEnd = 1, LinkEnd = 2, LinkStart = 4, Boundary = 8;

const double HalfVertical = 0.5 / std::cos(45 * SupportGen::WallLattice::Pi / 180);

double lowestVertex(const std::vector<SupportGen::SlaTriangle *> &sheet)
{
    double lowest = 1e9;
    for (const SupportGen::SlaTriangle *t : sheet)
        for (int i = 0; i < 3; ++i)
            lowest = std::min(lowest, t->vertexPosition(i)->z);
    return lowest;
}

// The same triangles, corner by corner, in the same order.
void expectSameTriangles(const std::vector<SupportGen::SlaTriangle *> &made,
                         const std::vector<SupportGen::SlaTriangle *> &expected)
{
    ASSERT_FALSE(made.empty());
    ASSERT_EQ(made.size(), expected.size());
    for (std::size_t t = 0; t < made.size(); ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(StlVertex::isAt(*made[t]->vertexPosition(k), *expected[t]->vertexPosition(k)));
}

} // namespace

// At 45 degrees and link width 1 the link is 2 x 0.7071 high; over a first panel 1 long it
// rises from its centre 0 to 1, so that its lower edge passes a beam 0.1 high between the
// columns and the rising foot ends at B on both edges, 0.2929 and 1.7071. (The span lies
// inside a run: a run's first panel outlines both its column sides, one of which the next
// panel shares.)
TEST(SupportLineLinksTest, BottomLinkRisesFromThePlatform)
{
    SupportLine wall;
    wall.setBeamWidth(0.1);
    EXPECT_NEAR(wall.lattice().halfVertical, 0.7071, 1e-4);
    HandLine line{{4.5, 7, -1}, {5, 7, -1, LatticeEnd | Boundary}, {6, 7, -1}, {8, 7, -1}, {8.5, 7, -1}};
    EXPECT_EQ(wall.buildBottomLinkForward(line.node(1), line.node(3)), nullptr);
    EXPECT_TRUE(hasVertexAt(line.point(2), 1 - HalfVertical));
    EXPECT_TRUE(hasVertexAt(line.point(2), 1 + HalfVertical));
    EXPECT_NEAR(1 - HalfVertical, 0.2929, 1e-4);
    expectSoundSheet(*wall.triangles());
}

// Spans where nothing stands: a supported surface below the platform by the base height
// leaves no triangle in either direction, the walk past the link's end included (it still
// returns the node it stopped at); panels with one point on the object and one on the
// platform are left out, and a forward walk without a link end meshes to the span's end
// and returns null.
TEST(SupportLineLinksTest, BottomLinkLeavesOutWhatHasNoWall)
{
    struct Case
    {
        const char *name;
        bool forward;
    };
    for (const Case &c : {Case{"forward", true}, Case{"backward", false}}) {
        SCOPED_TRACE(c.name);
        SupportLine wall;
        HandLine line{{5, -3, -1, LatticeEnd | Boundary}, {5.5, -3, -1, LinkStart}, {7.8, -3, -1, LinkEnd},
                      {8.3, -3, -1, Boundary}};
        SupportLine::Node *stop = c.forward ? wall.buildBottomLinkForward(line.node(0), line.node(3))
                                            : wall.buildBottomLinkBackward(line.node(0), line.node(3));
        EXPECT_EQ(stop, line.node(c.forward ? 2 : 1));
        EXPECT_TRUE(wall.triangles()->empty());
    }

    SupportLine wall;
    HandLine line{{5, 7, -1, LatticeEnd | Boundary}, {7, 7, -1}, {9, 7, 4}, {11, 7, -1}};
    EXPECT_EQ(wall.buildBottomLinkForward(line.node(0), line.node(3)), nullptr);
    EXPECT_FALSE(wall.triangles()->empty());
    EXPECT_GT(line.point(1).count(), 0u);
    EXPECT_EQ(line.point(2).count() + line.point(3).count(), 0u) << "the half panels";
    expectSoundSheet(*wall.triangles());
}

// A panel that is both the first and the last of its run (the line's only panel) opens it
// only: its column side at A is an outline edge, the one at B is not. A backward span ending
// at the line's end point that is shorter than half a link gets only beam panels, to the
// line's last point.
TEST(SupportLineLinksTest, BottomLinkRunEndsAndShortEndSpans)
{
    SupportLine wall;
    HandLine alone{{5, 7, -1}, {5.6, 7, -1, LatticeEnd}};
    EXPECT_EQ(wall.buildBottomLinkBackward(alone.node(0), alone.node(1)), nullptr);
    const std::vector<SupportGen::SlaTriangle *> &sheet = *wall.triangles();
    ASSERT_EQ(sheet.size(), 4u) << "the bottom beam and the link above it";
    EXPECT_TRUE(flagsEdge(sheet, Point3d(5, 1, 0), Point3d(5, 1, 1)));
    EXPECT_FALSE(flagsEdge(sheet, Point3d(5.6, 1, 0), Point3d(5.6, 1, 1)));
    expectSoundSheet(sheet);

    SupportLine shortWall;
    HandLine shortEnd{{5, 7, -1, Boundary}, {5.3, 7, -1, LatticeEnd}, {5.8, 7, -1}};
    EXPECT_EQ(shortWall.buildBottomLinkBackward(shortEnd.node(0), shortEnd.node(1)), nullptr);
    EXPECT_EQ(shortWall.triangles()->size(), 4u) << "two bare beam panels";
    EXPECT_GT(shortEnd.point(2).count(), 0u);
    for (const SupportGen::SlaTriangle *t : *shortWall.triangles())
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(t->vertexPosition(i)->z, 1.0);
    expectSoundSheet(*shortWall.triangles());
}

// A wall on the object whose link passes above the bottom beam at both columns is meshed by
// the platform panels without their bottom beam at z 0 to e: nothing reaches below the
// object's bottom beam, which would print as a loose plate.
TEST(SupportLineLinksTest, BottomLinkOnTheObjectLeavesOutThePlatformBeam)
{
    SupportLine wall;
    wall.setSlopeAngle(70);
    HandLine line{{5, 9, 3, LatticeEnd | Boundary}, {7, 9, 3}, {8, 9, 3}};
    wall.buildBottomLinkForward(line.node(0), line.node(2));
    ASSERT_FALSE(wall.triangles()->empty());
    EXPECT_GT(line.point(2).count(), 0u) << "the panel with the link clear of the bottom";
    EXPECT_GE(lowestVertex(*wall.triangles()), 3 - wall.beamWidth() - 1e-9);
    expectSoundSheet(*wall.triangles());
}

// A falling link (T 1) with its centre at 5 over a panel 2 long has its edges at 3 - hv and
// 3 + hv at B; as the line's only panel it outlines both its column sides.
TEST(SupportLineLinksTest, LinkFallsAndClosesTheLinesEnds)
{
    SupportLine wall;
    HandLine line{{5, 10, -1}, {7, 10, -1}};
    wall.buildLink(line.node(0), line.node(1), 5, false);
    const std::vector<SupportGen::SlaTriangle *> &sheet = *wall.triangles();
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_TRUE(hasVertexAt(line.point(1), 3 - HalfVertical));
    EXPECT_TRUE(hasVertexAt(line.point(1), 3 + HalfVertical));
    EXPECT_TRUE(flagsEdge(sheet, Point3d(5, 1, 5 - HalfVertical), Point3d(5, 1, 5 + HalfVertical)));
    EXPECT_TRUE(flagsEdge(sheet, Point3d(7, 1, 3 - HalfVertical), Point3d(7, 1, 3 + HalfVertical)));
    expectSoundSheet(sheet);
}

// Where the link reaches the top beam at a platform point B, B's bottom becomes the link's
// lower edge plus e, and the next panel starts standing on the object there: with its link
// under the top at both columns and A's top under the link, it is left out. Started at B
// itself the same link is a link panel reaching the top at A.
TEST(SupportLineLinksTest, LinkCarriesARaisedBottomIntoTheNextPanel)
{
    SupportLine carried;
    HandLine line{{5, 10, 4}, {7, 5, -1}, {9, 10, -1}};
    carried.buildLink(line.node(0), line.node(2), 4, true);
    EXPECT_FALSE(carried.triangles()->empty());
    EXPECT_EQ(line.point(2).count(), 0u);
    expectSoundSheet(*carried.triangles());

    SupportLine fresh;
    HandLine again{{5, 10, 4}, {7, 5, -1}, {9, 10, -1}};
    fresh.buildLink(again.node(1), again.node(2), 6, true);
    EXPECT_EQ(fresh.triangles()->size(), 5u);
    EXPECT_GT(again.point(2).count(), 0u);
    expectSoundSheet(*fresh.triangles());
}

// A link from the platform that reaches the top beam of a wall on the object (top 6 over a
// foot at 5, beam 1), falling from it towards B or rising to it from A: the panel covers that
// wall's side from its foot beam's bottom (4) to its top beam's top (7), and meets the link's
// edges at the platform column (3.5 -/+ hv).
TEST(SupportLineLinksTest, LinkIntoBothBeamsOfAWallOnTheObject)
{
    struct Case
    {
        const char *name;
        HandLine::Point first, second;
        double centre;
        bool rising;
        std::size_t onObject;
    };
    const Case cases[] = {
        {"falling from the object", {5, 6, 5}, {7, 10, -1}, 5.5, false, 0},
        {"rising to the object", {5, 10, -1}, {7, 6, 5}, 3.5, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SupportLine wall;
        HandLine line{c.first, c.second};
        wall.buildLink(line.node(0), line.node(1), c.centre, c.rising);
        EXPECT_FALSE(wall.triangles()->empty());
        EXPECT_TRUE(hasVertexAt(line.point(c.onObject), 5 - wall.beamWidth()));
        EXPECT_TRUE(hasVertexAt(line.point(c.onObject), 6 + wall.beamWidth()));
        EXPECT_TRUE(hasVertexAt(line.point(1 - c.onObject), 3.5 - HalfVertical));
        EXPECT_TRUE(hasVertexAt(line.point(1 - c.onObject), 3.5 + HalfVertical));
        expectSoundSheet(*wall.triangles());
    }
}

// meshLinkPanelTopAB: with the top exactly at the lower edge at A nothing is meshed; where
// rounding loses the crossing of the top line and the lower edge, the panel's middle at
// their mean height stands in for it, never the frame's origin.
TEST(SupportLineLinksTest, LinkIntoTheTopBeamAndAMissingCrossing)
{
    PanelBench touching;
    touching.setHeights({3, 4.4, 3, -1}, {6, 6.4, 5, -1});
    touching.wall.meshLinkPanelTopAB(touching.panel);
    EXPECT_TRUE(touching.out.list.empty());

    PanelBench lost;
    lost.setHeights({3 + 1e-13, 4.4, 3, -1}, {5 - 1e-13, 6.4, 5, -1});
    lost.wall.meshLinkPanelTopAB(lost.panel);
    ASSERT_EQ(lost.out.list.size(), 3u);
    EXPECT_FALSE(touchesOrigin(lost.out.list));
    EXPECT_TRUE(hasCorner(lost.out.list[0], lost.panel.M(4)));
    expectSoundSheet(lost.out.list);
}

// meshLinkPanelTopA: a falling link above the top beam (10 to 11) at A and below it at B. The
// opening between its upper edge and the beam has its apex at the panel's middle on the
// upper edge, unless that lies above the beam's bottom (here above the whole beam), where
// the faces fanned from it would turn over: then at the crossing of the upper edge with the
// beam's bottom.
TEST(SupportLineLinksTest, LinkLeavingTheTopBeamOpensUnderIt)
{
    struct Case
    {
        const char *name;
        double upperA, upperB;
        bool apexInTheMiddle;
    };
    for (const Case &c : {Case{"meets the beam before the middle", 10.4, 9.0, true},
                          Case{"meets the beam past the middle", 13, 9.5, false}}) {
        SCOPED_TRACE(c.name);
        const double thickness = 0.85;
        PanelBench bench;
        // Top, upper edge, lower edge, bottom.
        bench.setHeights({10, c.upperA, c.upperA - thickness, -1}, {10, c.upperB, c.upperB - thickness, -1});
        bench.wall.meshLinkPanelTopA(bench.panel);
        ASSERT_FALSE(bench.out.list.empty());
        const Point3d apex = c.apexInTheMiddle ? bench.panel.M((c.upperA + c.upperB) / 2) : bench.panel.Xut();
        EXPECT_TRUE(std::any_of(bench.out.list.begin(), bench.out.list.end(),
                                [&](const SupportGen::SlaTriangle *t) { return hasCorner(t, apex); }));
        expectSoundSheet(bench.out.list);
    }
}

// The plate fixture and the step fixture (a 2 mm box under x 8...14, so that the middle
// spans stand on the object): the bottom-link passes over every span, forward and backward
// in turn, with one rising link across each, give one sound sheet that, thickened, is
// closed.
TEST(SupportLineLinksTest, PassesOverTheFixturesGiveOneClosedSheet)
{
    struct Case
    {
        const char *name;
        bool step;
    };
    for (const Case &c : {Case{"plate", false}, Case{"step", true}}) {
        SCOPED_TRACE(c.name);
        PlateFixture plate;
        StepFixture step;
        SupportLine &wall = c.step ? step.wall : plate.wall;
        // The base-line passes alone: the whole build lays the lattice itself.
        wall.resampleBaseLines();
        wall.computeSideDirections();
        wall.computePointHeights();
        if (c.step) {
            ASSERT_GT(linePoints(wall)[12]->bottomZ(), 0) << "a point at x 10.5 on the box";
        }
        driveSpans(wall, 99, 0.35, 0.62);
        const std::vector<SupportGen::SlaTriangle *> &sheet = *wall.triangles();
        ASSERT_FALSE(sheet.empty());
        EXPECT_FALSE(touchesOrigin(sheet));
        expectSoundSheet(sheet);
        const ReadBack solid = thickenedSheet(wall, sheet);
        expectClosedSolids(solid);
    }
}

// Where a link runs into the bottom beam of a wall on the object, buildLink hands the panel
// to the object operation that the Low and Top relations name: the same triangles as that
// operation called on the same heights (T 1, a panel 2 long, the line's only panel, so that
// it closes the run).
TEST(SupportLineLinksTest, LinkChoosesTheObjectPanelByLowAndTop)
{
    using Operation = void (SupportLine::*)(SupportGen::WallPanel &) const;
    struct Case
    {
        const char *name;
        double topA, bottomA, topB, bottomB, zc;
        bool rising;
        Operation expected;
    };
    const Case cases[] = {
        {"LowA", 10, 4, 10, 4.5, 3.5, true, &SupportLine::meshPanelLowA},
        {"LowB", 10, 4.5, 10, 4, 5.5, false, &SupportLine::meshPanelLowB},
        {"LowABTopB", 10, 4, 5.5, 5, 3.5, true, &SupportLine::meshPanelLowABTopB},
        {"LowATopA", 4, 4, 10, 4.5, 3.5, true, &SupportLine::meshPanelLowATopA},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SupportLine wall;
        HandLine line{{5, c.topA, c.bottomA}, {7, c.topB, c.bottomB}};
        wall.buildLink(line.node(0), line.node(1), c.zc, c.rising);
        const std::vector<SupportGen::SlaTriangle *> &made = *wall.triangles();

        PanelBench direct;
        const double endCentre = c.zc + (c.rising ? 2 : -2);
        direct.setHeights({c.topA, c.zc + HalfVertical, c.zc - HalfVertical, c.bottomA},
                          {c.topB, endCentre + HalfVertical, endCentre - HalfVertical, c.bottomB});
        direct.panel.setRunBytes(false, true);
        (direct.wall.*c.expected)(direct.panel);
        expectSameTriangles(made, direct.out.list);
        expectSoundSheet(made);
    }
}

// The bottom-link pass uses the same choice: at 70 degrees (T 2.7475, hv 1.4619) the link
// rising from 0 over a panel 2 long reaches the bottom beam of a wall on the object at A
// only, or at both columns, and the panel is the object operation's.
TEST(SupportLineLinksTest, BottomLinkChoosesTheObjectPanelByLowAndTop)
{
    using Operation = void (SupportLine::*)(SupportGen::WallPanel &) const;
    struct Case
    {
        const char *name;
        double bottomB;
        Operation expected;
    };
    for (const Case &c : {Case{"LowA", 3, &SupportLine::meshPanelLowA}, Case{"LowAB", 5, &SupportLine::meshPanelLowAB}}) {
        SCOPED_TRACE(c.name);
        SupportLine wall;
        wall.setSlopeAngle(70);
        HandLine line{{5, 10, 3}, {7, 10, c.bottomB}};
        wall.buildBottomLinkForward(line.node(0), line.node(1));
        const std::vector<SupportGen::SlaTriangle *> &made = *wall.triangles();

        const SupportGen::WallLattice lattice = wall.lattice();
        const double hv = lattice.halfVertical, centreB = 2 * lattice.rise;
        PanelBench direct;
        direct.setHeights({10, hv, -hv, 3}, {10, centreB + hv, centreB - hv, c.bottomB});
        (direct.wall.*c.expected)(direct.panel);
        expectSameTriangles(made, direct.out.list);
        expectSoundSheet(made);
    }
}
