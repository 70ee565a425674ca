/*
 * Builds the panel where a band steps between platform and object, in either pass direction. The
 * four entry points only set the direction for two mirrored routines. Each of those lowers the
 * platform column's lower edge if the top beam dips under it, works out a notch from the column
 * marks, picks a template by the top relation and emits it. The notch must follow the lowering,
 * because it is measured from that edge.
 */
#include "WallBandPanel.h"

#include "BaseLinePoint.h"

#include <algorithm>

namespace SupportGen {

// A step: one column stands on the object, its surface between the band's edges, the other
// reaches the platform. The panel covers the segment's top beam unless the beam lies above
// the band at both columns. Off the object is the mirror image of onto it. Whether the
// panel is the last of its pass is told by the columns' marks: a forward pass ends on a
// link start (bit 2), a backward one on a link end (bit 1).

void WallBandPanel::emitBandOntoObjectForward()
{
    emitOnto(true);
}

void WallBandPanel::emitBandOntoObjectBackward()
{
    emitOnto(false);
}

void WallBandPanel::emitBandOffObjectForward()
{
    emitOff(true);
}

void WallBandPanel::emitBandOffObjectBackward()
{
    emitOff(false);
}

// Forward makes B the far side and backward makes A. The heights at A are copied because the lower
// edge may be changed, and the panel's own values must stay as they are.
void WallBandPanel::emitOnto(bool forward)
{
    ColumnHeights a = m_panel.atA;
    const ColumnHeights &b = m_panel.atB;
    const double w = m_lattice.beamWidth, t = 2 * m_lattice.halfVertical;
    const auto A = [&](double z) { return m_panel.A(z); };
    const auto B = [&](double z) { return m_panel.B(z); };
    const auto M = [&](double z) { return m_panel.M(z); };
    const char top = topRelation();
    if (top == 'b' || top == 'd')
        a.l = std::min(a.l, a.t); // the beam alone where it comes below the band
    const Marks before = marks();
    m_panel.markTopCovered();

    WallColumnRules::Notch notch = NoNotch;
    if (forward && m_panel.columnB()->flag2()) {
        const bool capped = top == 'c' || top == 'd';
        // Where the top beam does not reach the band at B, b.u is passed as the cap; it adds no
        // limit, since the notch already stays t under the upper edge.
        notch = WallColumnRules::passEndNotch(b.l, b.u, t, b.b, capped ? b.t : b.u, 0);
        // Drops notches whose limits cross. With l = 2, u = 8, t = 1, b.b = 4 and a beam at 5, the
        // checks 7 >= 4 and 3 <= 5 hold; a beam at 2.5 fails the second.
        notch.made = notch.made && b.u - t >= b.b && (!capped || b.l + t <= b.t) && (top != 'c' || b.b <= b.t);
    } else if (!forward && m_panel.columnA()->flag1()) {
        // A has no object surface, so the lower edge plus t is passed in its place.
        notch = WallColumnRules::passEndNotch(a.l, a.u, t, a.l + t, a.t, 0);
    }
    const PanelColumn side = forward ? PanelColumn::B : PanelColumn::A;

    FaceCall c;
    if (top == 'a') {
        // The beam is clear of the band at both columns, so the mark set above is taken back.
        restore(before);
        c = call(25, {A(a.l), B(b.b - w), B(std::max(b.b, b.u)), A(a.u)});
    } else if (top == 'c') {
        // When the top beam's top is under the bottom beam's underside at B, that side becomes one
        // point; beams that just touch keep the full side.
        if (b.t + w < b.b - w)
            c = call(1, {M((a.u + b.u) / 2), A(a.u), A(a.l), B((b.b + b.t) / 2), A(a.t + w), A(a.t)});
        else
            c = call(3, {M((a.u + b.u) / 2), A(a.u), A(a.l), B(b.b - w), B(b.t + w), A(a.t + w), A(a.t)});
    } else if (top == 'b') {
        c = call(4, {M((a.t + b.t) / 2), B(b.t), B(b.t + w), A(a.t + w), A(a.l), B(b.b - w), B(std::max(b.b, b.u))});
    } else {
        const double standing = std::max(b.b, b.u);
        WallColumnRules::Body body{b.b - w, standing < b.t + w || b.u > b.b ? b.t + w : standing};
        // Tests how far the top beam's top stands above the surface, not the whole body height.
        // With w = 1, b.b = 5 and b.t = 4.5 that is 0.5, although the body runs from 4 to 5.5.
        if (b.t - b.b + w < WallColumnRules::ShortestBody)
            body = WallColumnRules::onObject(b.t, b.b, w, m_baseHeight);
        if (!forward && body.high < body.low)
            c = call(28, {A(a.l), B((b.b + b.t) / 2), A(a.t + w)});
        else
            c = call(25, {A(a.l), B(body.low), B(body.high), A(a.t + w)});
    }
    emitCallNotchedAt(c, notch, side);
}

// Mirror of emitOnto, so a change there belongs here too: columns, bits 1 and 2, pass directions
// and relations b and c swap, as do templates 1 with 2, 3 with 4 and 28 with 29.
void WallBandPanel::emitOff(bool forward)
{
    const ColumnHeights &a = m_panel.atA;
    ColumnHeights b = m_panel.atB;
    const double w = m_lattice.beamWidth, t = 2 * m_lattice.halfVertical;
    const auto A = [&](double z) { return m_panel.A(z); };
    const auto B = [&](double z) { return m_panel.B(z); };
    const auto M = [&](double z) { return m_panel.M(z); };
    const char top = topRelation();
    if (top == 'c' || top == 'd')
        b.l = std::min(b.l, b.t);
    const Marks before = marks();
    m_panel.markTopCovered();

    WallColumnRules::Notch notch = NoNotch;
    if (!forward && m_panel.columnA()->flag1()) {
        const bool capped = top == 'b' || top == 'd';
        notch = WallColumnRules::passEndNotch(a.l, a.u, t, a.b, capped ? a.t : a.u, 0);
        notch.made = notch.made && a.u - t >= a.b && (!capped || a.l + t <= a.t) && (top != 'b' || a.b <= a.t);
    } else if (forward && m_panel.columnB()->flag2()) {
        notch = WallColumnRules::passEndNotch(b.l, b.u, t, b.l + t, b.t, 0);
    }
    const PanelColumn side = forward ? PanelColumn::B : PanelColumn::A;

    FaceCall c;
    if (top == 'a') {
        restore(before);
        c = call(25, {A(a.b - w), B(b.l), B(b.u), A(std::max(a.u, a.b))});
    } else if (top == 'b') {
        if (a.t + w < a.b - w)
            c = call(2, {M((a.u + b.u) / 2), B(b.t), B(b.t + w), A((a.b + a.t) / 2), B(b.l), B(b.u)});
        else
            c = call(4, {M((a.u + b.u) / 2), B(b.t), B(b.t + w), A(a.t + w), A(a.b - w), B(b.l), B(b.u)});
    } else if (top == 'c') {
        c = call(3, {M((a.t + b.t) / 2), A(std::max(a.b, a.u)), A(a.b - w), B(b.l), B(b.t + w), A(a.t + w), A(a.t)});
    } else {
        const double standing = std::max(a.b, a.u);
        WallColumnRules::Body body{a.b - w, standing < a.t + w || a.u > a.b ? a.t + w : standing};
        if (a.t - a.b + w < WallColumnRules::ShortestBody)
            body = WallColumnRules::onObject(a.t, a.b, w, m_baseHeight);
        // The pass direction is mirrored as well: the triangle replaces an upside-down body in a
        // forward pass here, in a backward one in emitOnto.
        if (forward && body.high < body.low)
            c = call(29, {A((a.b + a.t) / 2), B(b.l), B(b.t + w)});
        else
            c = call(25, {A(body.low), B(b.l), B(b.t + w), A(body.high)});
    }
    emitCallNotchedAt(c, notch, side);
}

} // namespace SupportGen
