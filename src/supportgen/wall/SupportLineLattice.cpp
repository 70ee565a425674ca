#include "SupportLine.h"

#include "BaseLineNodes.h"
#include "BaseLinePoint.h"
#include "PanelOutline.h"
#include "VLOG.h"
#include "WallColumnRules.h"
#include "WallPanel.h"

#include <cmath>

namespace SupportGen {

// The lattice of a line is laid span by span from its first junction to its end
// junction: every span builds its bottom link, then node bands and links in turn upwards
// while the lowest edge of the next piece lies at or below the top beam. The loops advance
// by the lattice's vertical steps, which are positive only for slopes inside (0, 90)
// degrees and sound parameters: each loop checks its step and runs at most top / step + 2
// rounds, so that no parameters make it run without end.

namespace {

// An end junction closer than this to the junction point before it is one.
constexpr double OnJunction = 1e-6;
constexpr double SteepestSlope = 90;

bool isJunction(const SupportLine::Node *node)
{
    return node->item()->flag3() || node->item()->flag0();
}

SupportLine::Node *lastNode(SupportLine::Node *node)
{
    while (node->next())
        node = node->next();
    return node;
}

// The rounds a lattice loop may run up to `top` advancing `step` per round; -1, with a log
// line, when the step is not positive and finite or the rounds would be more than a line
// may have cells.
long latticeRounds(double top, double step)
{
    const double rounds = step > 0 && std::isfinite(step) ? std::max(top, 0.0) / step + 2 : -1;
    if (rounds < 0 || !std::isfinite(rounds) || rounds > SupportLine::MostCells) {
        VLOG_AT(VLOG::Warn) << "Wall support: a lattice step of " << step << " mm cannot reach " << top
                            << " mm; the line's lattice ends there";
        return -1;
    }
    return long(rounds);
}

// The last span of a line, ending at the end junction less than half a link after the
// junction point before it: no link fits (the bottom-link pass would lay the bare beam on
// to the line's last point).
bool endsTooShortForALink(const SupportLine::Node *start, const SupportLine::Node *end, const WallLattice &q)
{
    if (!end->item()->flag0())
        return false;
    double length = 0;
    for (const SupportLine::Node *n = start; n != end && n->next(); n = n->next())
        length += BaseLineNodes::distanceXY(n, n->next());
    return length - 1e-5 < q.halfLink;
}

// A span without a link end runs its links towards the line's last point, but past the
// span's end junction the end post fills the sheet: links there would lie under it, two
// sheets over each other. They stop at the span's end (the bands keep their heights).
SupportLine::Node *endOfLinks(SupportLine::Node *linkStart, SupportLine::Node *last, SupportLine::Node *spanEnd)
{
    for (SupportLine::Node *k = linkStart; k != last; k = k->next())
        if (k == spanEnd)
            return spanEnd;
    return last;
}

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

// The bottom-link passes end with the bare beam over the segments past the link's end
// where the link would have left the beam (with the low top merged in where the top beam
// comes down to it): filling those again would lay two sheets over each other. There only
// the top beam is left to add, where both tops stand above the bottom beam.
void SupportLine::fillLowSpanAfterLink(Node *from, Node *to, bool forward)
{
    const WallLattice q = lattice();
    const double beam = m_beamWidth;
    double along = q.cellLength - q.halfLink;
    const auto segment = [&](Node *a, Node *b) {
        WallPanel panel(m_triangles, a->item(), b->item());
        panel.atA.t = a->item()->topZ();
        panel.atB.t = b->item()->topZ();
        const bool tops = panel.atA.t > beam || panel.atB.t > beam;
        const bool tail = along * q.rise - q.halfVertical > beam && (forward || tops);
        along += BaseLineNodes::distanceXY(a, b);
        if (!tail) {
            fillLowSegment(panel, beam, m_baseHeight);
        } else if (panel.atA.t > beam && panel.atB.t > beam) {
            panel.markTopCovered();
            panel.emitFaces<25>({panel.A(panel.atA.t), panel.B(panel.atB.t), panel.B(panel.atB.t + beam),
                                 panel.A(panel.atA.t + beam)});
        }
    };
    if (forward) {
        for (Node *a = from; a != to && a->next(); a = a->next())
            segment(a, a->next());
    } else {
        for (Node *b = to; b != from && b->previous(); b = b->previous())
            segment(b->previous(), b);
    }
}

double SupportLine::workingCellLength(double length, double halfBaseDiamondWidth)
{
    int spans = int(length / halfBaseDiamondWidth);
    if (length - spans * halfBaseDiamondWidth > halfBaseDiamondWidth)
        ++spans;
    return length / std::max(spans, 1);
}

SupportLine::LatticePlan SupportLine::planLattice(Node *head, double length) const
{
    LatticePlan plan;
    if (!head || m_halfBaseDiamondWidth > length || !head->next() || !head->next()->next()
        || !head->next()->next()->next())
        return plan;
    plan.head = head;
    plan.firstJunction = head->next();
    Node *previous = plan.firstJunction;
    bool spanA = true;
    for (Node *r = previous->next(); r; r = r->next()) {
        if (!isJunction(r))
            continue;
        plan.spans.push_back({previous, r, spanA});
        spanA = !spanA;
        previous = r;
        if (r->item()->flag0()) {
            plan.endJunction = r;
            break;
        }
    }
    if (!plan.endJunction || !plan.endJunction->next())
        return plan;
    plan.last = plan.endJunction->next();
    for (Node *n = plan.endJunction; n->previous() && !n->item()->flag3(); n = n->previous())
        plan.endDistance += BaseLineNodes::distanceXY(n->previous(), n);
    // spanA now tells whether the next span would be an A span: the last one was a B span.
    const bool onJunction = plan.endDistance < OnJunction;
    plan.endPostB = spanA ? !onJunction : onJunction;
    return plan;
}

void SupportLine::buildLattice()
{
    if (!(m_slopeAngle > 0 && m_slopeAngle < SteepestSlope)) {
        if (!m_baseLines.empty()) {
            VLOG_AT(VLOG::Warn) << "Wall support: a slope of " << m_slopeAngle
                                << " degrees leaves the wall without lattice";
        }
        return;
    }
    for (std::size_t line = 0; line < m_baseLines.size(); ++line) {
        const double length = m_lineLengths[line];
        if (m_halfBaseDiamondWidth > length)
            continue;
        setCellLength(workingCellLength(length, m_halfBaseDiamondWidth));
        const LatticePlan plan = planLattice(m_baseLines[line], length);
        if (!plan.head)
            continue;
        buildStartPost(plan.head, plan.firstJunction);
        bool sound = true;
        for (const LatticeSpan &span : plan.spans) {
            sound = span.spanA ? buildSpanA(span.start, span.end) : buildSpanB(span.start, span.end);
            if (!sound)
                break;
        }
        if (!sound || !plan.last)
            continue;
        if (plan.endPostB)
            buildEndPostB(plan.endJunction, plan.last, plan.endDistance);
        else
            buildEndPostA(plan.endJunction, plan.last, plan.endDistance);
    }
}

bool SupportLine::buildSpanA(Node *start, Node *end)
{
    const WallLattice q = lattice();
    const double a = q.halfLinkRise, hv = q.halfVertical, dh = q.diamondHeight;
    Node *n = buildBottomLinkForward(start, end);
    Node *e = start->next();
    while (e && !e->item()->flag2())
        e = e->next();
    if (!e || e->item()->flag1()) {
        // Too narrow for separate links: widening node bands, one per period.
        const double top = end->item()->topZ(), step = 2 * (dh + q.cellRise) + 4 * a;
        const long rounds = latticeRounds(top, step);
        if (rounds < 0)
            return false;
        double zc = 4 * a + dh + 2 * q.cellRise, z = 3 * a + dh + 2 * q.cellRise - hv;
        buildNodeBandForward(start, end, zc);
        for (long round = 0; round < rounds && z + step <= top; ++round) {
            z += step;
            zc += step;
            buildNodeBandForward(start, end, zc);
        }
        return true;
    }
    Node *linkEnd = n;
    double rise = q.cellRise, top = 0, lift = 0;
    if (n) {
        top = n->item()->topZ();
    } else {
        linkEnd = lastNode(e);
        double s = 0;
        for (Node *k = e; k != linkEnd; k = k->next())
            s += BaseLineNodes::distanceXY(k, k->next());
        rise = s * q.rise;
        top = linkEnd->item()->topZ();
        lift = 2 * (q.cellLength - s - q.halfLink) * q.rise + dh;
    }
    double z = rise + a - hv;
    if (n && top < z) {
        fillLowSpanAfterLink(n, end, true);
        return true;
    }
    const double top2 = e->item()->topZ();
    Node *const linkTo = n ? linkEnd : endOfLinks(e, linkEnd, end);
    double zc = n ? 2 * a + rise : rise + a;
    const long rounds = latticeRounds(top, (n ? 2 * (dh + 2 * a) : lift + dh + 2 * a) + 2 * rise);
    if (rounds < 0)
        return false;
    for (long round = 0; round < rounds; ++round) {
        if (n) {
            buildNodeBandBackward(n, end, zc);
            z += dh + 2 * a;
            zc += dh + a + rise;
        } else {
            z += lift;
            zc += lift + rise;
        }
        if (z > top)
            break;
        buildLink(e, linkTo, zc, false);
        z += rise;
        zc += a;
        if (z > top2)
            break;
        buildNodeBandForward(start, e, zc);
        z += dh + 2 * a;
        if (z > top)
            break;
        zc += dh + a;
        buildLink(e, linkTo, zc, true);
        z += rise;
        zc += n ? rise + a : rise;
        if (!(z <= top))
            break;
    }
    return true;
}

bool SupportLine::buildSpanB(Node *start, Node *end)
{
    const WallLattice q = lattice();
    const double a = q.halfLinkRise, hv = q.halfVertical, dh = q.diamondHeight, rise = q.cellRise;
    // The centre height of start's first node band.
    const double firstBand = 2 * a + rise;
    Node *n = nullptr;
    if (endsTooShortForALink(start, end, q)) {
        // The bare beam up to the end junction only: past it the end post stands on the
        // platform, and a beam under it as well would lay two sheets over each other. Where
        // the first node band reaches down into the beam, the band's panel is the beam too.
        const double bandBottom = firstBand - hv;
        double s = 0;
        for (Node *p = start; p != end && p->next(); p = p->next()) {
            const double lowerA = bandBottom - s * q.rise;
            s += BaseLineNodes::distanceXY(p, p->next());
            if (lowerA > m_beamWidth && bandBottom - s * q.rise > m_beamWidth)
                meshBeamPanel(p, p->next());
        }
    } else {
        n = buildBottomLinkBackward(start, end);
    }
    if (!n) {
        const double top = end->item()->topZ(), step = 2 * (dh + rise) + 4 * a;
        const long rounds = latticeRounds(top, step);
        if (rounds < 0)
            return false;
        double zc = firstBand, z = rise + a - hv + step;
        buildNodeBandForward(start, end, zc);
        for (long round = 0; round < rounds && z <= top; ++round) {
            zc += step;
            buildNodeBandForward(start, end, zc);
            z += step;
        }
        return true;
    }
    const double top = n->item()->topZ();
    double z = rise + a - hv;
    if (top < z) {
        fillLowSpanAfterLink(start, n, false);
        return true;
    }
    Node *m = n->next();
    while (m && !m->item()->flag1() && !m->item()->flag0() && m->next())
        m = m->next();
    if (!m)
        m = n;
    const long rounds = latticeRounds(top, 2 * (dh + 2 * a) + 2 * rise);
    if (rounds < 0)
        return false;
    double zc = firstBand;
    buildNodeBandForward(start, n, zc);
    for (long round = 0; round < rounds; ++round) {
        z += dh + 2 * a;
        if (z > top)
            break;
        zc += dh + a;
        buildLink(n, m, zc, true);
        z += rise;
        if (z > top)
            break;
        zc += rise + a;
        buildNodeBandBackward(m, end, zc);
        z += dh + 2 * a;
        if (z > top)
            break;
        zc += dh + a + rise;
        buildLink(n, m, zc, false);
        z += rise;
        if (z > top)
            break;
        zc += a;
        buildNodeBandForward(start, n, zc);
    }
    return true;
}

} // namespace SupportGen
