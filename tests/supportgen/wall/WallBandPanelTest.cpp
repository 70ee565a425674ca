#include "WallBandPanel.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <string>

using SupportGen::BaseLinePoint;
using SupportGen::ColumnHeights;
using SupportGen::PanelEnd;
using SupportGen::WallBandPanel;
using SupportGen::WallLattice;
using SupportGen::WallPanel;

namespace {

// The default lattice: slope 45, link 1, diamond height 1, w 3, beam 1 (hv = 0.7071...).
const WallLattice Lattice(45, 1, 1, 3, 1);
constexpr double BaseHeight = 2.95;
const double TwoHv = 2 * Lattice.halfVertical;

// One band panel between columns 2 apart along x, and what it emitted.
struct BandPanelCase
{
    BandPanelCase(const ColumnHeights &heightsA, const ColumnHeights &heightsB, PanelEnd end = PanelEnd::Inner)
    {
        panel.atA = heightsA;
        panel.atB = heightsB;
        band = std::make_unique<WallBandPanel>(panel, Lattice, BaseHeight, end);
    }

    // The heights of A's own vertices (at its XY) and of the midpoint's (welded into A).
    std::vector<double> heightsAtA() const { return heightsAt(0); }
    std::vector<double> heightsAtM() const { return heightsAt(1); }

    std::vector<double> heightsAt(double x) const
    {
        std::vector<double> heights;
        for (std::uint32_t i = 0; i < a.count(); ++i)
            if (std::fabs(a.vertex(i)->position()->x - x) < 1e-9)
                heights.push_back(a.vertex(i)->position()->z);
        std::sort(heights.begin(), heights.end());
        return heights;
    }

    // The flagged edge between two heights of one column (x 0 for A, 2 for B).
    bool flagged(double x, double z0, double z1) const
    {
        for (const SupportGen::SlaTriangle *t : out.list) {
            const bool flags[3] = {t->flag0(), t->flag1(), t->flag2()};
            for (int i = 0; i < 3; ++i) {
                const Point3d &p = *t->vertexPosition(i), &q = *t->vertexPosition((i + 1) % 3);
                const bool along = std::fabs(p.x - x) < 1e-9 && std::fabs(q.x - x) < 1e-9;
                const bool same = (std::fabs(p.z - z0) < 1e-9 && std::fabs(q.z - z1) < 1e-9)
                                  || (std::fabs(p.z - z1) < 1e-9 && std::fabs(q.z - z0) < 1e-9);
                if (along && same && flags[i])
                    return true;
            }
        }
        return false;
    }

    // One sheet whose flagged edges are all on its border.
    void expectSound() const
    {
        const auto border = expectOneSheet(out.list);
        for (const auto &edge : flaggedEdges(out.list))
            EXPECT_EQ(border.count(edge), 1u) << "a flagged edge inside the panel";
    }

    BaseLinePoint a{{0, 0}};
    BaseLinePoint b{{2, 0}};
    EmittedTriangles out;
    WallPanel panel{out.list, &a, &b};
    std::unique_ptr<WallBandPanel> band;
};

void expectHeights(const std::vector<double> &got, const std::vector<double> &want)
{
    ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << "height " << i;
}

} // namespace

// A band wholly under the top beam: down to the platform where its lower edge is at or
// below the beam width, with one opening (apex at the midpoint, at the beam width) where
// the lower edge crosses it; the last panel of a pass notched on its far side when the band
// there is at least 4hv tall, the notch outlined even without run bytes, and starting no
// lower than the beam width where the far side reaches into the bottom beam (the link
// below the opening runs inside the beam there).
TEST(WallBandPanelTest, PieceUnderTheTopBeam)
{
    struct Case
    {
        const char *name;
        ColumnHeights atA, atB;
        PanelEnd end;
        std::vector<double> wantA, wantM, wantB;
    };
    const double g = 1.5 + TwoHv, f = 7 - TwoHv;
    const Case cases[] = {
        {"lower edge crossing the beam width", {20, 5, 0.5, -1}, {20, 6, 1.5, -1}, PanelEnd::Inner, {0, 5}, {1}, {0, 1, 1.5, 6}},
        {"both lower edges below it", {20, 5, 0.2, -1}, {20, 6, 0.5, -1}, PanelEnd::Inner, {0, 5}, {}, {0, 6}},
        {"above it", {20, 5, 2, -1}, {20, 7, 1.5, -1}, PanelEnd::Inner, {2, 5}, {}, {1.5, 7}},
        {"last forward panel, 4hv at B", {20, 5, 2, -1}, {20, 7, 1.5, -1}, PanelEnd::FarB, {2, 5}, {}, {1.5, g, f, 7}},
        {"last forward panel, under 4hv", {20, 5, 2, -1}, {20, 4, 1.5, -1}, PanelEnd::FarB, {2, 5}, {}, {1.5, 4}},
        {"last backward panel, 4hv at A", {20, 5, 0.5, -1}, {20, 6, 1.5, -1}, PanelEnd::FarA, {0, 0.5 + TwoHv, 5 - TwoHv, 5},
         {1}, {0, 1, 1.5, 6}},
        {"last backward panel, far side deep in the bottom beam", {20, 5, -0.6, -1}, {20, 6, 0.2, -1}, PanelEnd::FarA,
         {0, 1, 5 - TwoHv, 5}, {}, {0, 6}},
        {"last forward panel, far side deep in the bottom beam", {20, 6, 0.2, -1}, {20, 5, -0.6, -1}, PanelEnd::FarB,
         {0, 6}, {}, {0, 1, 5 - TwoHv, 5}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        BandPanelCase c(k.atA, k.atB, k.end);
        c.band->emitBandPiece();
        expectHeights(c.heightsAtA(), k.wantA);
        expectHeights(c.heightsAtM(), k.wantM);
        expectHeights(columnHeights(c.b), k.wantB);
        c.expectSound();
        const std::vector<double> &far = k.end == PanelEnd::FarA ? k.wantA : k.wantB;
        const double x = k.end == PanelEnd::FarA ? 0 : 2;
        if (k.end != PanelEnd::Inner && far.size() == 4) {
            EXPECT_TRUE(c.flagged(x, far[1], far[2])) << "the notch";
            EXPECT_FALSE(c.flagged(x, far[0], far[1]) || c.flagged(x, far[2], far[3])) << "column parts without run bytes";
        }
    }
}

// The band reaching the top beam at both columns goes up to its top; where the beam is at
// or below the lower edge at one column the panel is the beam alone there. Its notch, too,
// starts no lower than the beam width.
TEST(WallBandPanelTest, PieceReachingTheTopBeamAtBothColumns)
{
    struct Case
    {
        const char *name;
        ColumnHeights atA, atB;
        std::vector<double> wantA, wantB;
        PanelEnd end = PanelEnd::Inner;
    };
    const Case cases[] = {
        {"beam above the lower edges", {5, 6, 2, -1}, {4, 7, 1.5, -1}, {2, 6}, {1.5, 5}},
        {"beam at B below its lower edge, opening to the bottom beam", {5, 6, 0.5, -1}, {3, 7, 4, -1}, {0, 6}, {0, 1, 3, 4}},
        {"both beams meet", {0.5, 6, 2, -1}, {0.8, 7, 1.5, -1}, {0, 1.5}, {0, 1.8}},
        {"beam below the band at both, above the bottom beam", {3, 6, 4, -1}, {3, 7, 5, -1}, {}, {}},
        {"last backward panel, far side deep in the bottom beam", {5, 6, -0.6, -1}, {4, 7, 0.2, -1}, {0, 1, 6 - TwoHv, 6},
         {0, 5}, PanelEnd::FarA},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        BandPanelCase c(k.atA, k.atB, k.end);
        c.band->emitBandPieceUnderTop();
        expectHeights(c.heightsAtA(), k.wantA);
        expectHeights(columnHeights(c.b), k.wantB);
        c.expectSound();
    }
}

// Reached at one column: there the panel merges with the top beam, at the other an opening
// stays under it. Both lower edges and the beam at B under the beam width: one solid quad
// from the platform to the beam's top. A lower edge crossing the beam width adds the
// opening below the band: two openings at B.
TEST(WallBandPanelTest, TopReachingPanels)
{
    {
        SCOPED_TRACE("solid quad");
        BandPanelCase c({3, 4, -0.5, -1}, {0.8, 0.6, -0.5, -1});
        c.band->emitBandTopLeft();
        ASSERT_EQ(c.out.list.size(), 2u);
        expectHeights(c.heightsAtA(), {0, 4});
        expectHeights(columnHeights(c.b), {0, 1.8});
        EXPECT_TRUE(c.out.list[0]->flag0() && c.out.list[0]->flag5()) << "the z 0 edge, drawn";
        c.expectSound();
    }
    {
        SCOPED_TRACE("two openings at B");
        BandPanelCase c({3, 4, 0.5, -1}, {6, 5, 2, -1});
        c.band->emitBandTopLeft();
        EXPECT_EQ(c.out.list.size(), 8u);
        expectHeights(c.heightsAtM(), {1, 4.5});
        expectHeights(columnHeights(c.b), {0, 1, 2, 5, 6, 7});
        c.expectSound();
    }
    {
        SCOPED_TRACE("reached at B, opening under the beam at A");
        BandPanelCase c({6, 5, 2, -1}, {3, 4, 1.5, -1});
        c.band->emitBandTopRight();
        expectHeights(c.heightsAtA(), {2, 5, 6, 7});
        expectHeights(c.heightsAtM(), {4.5});
        expectHeights(columnHeights(c.b), {1.5, 4});
        c.expectSound();
    }
}

// The notch of a top-reaching panel is made only when the far side keeps more than
// 4hv + 0.001 between the beam width and the top beam: just under it the panel is the
// inner one.
TEST(WallBandPanelTest, TopReachingNotchNeedsRoom)
{
    for (const double room : {0.0005, 0.01}) {
        SCOPED_TRACE("room " + std::to_string(room));
        const double lower = 2, upper = lower + 2 * TwoHv + room;
        BandPanelCase inner({3, 4, 1.5, -1}, {20, upper, lower, -1});
        inner.band->emitBandTopLeft();
        BandPanelCase notched({3, 4, 1.5, -1}, {20, upper, lower, -1}, PanelEnd::FarB);
        notched.band->emitBandTopLeft();
        const std::size_t extra = room > 0.001 ? 2 : 0;
        EXPECT_EQ(columnHeights(notched.b).size(), columnHeights(inner.b).size() + extra);
        if (extra) {
            EXPECT_TRUE(notched.flagged(2, lower + TwoHv, upper - TwoHv));
        }
        notched.expectSound();
    }
}

// Both columns on the object. A column whose gap between object and surface is under
// 2h - b gets its body in the middle third of the gap; a group-1 panel whose top beams lie
// below the object with the beams apart emits nothing and gives back the marks; the last
// panel of a forward pass is notched on B in groups 3 and 2 alike.
TEST(WallBandPanelTest, PanelsOnTheObject)
{
    {
        SCOPED_TRACE("middle third");
        BandPanelCase c({3.9, 4.5, 2, 5}, {8, 9, 2, 5});
        c.band->emitBandObject();
        const double third = (2 * BaseHeight + 3.9 - 5) / 3;
        expectHeights(c.heightsAtA(), {5 - BaseHeight + third, 3.9 + BaseHeight - third});
        expectHeights(columnHeights(c.b), {4, 9});
        EXPECT_TRUE(c.a.flag5() && c.a.flag7() && c.b.flag4() && c.b.flag6());
        c.expectSound();
    }
    {
        SCOPED_TRACE("beams apart under the object");
        BandPanelCase c({6, 5, 4, 10}, {6, 5, 4, 10});
        c.b.setFlag4(true);
        c.band->emitBandObject();
        EXPECT_TRUE(c.out.list.empty());
        EXPECT_FALSE(c.a.flag5() || c.a.flag7() || c.b.flag6());
        EXPECT_TRUE(c.b.flag4()) << "a mark an earlier panel set stays";
    }
    struct Notched
    {
        const char *name;
        ColumnHeights atA, atB;
        double lower, upper;
    };
    const Notched notched[] = {
        {"group 3", {20, 8, 3, 5}, {20, 9, 4, 2}, 4 + TwoHv, 9 - TwoHv},
        {"group 2", {20, 8, 4, 2}, {20, 9, 3, 5}, 5, 9 - TwoHv},
    };
    for (const Notched &k : notched) {
        SCOPED_TRACE(k.name);
        BandPanelCase inner(k.atA, k.atB);
        inner.band->emitBandObject();
        BandPanelCase c(k.atA, k.atB, PanelEnd::FarB);
        c.band->emitBandObject();
        std::vector<double> want = columnHeights(inner.b);
        want.push_back(k.lower);
        want.push_back(k.upper);
        std::sort(want.begin(), want.end());
        expectHeights(columnHeights(c.b), want);
        EXPECT_TRUE(c.flagged(2, k.lower, k.upper));
        c.expectSound();
    }
}

// Every object panel and every top-reaching panel over a sweep of heights around the beams
// and the object, the bottom beams not far below the band: each emits one sheet, flagged
// only on its border. (Groups 2 and 3 and the steps are written for top beams above the
// object; below it their rows fold over themselves.)
TEST(WallBandPanelTest, EveryPanelEmitsOneSheet)
{
    const double objects[] = {-1, 1.5, 3.5};
    const double tops[] = {0.5, 3, 4.5, 6.5};
    int panels = 0;
    for (const double objectA : objects)
        for (const double objectB : objects)
            for (const double topA : tops)
                for (const double topB : tops)
                    for (const PanelEnd end : {PanelEnd::Inner, PanelEnd::FarA, PanelEnd::FarB}) {
                        SCOPED_TRACE(::testing::PrintToString(std::vector<double>{objectA, objectB, topA, topB}));
                        const ColumnHeights a{topA, 5, 2, objectA}, b{topB, 5.5, 1.5, objectB};
                        BandPanelCase c(a, b, end);
                        const bool group1 = objectA >= a.l && objectB >= b.l;
                        if (!group1 && (topA < objectA || topB < objectB))
                            continue;
                        if (objectA >= 0 && objectB >= 0)
                            c.band->emitBandObject();
                        else if (objectA < 0 && objectB < 0 && topA < a.u && topB > b.u)
                            c.band->emitBandTopLeft();
                        else if (objectA < 0 && objectB < 0 && topA > a.u && topB < b.u)
                            c.band->emitBandTopRight();
                        else if (objectA < 0 && objectB > b.l && objectB < b.u)
                            end == PanelEnd::FarA ? c.band->emitBandOntoObjectBackward()
                                                  : c.band->emitBandOntoObjectForward();
                        else if (objectB < 0 && objectA > a.l && objectA < a.u)
                            end == PanelEnd::FarA ? c.band->emitBandOffObjectBackward()
                                                  : c.band->emitBandOffObjectForward();
                        else
                            continue;
                        ++panels;
                        c.expectSound();
                    }
    EXPECT_GT(panels, 100);
}
