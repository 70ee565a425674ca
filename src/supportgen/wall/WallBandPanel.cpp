#include "WallBandPanel.h"

#include "BaseLinePoint.h"
#include "PanelOutline.h"

#include <limits>

namespace SupportGen {

namespace {

constexpr double Unbounded = std::numeric_limits<double>::infinity();
// The notch under the top beam keeps this much height or is not made.
constexpr double NotchUnderTop = 0.001;

} // namespace

WallBandPanel::WallBandPanel(WallPanel &panel, const WallLattice &lattice, double baseHeight, PanelEnd end)
    : m_panel(panel), m_lattice(lattice), m_baseHeight(baseHeight), m_end(end)
{
}

const ColumnHeights *WallBandPanel::farSide() const
{
    switch (m_end) {
    case PanelEnd::FarA:
        return &m_panel.atA;
    case PanelEnd::FarB:
        return &m_panel.atB;
    case PanelEnd::Inner:
        break;
    }
    return nullptr;
}

PanelColumn WallBandPanel::farColumn() const
{
    return m_end == PanelEnd::FarA ? PanelColumn::A : PanelColumn::B;
}

char WallBandPanel::topRelation() const
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    if (a.t > a.u && b.t > b.u)
        return 'a';
    if (a.t < a.u && b.t > b.u)
        return 'b';
    if (a.t > a.u && b.t < b.u)
        return 'c';
    return 'd';
}

WallBandPanel::FaceCall WallBandPanel::call(int number, std::initializer_list<Point3d> points, bool notchA,
                                            bool notchB) const
{
    FaceCall c;
    c.number = number;
    c.notchA = notchA;
    c.notchB = notchB;
    for (const Point3d &p : points)
        if (c.count < MostFaceSlots)
            c.points[c.count++] = p;
    return c;
}

void WallBandPanel::emitCall(const FaceCall &call, const WallColumnRules::Notch &notch)
{
    const bool allowed = m_end == PanelEnd::FarA ? call.notchA : m_end == PanelEnd::FarB && call.notchB;
    emitCallNotchedAt(call, allowed ? notch : NoNotch, farColumn());
}

void WallBandPanel::emitCallNotchedAt(const FaceCall &call, const WallColumnRules::Notch &notch, PanelColumn side)
{
    const FaceTemplate &row = faceTemplate(call.number);
    if (notch.made) {
        PanelPolygon polygon = PanelOutline::ofTemplate(row, call.points, call.count);
        if (PanelOutline::insertNotch(m_panel, polygon, side, notch.lower, notch.upper)) {
            PanelOutline::fill(m_panel, polygon);
            return;
        }
    }
    m_panel.emitTemplate(row, call.points, call.count);
}

WallColumnRules::Notch WallBandPanel::objectNotch() const
{
    const ColumnHeights *far = farSide();
    if (!far)
        return NoNotch;
    return WallColumnRules::passEndNotch(far->l, far->u, 2 * m_lattice.halfVertical, far->b, far->t, 0);
}

WallBandPanel::Marks WallBandPanel::marks() const
{
    const BaseLinePoint *a = m_panel.columnA(), *b = m_panel.columnB();
    return {a->flag5(), a->flag7(), b->flag4(), b->flag6()};
}

WallBandPanel::Marks WallBandPanel::coverBothBeams()
{
    const Marks before = marks();
    m_panel.markBottomCovered();
    m_panel.markTopCovered();
    return before;
}

void WallBandPanel::restore(const Marks &before)
{
    m_panel.columnA()->setFlag5(before.a5);
    m_panel.columnA()->setFlag7(before.a7);
    m_panel.columnB()->setFlag4(before.b4);
    m_panel.columnB()->setFlag6(before.b6);
}

// The polygon runs counter-clockwise from the bottom at A: along the bottom, up B (through
// the opening under the band at B and the notch there), along the top back to A, and down
// A (through the notch and the opening at A).
void WallBandPanel::emitBody(double upperA, double upperB, WallColumnRules::Notch notch)
{
    const double la = m_panel.atA.l, lb = m_panel.atB.l, b = m_lattice.beamWidth;
    const bool lowA = la <= b, lowB = lb <= b;
    const bool openingAtB = lowA && !lowB, openingAtA = !lowA && lowB;
    const bool merged = lowA || lowB;
    // The notch sits above the band's lowest corner on its side, and never beside the
    // opening there (a pass's lower edge falls away from its junction).
    if (m_end == PanelEnd::FarA) {
        if (openingAtA)
            return;
        notch.made = notch.made && notch.lower > (merged ? 0 : la);
    }
    if (m_end == PanelEnd::FarB) {
        if (openingAtB)
            return;
        notch.made = notch.made && notch.lower > (merged ? 0 : lb);
    }
    PanelPolygon p;
    const auto atA = [&](double z, std::uint8_t edge = 0) { p.add(m_panel.A(z), PanelColumn::A, edge); };
    const auto atB = [&](double z, std::uint8_t edge = 0) { p.add(m_panel.B(z), PanelColumn::B, edge); };
    const auto atM = [&](double z) { p.add(m_panel.M(z), PanelColumn::A); };
    atA(merged ? 0 : la, openingAtB ? PanelPolygon::DrawOutline : 0);
    atB(merged ? 0 : lb);
    if (openingAtB) {
        atB(b);
        atM(b);
        atB(lb);
    }
    if (notch.made && m_end == PanelEnd::FarB) {
        atB(notch.lower, PanelPolygon::AlwaysOutline);
        atB(notch.upper);
    }
    atB(upperB);
    atA(upperA);
    if (notch.made && m_end == PanelEnd::FarA) {
        atA(notch.upper, PanelPolygon::AlwaysOutline);
        atA(notch.lower);
    }
    if (openingAtA) {
        atA(la);
        atM(b);
        atA(b);
    }
    PanelOutline::fill(m_panel, p);
}

// The opening between the links leaving a band starts no lower than the bottom beam's top:
// where the band's far side reaches into the beam, the link below the opening runs inside
// the beam, and the bottom-link panel beside it is solid up to the beam width.
void WallBandPanel::emitBandPiece()
{
    const ColumnHeights *far = farSide();
    const WallColumnRules::Notch notch =
        far ? WallColumnRules::passEndNotch(far->l, far->u, 2 * m_lattice.halfVertical, m_lattice.beamWidth,
                                            Unbounded, 0)
            : NoNotch;
    emitBody(m_panel.atA.u, m_panel.atB.u, notch);
}

void WallBandPanel::emitBandPieceUnderTop()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const double beam = m_lattice.beamWidth;
    const double raisedA = WallColumnRules::raisedTop(a.t, beam, m_baseHeight);
    const double raisedB = WallColumnRules::raisedTop(b.t, beam, m_baseHeight);
    if (a.t > a.l && b.t > b.l) {
        const ColumnHeights *far = farSide();
        const WallColumnRules::Notch notch =
            far ? WallColumnRules::passEndNotch(far->l, far->u, 2 * m_lattice.halfVertical, beam, far->t,
                                                NotchUnderTop)
                : NoNotch;
        emitBody(raisedA, raisedB, notch);
        return;
    }
    PanelPolygon p;
    const auto atA = [&](double z) { p.add(m_panel.A(z), PanelColumn::A); };
    const auto atB = [&](double z) { p.add(m_panel.B(z), PanelColumn::B); };
    const auto atM = [&](double z) { p.add(m_panel.M(z), PanelColumn::A); };
    if (a.t > a.l) {
        // Only the top beam at B, with the opening between the beams kept where the band's
        // lower edge at A reaches below the bottom beam.
        if (a.l < beam && beam < b.t) {
            atA(0);
            atB(0);
            atB(beam);
            atM(beam);
            atB(b.t);
            atB(raisedB);
            atA(raisedA);
        } else {
            atA(a.l);
            atB(b.t);
            atB(raisedB);
            atA(raisedA);
        }
    } else if (b.t > b.l) {
        if (b.l < beam && beam < a.t) {
            atA(0);
            atB(0);
            atB(raisedB);
            atA(raisedA);
            atA(a.t);
            atM(beam);
            atA(beam);
        } else {
            atA(a.t);
            atB(b.l);
            atB(raisedB);
            atA(raisedA);
        }
    } else if (a.t < beam && b.t < beam) {
        // Both beams meet: one quad joins them.
        atA(0);
        atB(0);
        atB(raisedB);
        atA(raisedA);
    }
    PanelOutline::fill(m_panel, p);
}

} // namespace SupportGen
