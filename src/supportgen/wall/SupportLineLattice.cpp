#include "SupportLine.h"

#include "BaseLinePoint.h"
#include "PanelOutline.h"
#include "WallColumnRules.h"
#include "WallPanel.h"

namespace SupportGen {

namespace {

// One segment of a low span: the two beams, joined where the top beam comes down to the
// bottom beam, with the opening between them closed at the segment's midpoint.
void fillLowSegment(WallPanel &panel, double beam, double baseHeight)
{
    const double tA = panel.atA.t, tB = panel.atB.t;
    const double raisedA = WallColumnRules::raisedTop(tA, beam, baseHeight);
    const double raisedB = WallColumnRules::raisedTop(tB, beam, baseHeight);
    PanelPolygon p;
    const auto atA = [&](double z, std::uint8_t edge = 0) { p.add(panel.A(z), PanelColumn::A, edge); };
    const auto atB = [&](double z) { p.add(panel.B(z), PanelColumn::B); };
    const auto atM = [&](double z) { p.add(panel.M(z), PanelColumn::A); };
    panel.markTopCovered();
    atA(0, PanelPolygon::DrawOutline);
    atB(0);
    if (tA > beam && tB > beam) {
        atB(beam);
        atA(beam);
        PanelOutline::fill(panel, p);
        panel.emitFaces<25>({panel.A(tA), panel.B(tB), panel.B(tB + beam), panel.A(tA + beam)});
        return;
    }
    if (tA < beam && beam < tB) {
        atB(beam);
        atM(beam);
        atB(tB);
    }
    atB(raisedB);
    atA(raisedA);
    if (tA > beam && beam > tB) {
        atA(tA);
        atM(beam);
        atA(beam);
    }
    PanelOutline::fill(panel, p);
}

} // namespace

void SupportLine::fillLowSpan(Node *from, Node *to)
{
    for (Node *a = from; a != to && a->next(); a = a->next()) {
        WallPanel panel(m_triangles, a->item(), a->next()->item());
        panel.atA.t = a->item()->topZ();
        panel.atB.t = a->next()->item()->topZ();
        fillLowSegment(panel, m_beamWidth, m_baseHeight);
    }
}

} // namespace SupportGen
