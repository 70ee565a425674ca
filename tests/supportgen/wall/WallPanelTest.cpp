#include "WallPanel.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using SupportGen::BaseLinePoint;
using SupportGen::PanelColumn;
using SupportGen::PanelPolygon;
using SupportGen::SupportLine;
using SupportGen::WallPanel;
namespace FaceFlag = SupportGen::FaceFlag;

namespace {

// Two columns 2 apart along x, the triangles emitted and the panel between them.
struct TwoColumns
{
    BaseLinePoint a{{0, 0}};
    BaseLinePoint b{{2, 0}};
    EmittedTriangles out;
    WallPanel panel{out.list, &a, &b};
};

// A point of a caller's pattern: its place (A, B or their midpoint M) and height.
struct PatternPoint
{
    char at;
    double z;
};

std::vector<Point3d> pointsOf(const std::vector<PatternPoint> &pattern)
{
    std::vector<Point3d> points;
    for (const PatternPoint &p : pattern)
        points.push_back({p.at == 'A' ? 0.0 : p.at == 'B' ? 2.0 : 1.0, 0, p.z});
    return points;
}

} // namespace

// A position given twice to one column is one vertex; the same position in the other
// column is a vertex of its own; positions within 1e-6 are the same.
TEST(WallPanelTest, WeldsOneVertexPerPositionAndColumn)
{
    BaseLinePoint a{{0, 0}}, b{{2, 0}}, c{{4, 0}};
    EmittedTriangles out;
    WallPanel first(out.list, &a, &b), second(out.list, &b, &c);
    first.emitFaces<25>({first.A(0), first.B(0), first.B(5), first.A(5)});
    second.emitFaces<25>({second.A(0), second.B(0), second.B(5 + 5e-7), second.A(5)});
    EXPECT_EQ(out.list.size(), 4u);
    EXPECT_EQ(a.count(), 2u);
    EXPECT_EQ(b.count(), 2u) << "the shared side's two positions";
    EXPECT_EQ(c.count(), 2u);
    EXPECT_EQ(out.list[3]->vertex(0), out.list[1]->vertex(1)) << "B(0) is one vertex of both panels";

    out.list.push_back(SupportLine::weldTriangle({0, 0, 0}, {4, 0, 0}, {0, 0, 5}, &b, &c, &a));
    EXPECT_EQ(b.count(), 3u) << "A(0) welded into B is a vertex of B's own";
    EXPECT_EQ(a.count(), 2u);
    EXPECT_EQ(SupportLine::weldColumnTriangle({0, 0, 1}, {0, 0, 1 + 5e-7}, {2, 0, 3}, &a), nullptr);
    EXPECT_EQ(a.count(), 2u) << "a degenerate triangle creates no vertex";
}

// A point welded into a column lies off it from 1e-5 away in x or y.
TEST(WallPanelTest, MarksVerticesOffTheirColumn)
{
    TwoColumns c;
    c.panel.emitFaces<28>({{2e-5, 0, 0}, {5e-6, 0, 1}, {0, 0, 2}});
    ASSERT_EQ(c.a.count(), 3u);
    EXPECT_TRUE(c.a.vertex(0)->flag());
    EXPECT_FALSE(c.a.vertex(1)->flag());
    EXPECT_FALSE(c.a.vertex(2)->flag());
}

// The quad marks its long sides always and its column sides at the ends of a run; never
// the diagonal.
TEST(WallPanelTest, QuadMarksItsColumnSidesAtRunEnds)
{
    struct Case
    {
        bool opens, closes;
        std::size_t flagged;
        bool leftSide, rightSide;
    };
    for (const Case &k : {Case{false, false, 2, false, false}, Case{true, false, 3, true, false},
                          Case{false, true, 3, false, true}, Case{true, true, 4, true, true}}) {
        SCOPED_TRACE(std::to_string(k.opens) + " " + std::to_string(k.closes));
        TwoColumns c;
        c.panel.setRunBytes(k.opens, k.closes);
        c.panel.emitFaces<25>({c.panel.A(0), c.panel.B(0), c.panel.B(5), c.panel.A(5)});
        ASSERT_EQ(c.out.list.size(), 2u);
        const SupportGen::SlaTriangle &upper = *c.out.list[0], &lower = *c.out.list[1];
        EXPECT_EQ(flaggedCount(c.out.list), k.flagged);
        EXPECT_TRUE(upper.flag1()) << "top B(5)-A(5)";
        EXPECT_TRUE(lower.flag0()) << "bottom A(0)-B(0)";
        EXPECT_EQ(upper.flag2(), k.leftSide);
        EXPECT_EQ(lower.flag1(), k.rightSide);
        EXPECT_FALSE(upper.flag0() || lower.flag2()) << "the diagonal";
    }
}

// Every template's triangles degenerate when all its points fall together: nothing is
// appended and no vertex made. A list of the wrong length is refused with a log line.
TEST(WallPanelTest, EmitsNothingForCoincidentPointsOrAWrongPointCount)
{
    for (int number = 1; number <= SupportGen::FaceTemplateCount; ++number) {
        SCOPED_TRACE("template " + std::to_string(number));
        TwoColumns c;
        const SupportGen::FaceTemplate &row = SupportGen::faceTemplate(number);
        const std::vector<Point3d> same(row.slotCount, Point3d(1, 0, 3));
        c.panel.emitTemplate(row, same.data(), same.size());
        EXPECT_TRUE(c.out.list.empty());
        EXPECT_EQ(c.a.count() + c.b.count(), 0u);
    }
    LogCapture log;
    TwoColumns c;
    c.panel.emitFaces<25>({c.panel.A(0), c.panel.B(0), c.panel.B(5)});
    EXPECT_TRUE(c.out.list.empty());
    EXPECT_EQ(log.linesWith("face template"), 1);
}

// Each template on the points one of its callers gives it (A at x 0, B at x 2, M between,
// distinct heights): every triangle is made, all face the same way, an edge that two
// triangles share carries no outline flag, and the triangles come in table order with the
// vertex order given.
TEST(WallPanelTest, EveryTemplateMeshesACallersPattern)
{
    struct Case
    {
        int number;
        std::vector<PatternPoint> pattern;
    };
    const Case cases[] = {
        {1, {{'M', 4}, {'A', 3}, {'A', 1}, {'B', 4}, {'A', 7}, {'A', 6}}},
        {2, {{'M', 4}, {'B', 6}, {'B', 7}, {'A', 4}, {'B', 1}, {'B', 3}}},
        {3, {{'M', 4}, {'A', 3}, {'A', 1}, {'B', 1.5}, {'B', 7.5}, {'A', 7}, {'A', 6}}},
        {4, {{'M', 4}, {'B', 6}, {'B', 7}, {'A', 7}, {'A', 2}, {'B', 2.5}, {'B', 3.5}}},
        {5, {{'M', 2.5}, {'B', 2}, {'B', 3}, {'B', 5}, {'B', 6}, {'A', 7}, {'A', 2.5}, {'B', 0.5}, {'B', 1.5}}},
        {6, {{'M', 2.5}, {'B', 2}, {'B', 6}, {'A', 7}, {'A', 5}, {'A', 4}, {'A', 2.5}, {'B', 0.5}, {'B', 1.5}}},
        {7, {{'A', 0.5}, {'B', 1}, {'B', 5.5}, {'A', 6.5}, {'A', 5.5}, {'A', 3.5}, {'A', 2.5}, {'M', 2.15}, {'A', 1.5}}},
        {8, {{'A', 0.5}, {'B', 1}, {'B', 2}, {'B', 4}, {'B', 5.5}, {'A', 6.5}, {'A', 2.5}, {'M', 2.15}, {'A', 1.5}}},
        {9, {{'A', 1}, {'B', 1.5}, {'B', 2.5}, {'B', 3.5}, {'B', 4}, {'M', 5.75}, {'B', 5.5}, {'B', 6.5}, {'A', 7}}},
        {10, {{'A', 1}, {'B', 1.5}, {'B', 5}, {'A', 6.5}, {'A', 5.5}, {'M', 4.75}, {'A', 4.5}, {'A', 3.5}, {'A', 2.5}}},
        {11,
         {{'A', 0.5}, {'B', 1}, {'B', 2}, {'M', 2.9167}, {'B', 3}, {'B', 4}, {'M', 5.0833}, {'B', 6}, {'B', 7}, {'A', 7.5}}},
        {12,
         {{'B', 0.5}, {'A', 1}, {'A', 2}, {'M', 2.9167}, {'A', 3}, {'A', 4}, {'M', 5.0833}, {'A', 6}, {'A', 7}, {'B', 7.5}}},
        {13,
         {{'A', 0.5},
          {'B', 0.5},
          {'B', 1.5},
          {'M', 1.5},
          {'B', 2},
          {'B', 2.8},
          {'B', 3.5},
          {'B', 4},
          {'M', 5.25},
          {'B', 5.5},
          {'B', 6.5},
          {'A', 7}}},
        {14,
         {{'A', 0.5},
          {'B', 0.5},
          {'B', 1.5},
          {'M', 1.5},
          {'B', 2},
          {'B', 4},
          {'M', 5.25},
          {'B', 5.5},
          {'B', 6.5},
          {'A', 7},
          {'A', 5.5},
          {'A', 2.5}}},
        {15,
         {{'A', 0.5},
          {'B', 1},
          {'B', 5},
          {'A', 6.5},
          {'A', 5.5},
          {'M', 4.75},
          {'A', 4.5},
          {'A', 4},
          {'A', 3.2},
          {'A', 2.5},
          {'M', 2.15},
          {'A', 1.5}}},
        {16,
         {{'A', 0.5},
          {'B', 1},
          {'B', 2},
          {'B', 3.5},
          {'B', 5},
          {'A', 6.5},
          {'A', 5.5},
          {'M', 4.75},
          {'A', 4.5},
          {'A', 2.5},
          {'M', 2.15},
          {'A', 1.5}}},
        {17, {{'A', 4}, {'B', 1}, {'B', 2}, {'M', 2.9167}, {'B', 3}, {'B', 4}, {'M', 5.0833}, {'B', 6}, {'B', 7}}},
        {18, {{'B', 4}, {'A', 1}, {'A', 2}, {'M', 2.9167}, {'A', 3}, {'A', 4}, {'M', 5.0833}, {'A', 6}, {'A', 7}}},
        {19,
         {{'A', 0.5}, {'B', 1}, {'B', 2}, {'B', 4}, {'B', 7}, {'A', 6}, {'A', 5}, {'A', 3}, {'M', 4.583}, {'M', 2.667}}},
        {20,
         {{'B', 0.5}, {'A', 1}, {'A', 2}, {'A', 4}, {'A', 7}, {'B', 6}, {'B', 5}, {'B', 3}, {'M', 4.583}, {'M', 2.667}}},
        {21,
         {{'A', 0.5},
          {'B', 0.5},
          {'B', 1.5},
          {'M', 1.6},
          {'B', 2},
          {'B', 2.8},
          {'B', 4},
          {'B', 5.5},
          {'A', 6},
          {'A', 5},
          {'M', 4.25},
          {'A', 3.5}}},
        {22,
         {{'A', 0.5},
          {'B', 0.5},
          {'B', 1.5},
          {'M', 1.6},
          {'B', 2},
          {'B', 5.5},
          {'A', 6},
          {'A', 5},
          {'M', 4.25},
          {'A', 3.5},
          {'A', 3},
          {'A', 1.8}}},
        {23,
         {{'A', 0.5},
          {'B', 1},
          {'B', 3.5},
          {'M', 4.5},
          {'B', 4.5},
          {'B', 5.5},
          {'A', 6},
          {'A', 4.5},
          {'A', 3},
          {'A', 2.5},
          {'M', 2.1},
          {'A', 1.5}}},
        {24,
         {{'A', 0.5},
          {'B', 1},
          {'B', 1.8},
          {'B', 3},
          {'B', 3.5},
          {'M', 4.5},
          {'B', 4.5},
          {'B', 5.5},
          {'A', 6},
          {'A', 2.5},
          {'M', 2.1},
          {'A', 1.5}}},
        {25, {{'A', 1}, {'B', 1.5}, {'B', 5}, {'A', 6}}},
        {26, {{'A', 1}, {'B', 1.5}, {'B', 5}, {'A', 6}, {'A', 4.5}, {'A', 2.5}}},
        {27, {{'A', 1}, {'B', 1.5}, {'B', 2.5}, {'B', 4}, {'B', 5}, {'A', 6}}},
        {28, {{'A', 1}, {'B', 3}, {'A', 6}}},
        {29, {{'A', 3}, {'B', 1}, {'B', 6}}},
        {30, {{'A', 1}, {'B', 3}, {'A', 6}, {'A', 4.5}, {'A', 2.5}}},
        {31, {{'A', 3}, {'B', 1}, {'B', 2.5}, {'B', 4}, {'B', 6}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("template " + std::to_string(c.number));
        const SupportGen::FaceTemplate &row = SupportGen::faceTemplate(c.number);
        for (const bool runEnds : {false, true}) {
            TwoColumns columns;
            columns.panel.setRunBytes(runEnds, runEnds);
            const std::vector<Point3d> points = pointsOf(c.pattern);
            columns.panel.emitTemplate(row, points.data(), points.size());
            const std::vector<SupportGen::SlaTriangle *> &made = columns.out.list;
            ASSERT_EQ(made.size(), row.triangleCount);
            for (std::size_t t = 0; t < made.size(); ++t) {
                SCOPED_TRACE("triangle " + std::to_string(t));
                for (int corner = 0; corner < 3; ++corner)
                    EXPECT_TRUE(StlVertex::isAt(*made[t]->vertexPosition(corner), points[row.triangles[t].points[corner]]));
                EXPECT_NEAR(made[t]->normal().y, made[0]->normal().y, 1e-9) << "wound alike";
            }
            const auto uses = edgeUses(made);
            for (const auto &edge : flaggedEdges(made))
                EXPECT_EQ(uses.at(edge), 1) << "a flagged edge inside the template";
        }
    }
}

// The crossing of two lines between the columns, and the fall-back when they do not cross
// there: the midpoint at the lines' mean height, never the frame's origin.
TEST(WallPanelTest, CrossesLinesWithOneFallBack)
{
    TwoColumns c;
    c.panel.atA = {4, 1, 0, -1};
    c.panel.atB = {2, 5, 0, -1};
    const Point3d x = c.panel.Xut();
    EXPECT_NEAR(x.x, 1.0, 1e-12);
    EXPECT_NEAR(x.z, 3.0, 1e-12);
    c.panel.atB.u = 3;
    const Point3d parallel = c.panel.crossing(1, 3, 4, 6);
    EXPECT_EQ(parallel.x, 1.0);
    EXPECT_DOUBLE_EQ(parallel.z, 3.5);
    const Point3d apart = c.panel.crossing(1, 2, 4, 6);
    EXPECT_EQ(apart.x, 1.0);
    const Point3d it = c.panel.It(3);
    EXPECT_NEAR(it.x, 1.0, 1e-12);
    EXPECT_EQ(c.panel.onLine(2, 2, 5).x, 1.0) << "a level line is met at the midpoint";
}

TEST(WallPanelTest, MarksAndClearsTheBeamsItCovers)
{
    TwoColumns c;
    c.panel.markTopCovered();
    c.panel.markBottomCovered();
    EXPECT_TRUE(c.a.flag5() && c.a.flag7() && c.b.flag4() && c.b.flag6());
    EXPECT_FALSE(c.a.flag4() || c.a.flag6() || c.b.flag5() || c.b.flag7());
    c.panel.clearCoveredMarks();
    EXPECT_EQ(flagWord(&c.a) | flagWord(&c.b), 0u);
}

// A band panel with an opening at B, fanned from its first corner: the boundary is
// flagged, the column sides only at run ends (the notch side always), inner diagonals
// never; the bottom edge's triangle asks to draw its outline.
TEST(WallPanelTest, PolygonFlagsItsBoundary)
{
    for (const bool runEnds : {false, true}) {
        SCOPED_TRACE(runEnds ? "at both run ends" : "inside a run");
        TwoColumns c;
        c.panel.setRunBytes(runEnds, runEnds);
        PanelPolygon polygon;
        polygon.add(c.panel.A(0), PanelColumn::A, PanelPolygon::DrawOutline);
        polygon.add(c.panel.B(0), PanelColumn::B);
        polygon.add(c.panel.B(1), PanelColumn::B);
        polygon.add(c.panel.M(1), PanelColumn::A);
        polygon.add(c.panel.B(2.5), PanelColumn::B, PanelPolygon::AlwaysOutline);
        polygon.add(c.panel.B(3), PanelColumn::B);
        polygon.add(c.panel.B(4), PanelColumn::B);
        polygon.add(c.panel.A(4), PanelColumn::A);
        c.panel.emitPolygon(polygon, 0);
        const std::vector<SupportGen::SlaTriangle *> &made = c.out.list;
        ASSERT_EQ(made.size(), 6u);
        EXPECT_TRUE(made[0]->flag0() && made[0]->flag5()) << "bottom";
        const std::size_t always = 1 /* bottom */ + 2 /* opening */ + 1 /* notch */ + 1 /* top */;
        EXPECT_EQ(flaggedCount(made), always + (runEnds ? 3 : 0)) << "two column sides at B, one at A";
        const auto uses = edgeUses(made);
        for (const auto &edge : flaggedEdges(made))
            EXPECT_EQ(uses.at(edge), 1);
        for (const SupportGen::SlaTriangle *t : made)
            EXPECT_NEAR(t->normal().y, made[0]->normal().y, 1e-9);
    }
}

// Coincident corners collapse the first fan triangle: its leading outline edge moves to
// the next triangle, which now carries it.
TEST(WallPanelTest, PolygonKeepsTheOutlineOfACollapsedFanTriangle)
{
    TwoColumns c;
    PanelPolygon polygon;
    polygon.add(c.panel.A(0), PanelColumn::A);
    polygon.add(c.panel.B(0), PanelColumn::B);
    polygon.add(c.panel.B(0), PanelColumn::B);
    polygon.add(c.panel.B(4), PanelColumn::B);
    polygon.add(c.panel.A(4), PanelColumn::A);
    c.panel.emitPolygon(polygon, 0);
    ASSERT_EQ(c.out.list.size(), 2u);
    EXPECT_TRUE(c.out.list[0]->flag0()) << "the bottom A(0)-B(0)";
    EXPECT_TRUE(c.out.list[1]->flag1()) << "the top";
    EXPECT_EQ(flaggedCount(c.out.list), 2u);
}

// The plate fixture: an emitFaces25 strip from the platform to the beam top over every
// panel of the resampled line, run bytes at both ends. Read into a mesh over the wall's
// own vertices it is consistent, no edge has three triangles and its border is exactly
// the flagged edges; thickened it is one closed shell of 20 x 8.05 x 0.5.
TEST(WallPanelTest, PlateStripIsOneClosedSheet)
{
    PlateFixture fixture;
    SupportLine &wall = fixture.wall;
    // The base-line passes alone: the strip stands in for the rest of the build.
    wall.resampleBaseLines();
    wall.computeSideDirections();
    wall.computePointHeights();
    const std::vector<BaseLinePoint *> points = linePoints(wall);
    ASSERT_GT(points.size(), 3u);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        WallPanel panel(*wall.triangles(), points[i], points[i + 1]);
        panel.setRunBytes(i == 0, i + 2 == points.size());
        const double topA = points[i]->topZ() + wall.beamWidth(), topB = points[i + 1]->topZ() + wall.beamWidth();
        EXPECT_NEAR(topA, 8.05, 1e-9);
        panel.emitFaces<25>({panel.A(0), panel.B(0), panel.B(topB), panel.A(topA)});
    }
    const std::vector<SupportGen::SlaTriangle *> &sheet = *wall.triangles();
    EXPECT_EQ(sheet.size(), 2 * (points.size() - 1));
    EXPECT_TRUE(wall.touchesPlatform());

    StlObject mesh;
    MeshShapes::buildImported(mesh, shapeOfSheet(sheet));
    EXPECT_EQ(checkMeshConsistency(mesh), "");
    std::set<std::pair<const SlaVertex *, const SlaVertex *>> border;
    const auto uses = edgeUses(sheet);
    for (const auto &use : uses) {
        EXPECT_LE(use.second, 2);
        if (use.second == 1)
            border.insert(use.first);
    }
    EXPECT_EQ(mesh.borderEdges().size(), border.size());
    EXPECT_EQ(flaggedEdges(sheet), border);

    const ReadBack solid = thickenedSheet(wall, sheet);
    expectClosedSolids(solid);
    EXPECT_EQ(solid.shells, 1u);
    EXPECT_NEAR(solid.volume, 20 * 8.05 * 0.5, 1e-3);
}
