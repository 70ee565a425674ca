#include "SupportLine.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <string>

using SupportGen::BaseLinePoint;
using SupportGen::SupportLine;

namespace {

std::vector<double> spanLengths(const SupportLine::LatticePlan &plan)
{
    std::vector<double> lengths;
    for (const SupportLine::LatticeSpan &span : plan.spans)
        lengths.push_back(span.end->item()->position()->x - span.start->item()->position()->x);
    return lengths;
}

// The beams over the segments the lattice left uncovered (its marks clear), as the beam
// pass after it lays them: the top beam from topZ up by the beam width, and on the object
// the bottom beam below bottomZ.
void addUncoveredBeams(SupportLine &wall)
{
    const double b = wall.beamWidth();
    for (SupportLine::Node *n = wall.baseLines()[0]->next(); n && n->next() && n->next()->next(); n = n->next()) {
        BaseLinePoint *p = n->item(), *q = n->next()->item();
        if (!(p->flag0() || p->flag1() || p->flag2() || p->flag3()) && n != wall.baseLines()[0]->next())
            continue;
        SupportGen::WallPanel panel(*wall.triangles(), p, q);
        if (!(p->flag5() && q->flag4()))
            panel.emitFaces<25>({panel.A(p->topZ()), panel.B(q->topZ()), panel.B(q->topZ() + b), panel.A(p->topZ() + b)});
        if (p->bottomZ() > 0 && q->bottomZ() > 0 && !(p->flag7() && q->flag6()))
            panel.emitFaces<25>({panel.A(p->bottomZ() - b), panel.B(q->bottomZ() - b), panel.B(q->bottomZ()),
                                 panel.A(p->bottomZ())});
    }
}

// Whether the open edge p-q runs up a column along the end of a beam the beam pass lays
// (from topZ by the beam width, or up to bottomZ on the object), or along a platform column
// beside one on the object, where the step plates close the wall.
bool leftToLaterPasses(const SlaVertex *p, const SlaVertex *q, double beam)
{
    const BaseLinePoint *column = p->column();
    const double low = std::min(p->position()->z, q->position()->z), high = std::max(p->position()->z, q->position()->z);
    if (q->column() != column)
        return false;
    const bool topBeam = std::fabs(low - column->topZ()) < 1e-9 && std::fabs(high - low - beam) < 1e-9;
    const bool bottomBeam = std::fabs(high - column->bottomZ()) < 1e-9 && std::fabs(high - low - beam) < 1e-9;
    return topBeam || bottomBeam || column->bottomZ() < 0;
}

// The built sheet is one sheet and, thickened as it stands after the lattice, closed; its
// open edges that are not flagged are left to the passes after the lattice (the beams where
// its marks are clear, the step plates). With the beams laid, a wall on the platform has
// exactly its flagged edges as border and, thickened, is closed.
void expectClosedLattice(SupportLine &wall, bool onPlatform)
{
    const std::vector<SupportGen::SlaTriangle *> &sheet = *wall.triangles();
    ASSERT_FALSE(sheet.empty());
    expectClosedSolids(thickenedSheet(wall, sheet));
    const auto flagged = flaggedEdges(sheet);
    for (const auto &edge : expectOneSheet(sheet)) {
        if (!flagged.count(edge)) {
            EXPECT_TRUE(leftToLaterPasses(edge.first, edge.second, wall.beamWidth()))
                << "an open edge at x " << edge.first->position()->x << ", z " << edge.first->position()->z << " to "
                << edge.second->position()->z;
        }
    }
    addUncoveredBeams(wall);
    expectOneSheet(sheet);
    if (!onPlatform)
        return;
    EXPECT_EQ(expectOneSheet(sheet), flaggedEdges(sheet)) << "border edges are the flagged ones";
    expectClosedSolids(thickenedSheet(wall, sheet));
}

} // namespace

// A whole number of spans fills every line: exactly d half widths keep the half width, one
// and a half make one span of that length.
TEST(WallLatticeTest, WorkingCellLengthFillsTheLine)
{
    struct Case
    {
        double length, half, cell;
    };
    for (const Case &k : {Case{18, 3, 3}, Case{4.5, 3, 4.5}, Case{20, 3, 20.0 / 6}, Case{6.5, 3, 3.25}}) {
        SCOPED_TRACE(std::to_string(k.length));
        EXPECT_DOUBLE_EQ(SupportLine::workingCellLength(k.length, k.half), k.cell);
    }
    FakeGround ground;
    SupportLine wall;
    wall.setSurface(&ground);
    wall.validateParameters();
    wall.addBaseLines({{0, 0}, {4.5, 0}});
    layBaseLines(wall);
    const SupportLine::LatticePlan plan = wall.planLattice(wall.baseLines()[0], 4.5);
    EXPECT_EQ(plan.spans.size(), 1u);
}

// A line shorter than half the base diamond width has no lattice and no posts.
TEST(WallLatticeTest, ShortLineHasNoLattice)
{
    FakeGround ground;
    SupportLine wall;
    wall.setSurface(&ground);
    wall.validateParameters();
    wall.addBaseLines({{0, 0}, {2.5, 0}});
    layBaseLines(wall);
    EXPECT_FALSE(wall.planLattice(wall.baseLines()[0], 2.5).head);
    wall.buildLattice();
    EXPECT_TRUE(wall.triangles()->empty());
}

// The plate fixture's line (thickness 0.5): spans A, B, A, B, A, B, the last 0.5 long, then
// the end post in variant B with end distance 0.5; an end junction on a junction point
// takes variant B after an A span and A after a B span.
TEST(WallLatticeTest, PlateLineSpansAndEndPost)
{
    PlateFixture fixture;
    layBaseLines(fixture.wall);
    const SupportLine::LatticePlan plan = fixture.wall.planLattice(fixture.wall.baseLines()[0], 20);
    ASSERT_EQ(plan.spans.size(), 6u);
    for (std::size_t i = 0; i < plan.spans.size(); ++i)
        EXPECT_EQ(plan.spans[i].spanA, i % 2 == 0) << "span " << i;
    EXPECT_NEAR(spanLengths(plan).back(), 0.5, 1e-9);
    ASSERT_TRUE(plan.last);
    EXPECT_NEAR(plan.endDistance, 0.5, 1e-9);
    EXPECT_TRUE(plan.endPostB);

    // The end junction moved onto the last boundary: e = 0 after five spans (an A span).
    SupportLine::Node *end = plan.endJunction, *boundary = plan.spans.back().start;
    end->item()->setFlag0(false);
    boundary->item()->setFlag0(true);
    const SupportLine::LatticePlan onBoundary = fixture.wall.planLattice(fixture.wall.baseLines()[0], 20);
    ASSERT_EQ(onBoundary.spans.size(), 5u);
    EXPECT_EQ(onBoundary.endDistance, 0);
    EXPECT_TRUE(onBoundary.endPostB) << "variant B after span A";

    boundary->item()->setFlag0(false);
    plan.spans[4].start->item()->setFlag0(true);
    const SupportLine::LatticePlan afterB = fixture.wall.planLattice(fixture.wall.baseLines()[0], 20);
    ASSERT_EQ(afterB.spans.size(), 4u);
    EXPECT_FALSE(afterB.endPostB) << "variant A after span B";
}

// A span whose top beam at N lies below R + a - hv gets the low-span fill only, after its
// bottom link: nothing above the top beam, and no face laid twice over the beams the bottom
// link already laid past its end.
TEST(WallLatticeTest, LowSpanIsOnlyFilled)
{
    for (const double top : {0.5, 1.5}) {
        SCOPED_TRACE("tops " + std::to_string(top));
        FakeGround ground;
        ground.surface = 2.95 + top; // below R + a - hv = 1.79
        SupportLine wall;
        wall.setSurface(&ground);
        wall.validateParameters();
        wall.addBaseLines({{0, 0}, {20, 0}});
        layBaseLines(wall);
        wall.setCellLength(SupportLine::workingCellLength(20, wall.halfBaseDiamondWidth()));
        const std::vector<SupportLine::Node *> ends = junctions(wall);
        ASSERT_GE(ends.size(), 3u);
        EXPECT_TRUE(wall.buildSpanA(ends[0], ends[1]));
        EXPECT_TRUE(wall.buildSpanB(ends[1], ends[2]));
        expectOneSheet(*wall.triangles());
        for (const SupportGen::SlaTriangle *t : *wall.triangles())
            for (int i = 0; i < 3; ++i)
                EXPECT_LE(t->vertexPosition(i)->z, top + wall.beamWidth() + 1e-9) << "nothing above the top beam";
    }
}

// A span whose link start is also its link end is too narrow for separate links: it is
// built from widening node bands, one per period of the lattice.
TEST(WallLatticeTest, NarrowSpanIsNodeBandsOnly)
{
    HandLine line({{0, 12, -1, 0b1001}, {0.5, 12, -1, 0b0110}, {1.0, 12, -1, 0b1000}, {1.5, 12, -1, 0b0001}});
    SupportLine wall;
    wall.validateParameters();
    wall.setCellLength(1.0);
    const SupportGen::WallLattice q = wall.lattice();
    ASSERT_TRUE(wall.buildSpanA(line.node(0), line.node(2)));
    const double step = 2 * (q.diamondHeight + q.cellRise) + 4 * q.halfLinkRise;
    const double first = 4 * q.halfLinkRise + q.diamondHeight + 2 * q.cellRise;
    int bands = 0;
    for (double zc = first; zc - q.halfVertical < 12; zc += step)
        bands += hasVertexAt(line.point(0), zc - q.halfVertical);
    EXPECT_GE(bands, 3) << "a band's lower edge at the junction every period";
    expectOneSheet(*wall.triangles());
    for (const SupportGen::SlaTriangle *t : *wall.triangles())
        delete t;
    wall.triangles()->clear();
}

// A slope past 90 degrees (a wall never validated) turns the lattice's steps negative: the
// line gets no lattice, with a log line, instead of loops that never end.
TEST(WallLatticeTest, SlopeOutsideTheQuadrantLeavesNoLattice)
{
    for (const double slope : {90.0, 135.0, 1e300}) {
        SCOPED_TRACE(std::to_string(slope));
        PlateFixture fixture;
        fixture.wall.setSlopeAngle(slope);
        layBaseLines(fixture.wall);
        LogCapture log;
        fixture.wall.buildLattice();
        EXPECT_TRUE(fixture.wall.triangles()->empty());
        EXPECT_EQ(log.linesWith("without lattice"), 1);
    }
}

// Steps 1 to 4 of the build on the plate fixture and on the step fixture (spans standing on
// the object): one sheet, every edge of at most two triangles, one winding, thickened closed
// (on the step also beside the object, where the bottom-link panel is left empty); on the
// plate, with the beams the lattice leaves to the beam pass, its border is the flagged edges.
// The step also at narrower diamonds, where the bottom link's first and last platform panels
// beside the object are solid feet (2, 4, 5.5): only the column side at the run's end is an
// outline edge; and where a link or node band beside the object reaches into the bottom beam
// under the object's foot (1.5, 2.75, 3.25): the panel on the object goes on from that column
// side, so the platform run does not end there. With the record's beam and diamond height,
// at widths 2.7 to 2.85 a link from the platform rises into the top beam of the last column on
// the object while it stays below the top at the platform column: the panel between them then
// carries the link from that column's foot beam up to its top beam. At 60 degrees with a beam of
// 1 the link is 2 high, more than a beam, so where the bottom link's lower edge crosses the
// bottom beam and the link reaches the top beam at B (widths 7 and 8), that panel's side at B
// ends at the top beam's top, where the next panel's link merged with the beam starts.
TEST(WallLatticeTest, PlateAndStepLatticesAreClosedSheets)
{
    {
        SCOPED_TRACE("plate");
        PlateFixture fixture;
        layBaseLines(fixture.wall);
        fixture.wall.buildLattice();
        expectClosedLattice(fixture.wall, true);
    }
    struct StepCase
    {
        double width, beam, diamondHeight, slope;
    };
    const StepCase steps[] = {
        {6, 1, 1, 45},      {2, 1, 1, 45},      {4, 1, 1, 45},       {5.5, 1, 1, 45},
        {1.5, 1, 1, 45},    {2.75, 1, 1, 45},   {3.25, 1, 1, 45},    {6, 1.5, 3.5, 45},
        {2.7, 1.5, 3.5, 45}, {2.75, 1.5, 3.5, 45}, {2.85, 1.5, 3.5, 45}, {7, 1, 3.5, 60},
        {8, 1, 1, 60},
    };
    for (const StepCase &step : steps) {
        SCOPED_TRACE("step, base diamond width " + std::to_string(step.width) + ", beam " +
                     std::to_string(step.beam) + ", diamond height " + std::to_string(step.diamondHeight) +
                     ", slope " + std::to_string(step.slope));
        StepFixture fixture;
        fixture.wall.setBaseDiamondWidth(step.width);
        fixture.wall.setBeamWidth(step.beam);
        fixture.wall.setDiamondHeight(step.diamondHeight);
        fixture.wall.setSlopeAngle(step.slope);
        fixture.wall.validateParameters();
        layBaseLines(fixture.wall);
        fixture.wall.buildLattice();
        expectClosedLattice(fixture.wall, false);
    }
}

// The benchmark's lines, shortened: 40 mm under a flat surface 30 mm up (the benchmark's
// 100 by 100 mm less 60 and 70, so that every width below fills the line with as many
// spans of like parity with a like fraction over, and the top lies as far above a whole
// number of diamond heights), with the record's Wall set (base diamond width 6, diamond height 3.5, slope 45,
// link 1, beam 1.5) and with other base diamond widths: the same holds as on the plate. At width 1 the cells are 0.5 under a beam
// of 1.5, so the bottom link runs inside the bottom beam and the node bands at the low
// junctions reach down into it. At 1.5 and 2 the end junction is a link end, on the limit
// between a node band and the links leaving it, with the links on the lattice's side. At 3
// to 5 it is the link start after the last junction, so the last span is half a link long
// and its node band reaches down into the beam laid under it.
TEST(WallLatticeTest, BenchmarkLinesAreClosedSheets)
{
    for (const double width : {6.0, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0}) {
        SCOPED_TRACE("base diamond width " + std::to_string(width));
        FakeGround ground;
        ground.surface = 30;
        SupportLine wall;
        wall.setSurface(&ground);
        wall.setBaseDiamondWidth(width);
        wall.setDiamondHeight(3.5);
        wall.setLinkWidth(1);
        wall.setBeamWidth(1.5);
        wall.validateParameters();
        wall.addBaseLines({{0, 0}, {40, 0}});
        layBaseLines(wall);
        wall.buildLattice();
        expectClosedLattice(wall, true);
    }
}
