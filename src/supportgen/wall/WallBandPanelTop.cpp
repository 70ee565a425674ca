#include "WallBandPanel.h"

#include "PanelOutline.h"

#include <algorithm>

namespace SupportGen {

namespace {

// A notch on a panel reached at A keeps this much height or is not made.
constexpr double NotchReachedAtA = 0.001;

} // namespace

// At the column where the band reaches the top beam the panel goes up to the beam's top;
// at the other one an opening stays between the band's upper edge and the beam's bottom,
// its apex on the beam's bottom line at the midpoint. The bottom follows the band's lower
// edges against the beam width as under the top beam.

void WallBandPanel::emitBandTopLeft()
{
    switch (m_end) {
    case PanelEnd::Inner:
        emitBandTopLeftInner();
        break;
    case PanelEnd::FarA:
        emitBandTopLeftNotchA();
        break;
    case PanelEnd::FarB:
        emitBandTopLeftNotchB();
        break;
    }
}

void WallBandPanel::emitBandTopRight()
{
    switch (m_end) {
    case PanelEnd::Inner:
        emitBandTopRightInner();
        break;
    case PanelEnd::FarA:
        emitBandTopRightNotchA();
        break;
    case PanelEnd::FarB:
        emitBandTopRightNotchB();
        break;
    }
}

void WallBandPanel::emitSolidQuad(bool drawBottom, const WallColumnRules::Notch &notch)
{
    const double b = m_lattice.beamWidth;
    const Point3d a0 = m_panel.A(0), b0 = m_panel.B(0), at = m_panel.A(m_panel.atA.t + b),
                  bt = m_panel.B(m_panel.atB.t + b);
    if (notch.made) {
        PanelPolygon p;
        p.add(a0, PanelColumn::A, drawBottom ? PanelPolygon::DrawOutline : 0);
        p.add(b0, PanelColumn::B);
        p.add(bt, PanelColumn::B);
        p.add(at, PanelColumn::A);
        if (PanelOutline::insertNotch(m_panel, p, farColumn(), notch.lower, notch.upper)) {
            PanelOutline::fill(m_panel, p);
            return;
        }
    }
    using namespace FaceFlag;
    const PanelColumn abA[3] = {PanelColumn::A, PanelColumn::B, PanelColumn::A};
    const PanelColumn bbA[3] = {PanelColumn::B, PanelColumn::B, PanelColumn::A};
    m_panel.emitTriangle({a0, b0, at}, abA, std::uint16_t(E0 | O2 | (drawBottom ? DrawOutline : 0)));
    m_panel.emitTriangle({b0, bt, at}, bbA, std::uint16_t(C0 | E1));
}

void WallBandPanel::emitTopReaching(bool reachedAtA, const WallColumnRules::Notch &notch)
{
    // Where the top beam comes down below the band's lower edge at the reached column, the
    // panel there is the beam alone: its lower corner no higher than the beam's bottom.
    ColumnHeights a = m_panel.atA, b = m_panel.atB;
    if (reachedAtA)
        a.l = std::min(a.l, a.t);
    else
        b.l = std::min(b.l, b.t);
    const double beam = m_lattice.beamWidth;
    const Point3d at = m_panel.A(a.t + beam), bt = m_panel.B(b.t + beam), mt = m_panel.M((a.t + b.t) / 2),
                  mb = m_panel.M(beam);
    const auto A = [&](double z) { return m_panel.A(z); };
    const auto B = [&](double z) { return m_panel.B(z); };
    const bool lowA = a.l < beam, lowB = b.l < beam;
    if (lowA && lowB && (reachedAtA ? b.t : a.t) < beam) {
        emitSolidQuad(reachedAtA, notch);
        return;
    }
    FaceCall c;
    if (reachedAtA) {
        if (lowA && lowB)
            c = call(4, {mt, B(b.t), bt, at, A(0), B(0), B(std::max(b.u, beam))}, true, true);
        else if (lowA)
            c = call(11, {A(0), B(0), B(beam), mb, B(b.l), B(b.u), mt, B(b.t), bt, at}, true, true);
        else if (lowB)
            c = call(20, {B(0), A(0), A(beam), A(a.l), at, bt, B(b.t), B(b.u), mt, mb}, true, true);
        else
            c = call(4, {mt, B(b.t), bt, at, A(a.l), B(b.l), B(b.u)}, true, true);
    } else {
        if (lowA && lowB)
            c = call(3, {mt, A(std::max(a.u, beam)), A(0), B(0), bt, at, A(a.t)}, true, true);
        else if (lowA)
            c = call(19, {A(0), B(0), B(beam), B(b.l), bt, at, A(a.t), A(a.u), mt, mb}, true, true);
        else if (lowB)
            c = call(12, {B(0), A(0), A(beam), mb, A(a.l), A(a.u), mt, A(a.t), at, bt}, true, true);
        else
            c = call(3, {mt, A(a.u), A(a.l), B(b.l), bt, at, A(a.t)}, true, true);
    }
    emitCall(c, notch);
}

void WallBandPanel::emitBandTopLeftInner()
{
    emitTopReaching(true, NoNotch);
}

void WallBandPanel::emitBandTopRightInner()
{
    emitTopReaching(false, NoNotch);
}

// The far side's notch of a top-reaching panel: below min(U - 2hv, T), above
// max(L + 2hv, beam width).
void WallBandPanel::emitBandTopLeftNotchA()
{
    const ColumnHeights &a = m_panel.atA;
    emitTopReaching(true, WallColumnRules::passEndNotch(a.l, a.u, 2 * m_lattice.halfVertical, m_lattice.beamWidth,
                                                        a.t, NotchReachedAtA));
}

void WallBandPanel::emitBandTopLeftNotchB()
{
    const ColumnHeights &b = m_panel.atB;
    emitTopReaching(true, WallColumnRules::passEndNotch(b.l, b.u, 2 * m_lattice.halfVertical, m_lattice.beamWidth,
                                                        b.t, NotchReachedAtA));
}

void WallBandPanel::emitBandTopRightNotchA()
{
    const ColumnHeights &a = m_panel.atA;
    emitTopReaching(false,
                    WallColumnRules::passEndNotch(a.l, a.u, 2 * m_lattice.halfVertical, m_lattice.beamWidth, a.t, 0));
}

void WallBandPanel::emitBandTopRightNotchB()
{
    const ColumnHeights &b = m_panel.atB;
    emitTopReaching(false,
                    WallColumnRules::passEndNotch(b.l, b.u, 2 * m_lattice.halfVertical, m_lattice.beamWidth, b.t, 0));
}

} // namespace SupportGen
