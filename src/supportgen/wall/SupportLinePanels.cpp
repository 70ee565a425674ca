#include "SupportLine.h"

#include "WallPanel.h"
#include "WallPanelRows.h"

#include <algorithm>
#include <initializer_list>

// The panels of a wall standing on the object where a link runs into the bottom beam. Each
// column's bottom beam spans lo = b - e to b and its top beam t to hi = t + e (e the beam
// width). Where the two beams overlap completely (hi <= lo) the column is pinched: one
// height c = (b + t) / 2 takes the place of both, and each template the operations use has
// a twin with the pinched column's two points merged into one. Both columns pinched leave
// nothing to mesh.

namespace SupportGen {

namespace {

struct ColumnBeams
{
    double lo, hi, pinch;
    bool pinched;

    double low() const { return pinched ? pinch : lo; }
    double high() const { return pinched ? pinch : hi; }
};

ColumnBeams beamsOf(const ColumnHeights &h, double e)
{
    const double lo = h.b - e, hi = h.t + e;
    return {lo, hi, (h.b + h.t) / 2, hi <= lo};
}

// A template and its twin for a pinched column: slot `merged` takes the pinch point and
// slot `dropped` goes, later slots moving down by one.
struct PinchPair
{
    int open, pinched, merged, dropped;
};
constexpr PinchPair LinkThroughA = {11, 17, 0, 9};
constexpr PinchPair ApexBesideA = {4, 2, 3, 4};
constexpr PinchPair ApexBesideB = {3, 1, 3, 4};
constexpr PinchPair LinkThroughB = {12, 18, 0, 9};

void emitPair(WallPanel &panel, const PinchPair &pair, bool pinched, const Point3d &pinchPoint,
              std::initializer_list<Point3d> open)
{
    if (!pinched) {
        panel.emitTemplate(faceTemplate(pair.open), open.begin(), open.size());
        return;
    }
    Point3d merged[MostFaceSlots];
    std::size_t count = 0;
    for (std::size_t slot = 0; slot < open.size(); ++slot) {
        if (int(slot) != pair.dropped)
            merged[count++] = int(slot) == pair.merged ? pinchPoint : open.begin()[slot];
    }
    panel.emitTemplate(faceTemplate(pair.pinched), merged, count);
}

// The two beams of both columns and the panel's inner points: at one, two thirds and half
// of its mean height between the mean bottom and the mean top.
struct PanelBeams
{
    ColumnBeams a, b;
    Point3d m1, m2, mc;
};

PanelBeams panelBeams(const WallPanel &panel, double e)
{
    PanelBeams beams{beamsOf(panel.atA, e), beamsOf(panel.atB, e), {}, {}, {}};
    const double bottom = (beams.a.low() + beams.b.low()) / 2, top = (beams.a.high() + beams.b.high()) / 2;
    beams.m1 = panel.M(bottom + (top - bottom) / 3);
    beams.m2 = panel.M(top - (top - bottom) / 3);
    beams.mc = panel.M((bottom + top) / 2);
    return beams;
}

// Which columns count as open and as pinched in block Q. In meshPanelLowAB a column whose
// beams just meet (hi = lo) is neither, and the panel is left empty.
enum class PinchRule { Overlap, Strict };

// The solid panel heights of one open column: its bottom and top point.
struct SolidColumn
{
    double bottom, top;
};

// Block Q: the panel where both beams swallow the link at both ends.
void emitSolidPanel(WallPanel &panel, const PanelBeams &beams, PinchRule rule, SolidColumn atA, SolidColumn atB)
{
    panel.markBottomCovered();
    panel.markTopCovered();
    const ColumnBeams &a = beams.a, &b = beams.b;
    const bool pinchedA = rule == PinchRule::Strict ? a.hi < a.lo : a.pinched;
    const bool pinchedB = rule == PinchRule::Strict ? b.hi < b.lo : b.pinched;
    const bool openA = rule == PinchRule::Strict ? a.hi > a.lo : !a.pinched;
    const bool openB = rule == PinchRule::Strict ? b.hi > b.lo : !b.pinched;
    if (openA && openB)
        panel.emitFaces<25>({panel.A(atA.bottom), panel.B(atB.bottom), panel.B(atB.top), panel.A(atA.top)});
    else if (openA && pinchedB)
        panel.emitRow(PanelRows::PinchedAtB, {panel.A(a.lo), panel.B(b.pinch), panel.A(a.hi)});
    else if (pinchedA && openB)
        panel.emitFaces<29>({panel.A(a.pinch), panel.B(b.lo), panel.B(b.hi)});
    else
        panel.clearCoveredMarks();
}

void emitSolidPanel(WallPanel &panel, const PanelBeams &beams, PinchRule rule = PinchRule::Overlap)
{
    emitSolidPanel(panel, beams, rule, {beams.a.lo, beams.a.hi}, {beams.b.lo, beams.b.hi});
}

// The link running through the bottom beam into the top beam at A, or at B.
void emitLinkThroughA(WallPanel &panel, const PanelBeams &beams)
{
    const ColumnHeights &b = panel.atB;
    panel.markBottomCovered();
    panel.markTopCovered();
    emitPair(panel, LinkThroughA, beams.a.pinched, panel.A(beams.a.pinch),
             {panel.A(beams.a.lo), panel.B(beams.b.lo), panel.B(b.b), beams.m1, panel.B(b.l), panel.B(b.u), beams.m2,
              panel.B(b.t), panel.B(beams.b.hi), panel.A(beams.a.hi)});
}

void emitLinkThroughB(WallPanel &panel, const PanelBeams &beams)
{
    const ColumnHeights &a = panel.atA;
    panel.markBottomCovered();
    panel.markTopCovered();
    emitPair(panel, LinkThroughB, beams.b.pinched, panel.B(beams.b.pinch),
             {panel.B(beams.b.lo), panel.A(beams.a.lo), panel.A(a.b), beams.m1, panel.A(a.l), panel.A(a.u), beams.m2,
              panel.A(a.t), panel.A(beams.a.hi), panel.B(beams.b.hi)});
}

// The solid panel with its apex at the middle and an opening beside A up to B(zB), or
// beside B down from A(zA).
void emitApexBesideA(WallPanel &panel, const PanelBeams &beams, double topB, double zB)
{
    emitPair(panel, ApexBesideA, beams.a.pinched, panel.A(beams.a.pinch),
             {beams.mc, panel.B(topB), panel.B(beams.b.hi), panel.A(beams.a.hi), panel.A(beams.a.lo),
              panel.B(beams.b.lo), panel.B(zB)});
}

void emitApexBesideB(WallPanel &panel, const PanelBeams &beams, double zA, double topA)
{
    emitPair(panel, ApexBesideB, beams.b.pinched, panel.B(beams.b.pinch),
             {beams.mc, panel.A(zA), panel.A(beams.a.lo), panel.B(beams.b.lo), panel.B(beams.b.hi),
              panel.A(beams.a.hi), panel.A(topA)});
}

} // namespace

void SupportLine::meshPanelLowA(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const PanelBeams beams = panelBeams(panel, m_beamWidth);
    const double linkTop = std::max(a.u, a.b);
    if (linkTop < a.t) {
        panel.emitFaces<4>({panel.M((beams.a.lo + beams.b.lo + linkTop + b.u) / 4), panel.B(b.l), panel.B(b.u),
                            panel.A(linkTop), panel.A(beams.a.lo), panel.B(beams.b.lo), panel.B(b.b)});
        panel.markBottomCovered();
    } else if (a.t < a.b) {
        emitLinkThroughA(panel, beams);
    }
}

void SupportLine::meshPanelLowATopA(WallPanel &panel) const
{
    emitLinkThroughA(panel, panelBeams(panel, m_beamWidth));
}

void SupportLine::meshPanelLowATopB(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const PanelBeams beams = panelBeams(panel, m_beamWidth);
    panel.markBottomCovered();
    panel.markTopCovered();
    if (a.b < a.u || a.t > a.b) {
        const double linkTop = std::max(a.u, a.b);
        if (b.t > b.b) {
            panel.emitFaces<19>({panel.A(beams.a.lo), panel.B(beams.b.lo), panel.B(b.b), panel.B(std::min(b.t, b.l)),
                                 panel.B(beams.b.hi), panel.A(beams.a.hi), panel.A(a.t), panel.A(linkTop), beams.m2,
                                 beams.m1});
        } else {
            emitApexBesideB(panel, beams, linkTop, a.t);
        }
    } else if (b.t > b.b) {
        emitApexBesideA(panel, beams, std::min(b.t, b.l), b.b);
    } else {
        emitSolidPanel(panel, beams);
    }
}

void SupportLine::meshPanelLowATopAB(WallPanel &panel) const
{
    const ColumnHeights &b = panel.atB;
    const PanelBeams beams = panelBeams(panel, m_beamWidth);
    panel.markBottomCovered();
    panel.markTopCovered();
    if (b.t > b.b)
        emitApexBesideA(panel, beams, std::min(b.t, b.l), b.b);
    else
        emitSolidPanel(panel, beams);
}

void SupportLine::meshPanelLowB(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const PanelBeams beams = panelBeams(panel, m_beamWidth);
    const double linkTop = std::max(b.u, b.b);
    if (linkTop < b.t) {
        panel.emitFaces<3>({panel.M((a.u + linkTop + beams.b.lo + beams.a.lo) / 4), panel.A(a.b), panel.A(beams.a.lo),
                            panel.B(beams.b.lo), panel.B(linkTop), panel.A(a.u), panel.A(a.l)});
        panel.markBottomCovered();
    } else if (b.t < b.b) {
        emitLinkThroughB(panel, beams);
    }
}

void SupportLine::meshPanelLowBTopA(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const PanelBeams beams = panelBeams(panel, m_beamWidth);
    panel.markBottomCovered();
    panel.markTopCovered();
    if (b.t > b.b) {
        if (a.t > a.b) {
            panel.emitFaces<20>({panel.B(beams.b.lo), panel.A(beams.a.lo), panel.A(a.b), panel.A(std::min(a.t, a.l)),
                                 panel.A(beams.a.hi), panel.B(beams.b.hi), panel.B(b.t), panel.B(std::max(b.b, b.u)),
                                 beams.m2, beams.m1});
        } else {
            emitApexBesideA(panel, beams, b.t, std::max(b.b, b.u));
        }
    } else if (a.t > a.b) {
        emitApexBesideB(panel, beams, a.b, std::min(a.t, a.l));
    } else {
        emitSolidPanel(panel, beams);
    }
}

void SupportLine::meshPanelLowBTopB(WallPanel &panel) const
{
    emitLinkThroughB(panel, panelBeams(panel, m_beamWidth));
}

void SupportLine::meshPanelLowBTopAB(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA;
    const PanelBeams beams = panelBeams(panel, m_beamWidth);
    panel.markBottomCovered();
    panel.markTopCovered();
    if (a.b < a.t)
        emitApexBesideB(panel, beams, a.b, std::min(a.t, a.l));
    else
        emitSolidPanel(panel, beams);
}

void SupportLine::meshPanelLowAB(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const PanelBeams beams = panelBeams(panel, m_beamWidth);
    if (a.t > a.b && b.t > b.b) {
        panel.emitFaces<25>({panel.A(beams.a.lo), panel.B(beams.b.lo), panel.B(std::max(b.b, b.u)),
                             panel.A(std::max(a.b, a.u))});
        panel.markBottomCovered();
    } else if (a.t < a.b && b.t > b.b) {
        emitApexBesideA(panel, beams, b.t, std::max(b.b, b.u));
        panel.markBottomCovered();
        panel.markTopCovered();
    } else if (a.t > a.b && b.t < b.b) {
        emitApexBesideB(panel, beams, std::max(a.b, a.u), a.t);
        panel.markBottomCovered();
        panel.markTopCovered();
    } else {
        emitSolidPanel(panel, beams, PinchRule::Strict);
    }
}

void SupportLine::meshPanelLowABTopA(WallPanel &panel) const
{
    const ColumnHeights &b = panel.atB;
    const PanelBeams beams = panelBeams(panel, m_beamWidth);
    panel.markBottomCovered();
    panel.markTopCovered();
    if (b.t <= b.b) {
        emitSolidPanel(panel, beams);
        return;
    }
    // The pinched twin closes at B(max(bB, lB)), the open one at lB or over the link.
    const double openEnd = b.b < b.l ? b.l : std::max(b.b, b.u);
    emitApexBesideA(panel, beams, b.t, beams.a.pinched ? std::max(b.b, b.l) : openEnd);
}

void SupportLine::meshPanelLowABTopB(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA;
    const PanelBeams beams = panelBeams(panel, m_beamWidth);
    panel.markBottomCovered();
    panel.markTopCovered();
    if (a.b < a.t)
        emitApexBesideB(panel, beams, std::max(a.b, a.u), a.t);
    else
        emitSolidPanel(panel, beams);
}

// Where the beams overlap by more than e - 0.001 the quad takes the middle third between the
// object below (b - H) and the supported surface (t + H); where the top lies at or above the
// bottom but under the platform it runs from the platform up to halfway to the surface.
void SupportLine::meshPanelLowABTopAB(WallPanel &panel) const
{
    const PanelBeams beams = panelBeams(panel, m_beamWidth);
    const double e = m_beamWidth, H = m_baseHeight;
    const auto solidColumn = [&](const ColumnHeights &h, const ColumnBeams &x) -> SolidColumn {
        if (h.t < h.b && h.t - h.b + e < 0.001) {
            const double third = ((h.t + H) - (h.b - H)) / 3;
            return {h.b - H + third, h.t + H - third};
        }
        if (h.t >= h.b && h.t < 0)
            return {0, (H + h.t) / 2};
        return {x.lo, x.hi};
    };
    emitSolidPanel(panel, beams, PinchRule::Overlap, solidColumn(panel.atA, beams.a), solidColumn(panel.atB, beams.b));
}

} // namespace SupportGen
