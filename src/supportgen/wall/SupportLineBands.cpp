#include "SupportLine.h"

#include "BaseLineNodes.h"
#include "BaseLinePoint.h"
#include "WallBandPanel.h"
#include "WallPanel.h"

#include <algorithm>

namespace SupportGen {

namespace {

// A platform column beside a short column on the object stands this far above the beam
// below the band's lower edge, so that the step reads as on the object.
constexpr double StepAboveBeam = 1e-6;

// One band panel between the nodes a (earlier) and b, with the band's edges at both: the
// pass's run bytes and marks, then the emitter its contact with the beams and the object
// asks for.
class BandPanelStep
{
public:
    BandPanelStep(SupportLine &wall, const WallLattice &lattice, bool forward)
        : m_wall(wall), m_lattice(lattice), m_forward(forward)
    {
    }

    void run(SupportLine::Node *a, SupportLine::Node *b, double lowerA, double upperA, double lowerB, double upperB,
             PanelEnd end) const
    {
        WallPanel panel(*m_wall.triangles(), a->item(), b->item());
        panel.atA = {a->item()->topZ(), upperA, lowerA, a->item()->bottomZ()};
        panel.atB = {b->item()->topZ(), upperB, lowerB, b->item()->bottomZ()};
        ColumnHeights &ha = panel.atA, &hb = panel.atB;
        if (ha.b > ha.u && hb.b > hb.u)
            return;
        WallBandPanel band(panel, m_lattice, m_wall.baseHeight(), end);
        if ((ha.b < 0 && hb.b < 0) || (ha.b < ha.l && hb.b < hb.l)) {
            setOpenRunBytes(panel, a, b);
            stepUnderShortColumn(ha, hb);
            emitUnderTop(panel, band);
            return;
        }
        setContactRunBytes(panel, a, b);
        if (ha.b >= 0 && hb.b >= 0)
            band.emitBandObject();
        else if (ha.b > 0 && ha.l < ha.b && ha.b < ha.u)
            m_forward ? band.emitBandOffObjectForward() : band.emitBandOffObjectBackward();
        else if (hb.b > 0 && hb.l < hb.b && hb.b < hb.u)
            m_forward ? band.emitBandOntoObjectForward() : band.emitBandOntoObjectBackward();
    }

private:
    // A panel clear of the object closes a run of platform panels at the line's end or
    // before a column on the object whose foot's bottom beam the band passes under (a band
    // reaching into that beam goes on in the panel beside it); else it may open one.
    void setOpenRunBytes(WallPanel &panel, const SupportLine::Node *a, const SupportLine::Node *b) const
    {
        const SupportLine::Node *after = b->next(), *before = a->previous();
        const ColumnHeights &atA = panel.atA, &atB = panel.atB;
        const double beam = m_lattice.beamWidth;
        const bool closes =
            !after || (atB.b < 0 && BaseLineNodes::passesUnderFootBeam(a, b, after, atA.u, atB.u, beam));
        const bool opens = !closes && (!before || (atA.b < 0 && BaseLineNodes::passesUnderFootBeam(
                                                                     b, a, before, atB.u, atA.u, beam)));
        panel.setRunBytes(opens, closes);
    }

    void setContactRunBytes(WallPanel &panel, const SupportLine::Node *a, const SupportLine::Node *b) const
    {
        const SupportLine::Node *after = b->next(), *before = a->previous();
        bool closes = !after, opens = !before;
        if (!m_forward) {
            closes = closes || (BaseLineNodes::standsOnObject(after) && panel.atB.b < 0);
            opens = opens || (BaseLineNodes::standsOnObject(before) && panel.atA.b < 0);
        }
        panel.setRunBytes(!closes && opens, closes);
    }

    // One column on the object under a surface lower than the object there: its band ends
    // on the bottom beam, and a platform column on the pass's start side stands on it.
    void stepUnderShortColumn(ColumnHeights &a, ColumnHeights &b) const
    {
        const double beam = m_lattice.beamWidth;
        const bool standsA = a.b > 0 && b.b < 0, standsB = b.b > 0 && a.b < 0;
        if (!(standsA && a.t < a.b) && !(standsB && b.t < b.b))
            return;
        ColumnHeights &standing = standsA ? a : b, &platform = standsA ? b : a;
        standing.l = std::min(standing.l, standing.b - beam);
        if (standsA == m_forward)
            platform.b = platform.l + beam + StepAboveBeam;
    }

    static void emitUnderTop(WallPanel &panel, WallBandPanel &band)
    {
        const ColumnHeights &a = panel.atA, &b = panel.atB;
        if (a.t > a.u && b.t > b.u) {
            band.emitBandPiece();
        } else if (a.t < a.u && b.t > b.u) {
            panel.markTopCovered();
            band.emitBandTopLeft();
        } else if (a.t > a.u && b.t < b.u) {
            panel.markTopCovered();
            band.emitBandTopRight();
        } else {
            if (a.l < a.t || b.l < b.t)
                panel.markTopCovered();
            band.emitBandPieceUnderTop();
        }
    }

    SupportLine &m_wall;
    const WallLattice &m_lattice;
    bool m_forward;
};

} // namespace

// At XY distance s from its junction a band's lower edge lies at zc - s T - hv and its
// upper edge at zc + dh + s T + hv: it widens with the two links leaving the crossing.

void SupportLine::buildNodeBandForward(Node *start, Node *to, double zc)
{
    if (start == to)
        return;
    const WallLattice q = lattice();
    const BandPanelStep step(*this, q, true);
    // Past the line's end junction the end post fills the sheet: no opening there to notch.
    const PanelEnd lastPanel = to->item()->flag0() && to->next() ? PanelEnd::Inner : PanelEnd::FarB;
    double s = 0;
    double lowerA = zc - q.halfVertical, upperA = zc + q.diamondHeight + q.halfVertical;
    for (Node *a = start; a != to && a->next(); a = a->next()) {
        Node *b = a->next();
        s += BaseLineNodes::distanceXY(a, b);
        const double lowerB = zc - s * q.rise - q.halfVertical;
        const double upperB = zc + q.diamondHeight + s * q.rise + q.halfVertical;
        step.run(a, b, lowerA, upperA, lowerB, upperB, b == to ? lastPanel : PanelEnd::Inner);
        lowerA = lowerB;
        upperA = upperB;
    }
}

void SupportLine::buildNodeBandBackward(Node *from, Node *junction, double zc)
{
    if (from == junction)
        return;
    const WallLattice q = lattice();
    const BandPanelStep step(*this, q, false);
    double centre = zc, gap = q.diamondHeight;
    if (!junction->item()->flag3()) {
        // An end junction placed closer than w: the band starts as if the junction lay hl
        // beyond `from`.
        double path = 0;
        for (Node *n = from; n != junction && n->next(); n = n->next())
            path += BaseLineNodes::distanceXY(n, n->next());
        centre -= (q.halfLink - path) * q.rise;
        gap += 2 * (q.halfLink - path) * q.rise;
    }
    const bool endsLine = !junction->next();
    double s = 0;
    double lowerB = centre - q.halfVertical, upperB = centre + gap + q.halfVertical;
    for (Node *b = junction; b != from && b->previous(); b = b->previous()) {
        Node *a = b->previous();
        s += BaseLineNodes::distanceXY(a, b);
        double lowerA = centre - s * q.rise - q.halfVertical;
        double upperA = centre + gap + s * q.rise + q.halfVertical;
        if (a == from && endsLine) {
            lowerA = zc - q.halfLink * q.rise - q.halfVertical;
            upperA = zc + q.diamondHeight + q.halfVertical + q.halfLink * q.rise;
        }
        step.run(a, b, lowerA, upperA, lowerB, upperB, a == from ? PanelEnd::FarA : PanelEnd::Inner);
        lowerB = lowerA;
        upperB = upperA;
    }
}

} // namespace SupportGen
