/*
 * Turns wall panels that reach the platform into triangles: each method compares the heights at
 * the panel's two columns with the beam width, picks a matching face row and lists that row's
 * corner points for emitRow. The points stand in the order of the row's slots, so moving one
 * changes the faces. Methods given a WallPanel rely on the caller having chosen the right one for
 * the panel's shape, while meshBeamPanel builds its own from two nodes.
 */
#include "SupportLine.h"

#include "BaseLinePoint.h"
#include "GeometryTests2d.h"
#include "WallPanel.h"
#include "WallPanelRows.h"

#include <algorithm>
#include <cmath>

// The panels of a wall reaching the platform, where its lowest link starts near the bottom
// beam (z 0 to e, e the beam width). Three layers — the bottom beam, the link and the top
// beam under the supported surface (t to t + e) — are merged where they overlap and leave
// triangular openings where they do not. Where the supported surface comes closer to the
// platform than the base height H (t below 0), the wall's top is taken halfway between the
// platform and the surface.

namespace SupportGen {

namespace {

// The top of the wall at a column: (t + H) / 2 under the platform, else t + e.
double wallTop(double t, double e, double H)
{
    // The surface itself lies at t + H: with e 1 and H 3, t -1 puts it at 2 and the top at 1,
    // while t 0.5 gives 1.5.
    return t < 0 ? (t + H) / 2 : t + e;
}

// The same, but no higher than the bottom beam where the top beam lies above it.
double lowWallTop(double t, double e, double H)
{
    if (t < 0)
        return (t + H) / 2;
    // With e 1, t 0.5 gives 1.5, but t 2 gives 1 where wallTop would give 3.
    return t < e ? t + e : e;
}

// The vertical plane the crossings are computed in: x-z when the panel runs more along x,
// else y-z (the axis left out).
int crossingPlaneAxis(const WallPanel &panel)
{
    const Point2D &a = *panel.columnA()->position(), &b = *panel.columnB()->position();
    // Leaving out the axis of smaller extent keeps the panel from shrinking to a vertical line in
    // the projection. A panel running 4 along x and 3 along y yields 1, so y is left out; equal
    // extents yield 0.
    return std::fabs(b.x - a.x) > std::fabs(b.y - a.y) ? 1 : 0;
}

} // namespace

void SupportLine::meshFootPanel(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    if (e > a.t && e > b.t) {
        panel.emitRow(PanelRows::FootSolid, {panel.A(0), panel.B(0), panel.A(a.t + e), panel.B(b.t + e)});
    } else if (e > a.t && e < b.t) {
        panel.emitRow(PanelRows::FootOpeningAtB, {panel.It(e), panel.B(0), panel.B(e), panel.A(0), panel.A(a.t + e),
                                                  panel.B(b.t), panel.B(b.t + e)});
    } else if (e < a.t && e > b.t) {
        panel.emitRow(PanelRows::OpeningAtA, {panel.It(e), panel.A(e), panel.A(0), panel.B(0), panel.B(b.t + e),
                                              panel.A(a.t + e), panel.A(a.t)});
    } else {
        // The tests above are strict, so a t equal to e can also end up here. The top never drops
        // under the bottom beam: with e 1, a.u 0.4 and b.u 2.5 the corners stand at 1 and 2.5.
        panel.emitRow(PanelRows::FootSolid,
                      {panel.A(0), panel.B(0), panel.A(std::max(e, a.u)), panel.B(std::max(e, b.u))});
    }
}

void SupportLine::meshFootPanelTopA(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    const double topA = wallTop(a.t, e, m_baseHeight);
    const double middle = (a.u + b.u) / 2;
    if (e > b.t) {
        panel.emitRow(PanelRows::StandingQuad, {panel.A(0), panel.B(0), panel.A(topA), panel.B(b.t + e)});
    } else if (b.t > e && b.u < e) {
        panel.emitRow(PanelRows::OpeningUnderB, {panel.A(0), panel.B(0), panel.M(e), panel.A(topA), panel.B(e),
                                                 panel.B(b.t), panel.B(b.t + e)});
    } else if (middle < e) {
        // With e 1, b.t 3 and a.u 0.4, a b.u of 1.2 gives a middle of 0.8 and this row; a b.u of 2
        // gives 1.2 and the row below, whose inner point rises to that height.
        panel.emitRow(PanelRows::FootTopAUnderE, {panel.A(topA), panel.A(0), panel.It(e), panel.Iu(e), panel.B(0),
                                                  panel.B(b.u), panel.B(b.t), panel.B(b.t + e)});
    } else {
        panel.emitRow(PanelRows::OpeningUnderB, {panel.A(0), panel.B(0), panel.M(middle), panel.A(topA),
                                                 panel.B(b.u), panel.B(b.t), panel.B(b.t + e)});
    }
}

void SupportLine::meshFootPanelTopB(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    const double topB = wallTop(b.t, e, m_baseHeight);
    // Up to 0.001 over e the opening at A would be a sliver, so one quad closes it and the
    // crossing is not computed at all.
    if (a.t < e + 0.001) {
        panel.emitRow(PanelRows::StandingQuad, {panel.A(0), panel.B(0), panel.A(a.t + e), panel.B(topB)});
        return;
    }
    const Point3d x = panel.Xut();
    // A crossing less than 0.001 over e counts as lying in the bottom beam: with e 1, a height of
    // 1.0005 takes this row, which leaves x out and so avoids a hair-thin triangle.
    if (x.z - 0.001 < e) {
        panel.emitRow(PanelRows::FootTopBLowCrossing, {panel.A(e), panel.A(0), panel.It(e), panel.B(0), panel.B(topB),
                                                       panel.A(a.t + e), panel.A(a.t)});
    } else if (a.u + 0.001 < e) {
        panel.emitRow(PanelRows::FootTopBLinkUnderE, {panel.A(e), panel.A(0), panel.Iu(e), panel.B(0), x,
                                                      panel.B(topB), panel.A(a.t + e), panel.A(a.t)});
    } else {
        panel.emitRow(PanelRows::FootTopBOverE,
                      {panel.A(0), panel.B(0), panel.A(a.u), x, panel.B(topB), panel.A(a.t + e), panel.A(a.t)});
    }
}

void SupportLine::meshFootPanelTopAB(WallPanel &panel) const
{
    const double e = m_beamWidth, H = m_baseHeight;
    // Each column's top is found on its own, so the two may fall on different sides of 0: with e 1
    // and H 3, t -1 at A and 0.5 at B give tops of 1 and 1.5.
    panel.emitRow(PanelRows::StandingQuad,
                  {panel.A(0), panel.B(0), panel.A(wallTop(panel.atA.t, e, H)), panel.B(wallTop(panel.atB.t, e, H))});
}

void SupportLine::meshFootPanelRising(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    panel.emitRow(PanelRows::FootRising, {panel.A(0), panel.B(0), panel.M(e), panel.A(std::max(e, a.u)), panel.B(e),
                                          panel.B(b.l), panel.B(b.u)});
}

void SupportLine::meshFootPanelFalling(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    // Not a plain mirror of meshFootPanelRising: the inner point comes from Il rather than M, and
    // the pair at A is listed u before l where the other lists l before u.
    panel.emitRow(PanelRows::FootFalling, {panel.A(0), panel.B(0), panel.Il(e), panel.A(e), panel.B(std::max(e, b.u)),
                                           panel.A(a.u), panel.A(a.l)});
}

void SupportLine::meshFootPanelCrossTopA(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    // No height at B is compared, so the points there must already suit the row; only A's top
    // adapts, through wallTop, when a.t is below 0.
    panel.emitRow(PanelRows::CrossTopA,
                  {panel.A(0), panel.B(0), panel.Il(e), panel.A(wallTop(a.t, e, m_baseHeight)), panel.B(e),
                   panel.Xut(), panel.B(b.l), panel.B(b.u), panel.B(b.t), panel.B(b.t + e)});
}

void SupportLine::meshFootPanelCrossTopB(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    const double topB = wallTop(b.t, e, m_baseHeight);
    const Point3d upper = panel.Xut();
    const auto crossingPanel = [&] {
        if (b.t < b.l) {
            panel.emitRow(PanelRows::CrossTopBUnderLink,
                          {panel.A(0), panel.B(0), panel.Il(e), panel.A(a.u), panel.B(e), upper, panel.Xlt(),
                           panel.A(a.t), panel.A(a.t + e), panel.B(b.t + e), panel.B(b.t)});
        } else {
            // The side at B ends a beam over the link's lower edge, within the top beam; a link
            // more than a beam high would end it below the top beam, short of the next panel's
            // link merged with that beam, so it then ends at the top beam's top.
            const double sideTopB = b.l + e < b.t ? b.t + e : b.l + e;
            // With e 1 and b.l 2, a b.t of 2.5 gives 3, which lies between 2.5 and 3.5; a b.t of 4
            // lies above 3 and gives 5.
            panel.emitRow(PanelRows::CrossTopBOverLink,
                          {panel.A(0), panel.B(0), panel.Il(e), panel.A(a.u), panel.B(e), upper, panel.A(a.t),
                           panel.A(a.t + e), panel.B(sideTopB), panel.B(b.l)});
        }
    };
    if (a.t < e) {
        // With A low, the crossing form needs both heights at B to reach e. With e 1, a.t 0.5, b.t
        // 2 and b.u 0.8 the second test fails, and the plain row reaches 1.5 at A and 3 at B.
        if (b.t >= e && b.u >= e)
            crossingPanel();
        else
            panel.emitRow(PanelRows::CrossTopBLowAtA, {panel.A(a.t + e), panel.A(0), panel.B(0), panel.B(topB)});
    } else if (b.t >= e) {
        crossingPanel();
    } else if (upper.z - 0.001 < e) {
        panel.emitRow(PanelRows::OpeningAtA, {panel.It(e), panel.A(e), panel.A(0), panel.B(0), panel.B(topB),
                                              panel.A(a.t + e), panel.A(a.t)});
    } else if (a.u + 0.001 < e) {
        panel.emitRow(PanelRows::CrossTopBLinkUnderE, {panel.It(e), panel.A(e), panel.A(0), panel.B(0), upper,
                                                       panel.B(topB), panel.A(a.t + e), panel.A(a.t)});
    } else {
        panel.emitRow(PanelRows::CrossTopBOverE,
                      {panel.A(0), panel.B(0), panel.B(topB), panel.A(a.u), upper, panel.A(a.t), panel.A(a.t + e)});
    }
}

// Where the top line does not cross the lower edge's part above e (rounding), the foot
// takes the panel's middle at e instead.
void SupportLine::meshFootPanelCrossTopAB(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth, H = m_baseHeight;
    const double topA = lowWallTop(a.t, e, H), topB = lowWallTop(b.t, e, H);
    if (a.t < 0 || b.t < e) {
        panel.emitRow(PanelRows::StandingQuad, {panel.A(0), panel.B(0), panel.A(topA), panel.B(topB)});
        return;
    }
    const Point3d foot = panel.Il(e);
    // After the return above b.t is at least e, so topB is e itself and this asks whether b.l is
    // still within the bottom beam. With e 1, a b.l of 0.8 is handled here and a b.l of 2 goes on
    // to the crossing.
    if (topB >= b.l) {
        panel.emitRow(PanelRows::FootToTopB,
                      {panel.A(0), foot, panel.A(topA), panel.B(0), panel.B(topB), panel.B(b.t + e), panel.B(b.l)});
        return;
    }
    Point3d x;
    // x is read only when the call reports a crossing. The fallback reuses the FootToTopB row,
    // with b.t as its last height in place of b.l.
    if (crossSegmentsProjected(panel.A(a.t), panel.B(b.t), foot, panel.B(b.l), crossingPlaneAxis(panel), x)) {
        panel.emitRow(PanelRows::CrossTopABCrossing, {panel.A(0), foot, panel.A(topA), panel.B(0), panel.B(topB), x,
                                                      panel.B(b.t + e), panel.B(b.t)});
    } else {
        panel.emitRow(PanelRows::FootToTopB, {panel.A(0), panel.M(e), panel.A(topA), panel.B(0), panel.B(topB),
                                              panel.B(b.t + e), panel.B(b.t)});
    }
}

void SupportLine::meshPlatformPanel(WallPanel &panel, Foot foot) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    if (foot == Foot::Platform) {
        panel.emitRow(PanelRows::PlatformPanel, {panel.A(0), panel.B(0), panel.A(e), panel.B(e), panel.A(a.l),
                                                 panel.B(b.l), panel.A(a.u), panel.B(b.u)});
    } else {
        panel.emitRow(PanelRows::PlainQuad, {panel.A(a.l), panel.B(b.l), panel.A(a.u), panel.B(b.u)});
    }
}

void SupportLine::meshPlatformPanelTopA(WallPanel &panel, Foot foot) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    // The bottom beam is a quad of its own here, apart from what is built above it, so a panel
    // without the platform foot simply skips it.
    if (foot == Foot::Platform)
        panel.emitRow(PanelRows::StandingQuad, {panel.A(0), panel.B(0), panel.A(e), panel.B(e)});
    const Point3d upper = panel.Xut();
    if (a.l < a.t) {
        panel.emitRow(PanelRows::PlatformTopA, {panel.A(a.l), upper, panel.A(a.t + e), panel.B(b.l), panel.B(b.u),
                                                panel.B(b.t), panel.B(b.t + e)});
    } else {
        // The lower edge must not sink through the platform when a.t is negative: with e 1, H 3
        // and a.t -1 it stays at 0, and wallTop puts the top at 1.
        panel.emitRow(PanelRows::PlatformTopAOverLink,
                      {panel.A(std::max(0.0, a.t)), panel.Xlt(), panel.A(wallTop(a.t, e, m_baseHeight)),
                       panel.B(b.t + e), upper, panel.B(b.t), panel.B(b.l), panel.B(b.u)});
    }
}

void SupportLine::meshPlatformPanelTopB(WallPanel &panel, Foot foot) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    if (foot == Foot::Platform)
        panel.emitRow(PanelRows::StandingQuad, {panel.A(0), panel.B(0), panel.A(e), panel.B(e)});
    const Point3d upper = panel.Xut();
    if (b.l < b.t) {
        panel.emitRow(PanelRows::PlatformTopB, {panel.A(a.l), panel.B(b.l), panel.A(a.u), upper, panel.B(b.t + e),
                                                panel.A(a.t), panel.A(a.t + e)});
    } else if (b.t > e) {
        panel.emitRow(PanelRows::PlatformTopBOverLink, {panel.A(a.l), panel.Xlt(), panel.A(a.u), upper,
                                                        panel.A(a.t + e), panel.A(a.t), panel.B(b.t + e), panel.B(b.t)});
    }
}

void SupportLine::meshPlatformPanelTopAB(WallPanel &panel, Foot foot) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth, H = m_baseHeight;
    // The foot is not asked for in this branch or the next two, as the wall stands from z 0 in
    // each. With e 1, H 3, a.t -1 and b.t 5 both tops are 1, since lowWallTop stops B at the beam.
    if (a.t < 0 || b.t < 0 || (a.t < e && b.t < e)) {
        panel.emitRow(PanelRows::StandingQuad,
                      {panel.A(0), panel.B(0), panel.A(lowWallTop(a.t, e, H)), panel.B(lowWallTop(b.t, e, H))});
    } else if (a.t < e) {
        panel.emitRow(PanelRows::PlatformTopABLowAtA, {panel.A(a.t + e), panel.A(0), panel.It(e), panel.B(0),
                                                       panel.B(e), panel.B(b.t + e), panel.B(b.t)});
    } else if (b.t < e) {
        panel.emitRow(PanelRows::PlatformTopABLowAtB, {panel.A(0), panel.B(0), panel.A(e), panel.It(e),
                                                       panel.B(b.t + e), panel.A(a.t), panel.A(a.t + e)});
    } else {
        if (foot == Foot::Platform)
            panel.emitRow(PanelRows::StandingQuad, {panel.A(0), panel.B(0), panel.A(e), panel.B(e)});
        // Ties aside, the strip's lower edge takes the lower of l and t at each column, with Xlt
        // put in where the two swap places in between. With e 1, a.l 4, a.t 3, b.l 2 and b.t 5 it
        // spans 3 to 4 at A and 2 to 6 at B.
        if (a.l > a.t && b.l > b.t) {
            panel.emitRow(PanelRows::PlainQuad, {panel.A(a.t), panel.B(b.t), panel.A(a.t + e), panel.B(b.t + e)});
        } else if (a.l > a.t && b.l < b.t) {
            panel.emitRow(PanelRows::TopStripFromA,
                          {panel.A(a.t), panel.Xlt(), panel.A(a.t + e), panel.B(b.l), panel.B(b.t + e)});
        } else if (a.l < a.t && b.l > b.t) {
            panel.emitRow(PanelRows::TopStripFromA,
                          {panel.A(a.l), panel.Xlt(), panel.A(a.t + e), panel.B(b.t), panel.B(b.t + e)});
        } else {
            panel.emitRow(PanelRows::RisingQuad, {panel.A(a.l), panel.B(b.l), panel.A(a.t + e), panel.B(b.t + e)});
        }
    }
}

// Without a link the panel is the bottom beam, merged with the top beam where that comes
// down below e; a beam alone closes its rim at a node next to the object or at a line end.
void SupportLine::meshBeamPanel(Node *p, Node *q)
{
    BaseLinePoint *columnP = p->item(), *columnQ = q->item();
    const double e = m_beamWidth, H = m_baseHeight;
    const double tP = columnP->topZ(), tQ = columnQ->topZ();
    // The surface must be down at the platform at both columns to drop the panel, but one raised
    // bottom is enough. With H 3, a tP of -3 alone goes on, and wallTop then gives P a top of 0.
    if ((tP < 1e-5 - H && tQ < 1e-5 - H) || columnP->bottomZ() > 0 || columnQ->bottomZ() > 0)
        return;
    WallPanel panel(m_triangles, columnP, columnQ);
    panel.atA.t = tP;
    panel.atB.t = tQ;
    if (tP < e && tQ < e) {
        panel.emitRow(PanelRows::BeamLowTop, {panel.A(0), panel.B(0), panel.A(wallTop(tP, e, H)),
                                              panel.B(wallTop(tQ, e, H))});
        // Marked in the three forms that take in the top beam; the bare bottom beam in the last
        // branch leaves the mark unset.
        panel.markTopCovered();
    } else if (tP < e && e < tQ) {
        panel.emitRow(PanelRows::BeamOpeningAtQ, {panel.B(0), panel.B(e), panel.It(e), panel.A(0),
                                                  panel.A(wallTop(tP, e, H)), panel.B(tQ + e), panel.B(tQ)});
        panel.markTopCovered();
    } else if (tP > e && e > tQ) {
        panel.emitRow(PanelRows::OpeningAtA, {panel.It(e), panel.A(e), panel.A(0), panel.B(0),
                                              panel.B(wallTop(tQ, e, H)), panel.A(tP + e), panel.A(tP)});
        panel.markTopCovered();
    } else {
        // p has to come before q on the line, since the neighbours looked at are the ones outside
        // the pair. A t equal to e at either column also lands here.
        const Node *before = p->previous(), *after = q->next();
        panel.setRunBytes(!before || before->item()->bottomZ() > 0, !after || after->item()->bottomZ() > 0);
        panel.emitRow(PanelRows::BeamQuad, {panel.A(0), panel.B(0), panel.A(e), panel.B(e)});
    }
}

} // namespace SupportGen
