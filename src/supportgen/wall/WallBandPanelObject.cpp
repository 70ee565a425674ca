/*
 * Builds the panel of a node band whose columns both stand on the object, choosing one of twelve
 * shapes and sending its corner points to a numbered face template. The dispatcher compares object
 * and top beam with the band's edges. The chosen method marks beams as covered, tests whether the
 * two beams overlap at each column, and passes its points through call to emitCall, with a notch
 * where the shape allows one. The marks live on the columns, so a method that may emit nothing
 * reads them before setting them.
 */
#include "WallBandPanel.h"

#include "BaseLinePoint.h"

#include <algorithm>

namespace SupportGen {

// Both columns stand on the object: below the body the bottom beam fills [B - b, B]. The
// band merges with it where the object lies at or above the band's lower edge and leaves an
// opening (apex at the midpoint) where it lies below. Against the top beam the panel is
// compared as under the top beam; columns whose two beams meet follow the short-column
// rule. Every panel covers the segment's bottom beam, and its top beam in the relations
// b, c and d; a panel that ends up emitting nothing puts the marks back as they were.

void WallBandPanel::emitBandObject()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const char top = topRelation();
    // Group 1 accepts equality while groups 2 and 3 are strict. A surface below the lower edge at
    // both columns gives 0, and so does one below it at one column and exactly on it at the other.
    // With a.b = 3, a.l = 4, b.b = 5, b.l = 4 the group is 2.
    const int group = a.b >= a.l && b.b >= b.l ? 1 : a.l > a.b && b.b > b.l ? 2 : a.b > a.l && b.l > b.b ? 3 : 0;
    using Emitter = void (WallBandPanel::*)();
    // Rows follow the group less one and columns the letter's distance from 'a', so group 2 with
    // 'c' picks Panels[1][2]. Reordering entries changes which shape is built without any compile
    // error.
    static constexpr Emitter Panels[3][4] = {
        {&WallBandPanel::emitBandObject1A, &WallBandPanel::emitBandObject1B, &WallBandPanel::emitBandObject1C,
         &WallBandPanel::emitBandObject1D},
        {&WallBandPanel::emitBandObject2A, &WallBandPanel::emitBandObject2B, &WallBandPanel::emitBandObject2C,
         &WallBandPanel::emitBandObject2D},
        {&WallBandPanel::emitBandObject3A, &WallBandPanel::emitBandObject3B, &WallBandPanel::emitBandObject3C,
         &WallBandPanel::emitBandObject3D},
    };
    // Leaving here happens before any mark is set, so nothing needs restoring.
    if (group == 0)
        return;
    (this->*Panels[group - 1][top - 'a'])();
}

void WallBandPanel::emitBandObject1A()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const double w = m_lattice.beamWidth;
    const auto A = [&](double z) { return m_panel.A(z); };
    const auto B = [&](double z) { return m_panel.B(z); };
    const auto M = [&](double z) { return m_panel.M(z); };
    // Must come before the mark calls below, or restore would write back the new marks.
    const Marks before = marks();
    m_panel.markBottomCovered();
    // In this relation t lies above u, so t below b puts the whole band under the object surface
    // at that column. The top beam then runs into the bottom beam or beneath it, and this panel
    // takes it over.
    if (a.t < a.b || b.t < b.b)
        m_panel.markTopCovered();
    if (a.t > a.b && b.t > b.b) {
        // The body reaches from the bottom beam's underside to the higher of surface and upper
        // edge. With w = 1 and b = 5, u = 6 gives 4 to 6, while u = 4.5 gives 4 to 5, keeping the
        // beam's full height.
        if (a.b - w < a.u && b.b - w < b.u)
            emitCall(call(25, {A(a.b - w), B(b.b - w), B(std::max(b.b, b.u)), A(std::max(a.b, a.u))}, true, true),
                     objectNotch());
        else if (a.b - w < a.u)
            emitCall(call(25, {A(a.b - w), B(b.b - w), B(b.b), A(a.u)}));
        else if (b.b - w < b.u)
            emitCall(call(29, {A((a.b - w + a.u) / 2), B(b.b - w), B(b.u)}));
        else
            restore(before);
    } else if (a.t > a.b && b.t < b.b) {
        // The beams overlap at B while the top beam's top is above the bottom beam's underside.
        // Otherwise B shrinks to one point. With w = 1, a.t = 6, b.t = 2, b.b = 5 that point is
        // 3.5, the edge from it to A at 7 has its middle at 5.25, and the apex sits w lower, at
        // 4.25.
        if (b.t + w > b.b - w)
            emitCall(call(3, {M((a.t + b.t) / 2), A(std::max(a.u, a.b)), A(a.b - w), B(b.b - w), B(b.t + w),
                              A(a.t + w), A(a.t)}));
        else
            emitCall(call(1, {M(((b.t + b.b) / 2 + a.t + w) / 2 - w), A(std::max(a.u, a.b)), A(a.b - w),
                              B((b.t + b.b) / 2), A(a.t + w), A(a.t)}));
    } else if (a.t < a.b && b.t > b.b) {
        // The same choice with the columns swapped: templates 4 and 2 replace 3 and 1, and the
        // opening is at B, between the body and the top beam's bottom.
        if (a.t + w > a.b - w)
            emitCall(call(4, {M((a.t + b.t) / 2), B(b.t), B(b.t + w), A(a.t + w), A(a.b - w), B(b.b - w),
                              B(std::max(b.u, b.b))}));
        else
            emitCall(call(2, {M((b.t + w + (a.t + a.b) / 2) / 2 - w), B(b.t), B(b.t + w), A((a.t + a.b) / 2),
                              B(b.b - w), B(std::max(b.u, b.b))}));
    } else {
        // Ties of t and b land here too. No opening is left between the beams, so a column where
        // they do not meet becomes a single point, and if neither meets there is no area to emit.
        const bool meetsA = a.t + w > a.b - w, meetsB = b.t + w > b.b - w;
        if (meetsA && meetsB)
            emitCall(call(25, {A(a.b - w), B(b.b - w), B(b.t + w), A(a.t + w)}));
        else if (meetsA)
            emitCall(call(28, {A(a.b - w), B((b.b + b.t) / 2), A(a.t + w)}));
        else if (meetsB)
            emitCall(call(29, {A((a.t + a.b) / 2), B(b.b - w), B(b.t + w)}));
        else
            restore(before);
    }
}

void WallBandPanel::emitBandObject1B()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const double w = m_lattice.beamWidth;
    const auto A = [&](double z) { return m_panel.A(z); };
    const auto B = [&](double z) { return m_panel.B(z); };
    const auto M = [&](double z) { return m_panel.M(z); };
    const Marks before = marks();
    m_panel.markBottomCovered();
    m_panel.markTopCovered();
    // With the top beam above the surface at B, an opening stays there below the beam. Its apex is
    // the middle of the beam's underside: a.t = 3 and b.t = 7 give 5.
    if (a.t + w > a.b - w && b.t > b.b) {
        emitCall(call(4, {M((a.t + b.t) / 2), B(b.t), B(b.t + w), A(a.t + w), A(a.b - w), B(b.b - w),
                          B(std::max(b.u, b.b))},
                      true, true),
                 objectNotch());
    } else if (a.t + w > a.b - w && b.t < b.b) {
        // Only A may take the notch: at B the top beam's bottom is below the object surface, so
        // there is no height between them to cut.
        if (b.t + w > b.b - w)
            emitCall(call(25, {A(a.b - w), B(b.b - w), B(b.t + w), A(a.t + w)}, true, false), objectNotch());
        else
            emitCall(call(28, {A(a.b - w), B((b.t + b.b) / 2), A(a.t + w)}));
    } else if (a.t + w < a.b - w && b.t + w > b.b - w) {
        // The beams miss each other at A, so both shapes below end in this one point there.
        const Point3d f = A((a.t + a.b) / 2);
        if (b.t > b.b)
            emitCall(call(2, {M(((a.t + a.b) / 2 + b.t + w) / 2 - w), B(b.t), B(b.t + w), f, B(b.b - w),
                              B(std::max(b.b, b.u))}));
        else
            emitCall(call(29, {f, B(b.b - w), B(b.t + w)}));
    } else {
        restore(before);
    }
}

void WallBandPanel::emitBandObject1C()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const double w = m_lattice.beamWidth;
    const auto A = [&](double z) { return m_panel.A(z); };
    const auto B = [&](double z) { return m_panel.B(z); };
    const auto M = [&](double z) { return m_panel.M(z); };
    const Marks before = marks();
    m_panel.markBottomCovered();
    m_panel.markTopCovered();
    // Mirror of the first case of relation b: the opening is at A, and its upper lip is the top
    // beam's bottom.
    if (a.t > a.b && b.t + w > b.b - w) {
        emitCall(call(3, {M((a.t + b.t) / 2), A(std::max(a.u, a.b)), A(a.b - w), B(b.b - w), B(b.t + w), A(a.t + w),
                          A(a.t)},
                      true, true),
                 objectNotch());
    } else if (a.t < a.b && b.t + w > b.b - w) {
        // Here the surface at A is above the top beam's bottom, so the notch is left to B alone.
        if (a.t + w > a.b - w)
            emitCall(call(25, {A(a.b - w), B(b.b - w), B(b.t + w), A(a.t + w)}, false, true), objectNotch());
        else
            emitCall(call(29, {A((a.t + a.b) / 2), B(b.b - w), B(b.t + w)}));
    } else if (a.t + w > a.b - w && b.t + w < b.b - w) {
        // B is a single point in both shapes; the opening at A exists only while the top beam's
        // bottom clears the surface there.
        if (a.t > a.b)
            emitCall(call(1, {M(((b.b + b.t) / 2 + a.t + w) / 2 - w), A(std::max(a.u, a.b)), A(a.b - w),
                              B((b.b + b.t) / 2), A(a.t + w), A(a.t)}));
        else
            emitCall(call(28, {A(a.b - w), B((b.b + b.t) / 2), A(a.t + w)}));
    } else {
        restore(before);
    }
}

void WallBandPanel::emitBandObject1D()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const double w = m_lattice.beamWidth;
    const auto A = [&](double z) { return m_panel.A(z); };
    const auto B = [&](double z) { return m_panel.B(z); };
    const Marks before = marks();
    m_panel.markBottomCovered();
    m_panel.markTopCovered();
    // With w = 1 and b = 5, t = 3.5 meets because 4.5 > 4, while t = 3 gives 4 > 4 and counts as
    // apart.
    const bool meetsA = a.t + w > a.b - w, meetsB = b.t + w > b.b - w;
    if (meetsA && meetsB) {
        // The quad takes its limits from onObject at each column, so the short-column rule
        // applies; the triangles below use b - w and t + w directly.
        const WallColumnRules::Body atA = WallColumnRules::onObject(a.t, a.b, w, m_baseHeight);
        const WallColumnRules::Body atB = WallColumnRules::onObject(b.t, b.b, w, m_baseHeight);
        emitCall(call(25, {A(atA.low), B(atB.low), B(atB.high), A(atA.high)}, true, true), objectNotch());
    } else if (meetsA) {
        emitCall(call(28, {A(a.b - w), B((b.b + b.t) / 2), A(a.t + w)}));
    } else if (meetsB) {
        emitCall(call(29, {A((a.t + a.b) / 2), B(b.b - w), B(b.t + w)}));
    } else {
        restore(before);
    }
}

void WallBandPanel::emitBandObject2A()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const double w = m_lattice.beamWidth;
    m_panel.markBottomCovered();
    // Counter-clockwise from the apex: down A past the surface, along the bottom, up B, and back
    // along the upper edge to A's lower edge. The apex lies on the band's lower edge, so a.l = 4
    // and b.l = 2 put it at 3. This shape is emitted unconditionally, so no marks are saved.
    emitCall(call(3, {m_panel.M((a.l + b.l) / 2), m_panel.A(a.b), m_panel.A(a.b - w), m_panel.B(b.b - w),
                      m_panel.B(b.u), m_panel.A(a.u), m_panel.A(a.l)},
                  true, true),
             objectNotch());
}

void WallBandPanel::emitBandObject2B()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const double w = m_lattice.beamWidth;
    const auto A = [&](double z) { return m_panel.A(z); };
    const auto B = [&](double z) { return m_panel.B(z); };
    const auto M = [&](double z) { return m_panel.M(z); };
    m_panel.markBottomCovered();
    m_panel.markTopCovered();
    // The openings are on opposite columns, below the band at A and above it at B. The template
    // wants both midpoints last, not at their places in the outline, so the argument order must
    // stay.
    emitCall(call(20, {B(b.b - w), A(a.b - w), A(a.b), A(a.l), A(a.t + w), B(b.t + w), B(b.t), B(b.u),
                       M((a.u + b.u) / 2), M((a.l + b.l) / 2)},
                  true, true),
             objectNotch());
}

void WallBandPanel::emitBandObject2C()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const double w = m_lattice.beamWidth;
    const auto A = [&](double z) { return m_panel.A(z); };
    const auto B = [&](double z) { return m_panel.B(z); };
    const auto M = [&](double z) { return m_panel.M(z); };
    m_panel.markBottomCovered();
    m_panel.markTopCovered();
    // Both openings are at A, one from the surface to the lower edge and one from the upper edge
    // to the top beam. These points do follow the outline.
    emitCall(call(12, {B(b.b - w), A(a.b - w), A(a.b), M((a.l + b.l) / 2), A(a.l), A(a.u), M((a.u + b.u) / 2),
                       A(a.t), A(a.t + w), B(b.t + w)},
                  true, true),
             objectNotch());
}

void WallBandPanel::emitBandObject2D()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const double w = m_lattice.beamWidth;
    const auto A = [&](double z) { return m_panel.A(z); };
    const auto B = [&](double z) { return m_panel.B(z); };
    const auto M = [&](double z) { return m_panel.M(z); };
    const Marks before = marks();
    m_panel.markBottomCovered();
    m_panel.markTopCovered();
    // The top beam may dip below the band's lower edge at A, so the opening's upper lip is the
    // lower of the two: a.l = 6 and a.t = 5 end it at 5.
    const bool meetsA = a.b - w < a.t + w, meetsB = b.b - w < b.t + w;
    if (meetsA && meetsB)
        emitCall(call(3, {M((a.l + b.l) / 2), A(a.b), A(a.b - w), B(b.b - w), B(b.t + w), A(a.t + w),
                          A(std::min(a.l, a.t))},
                      true, true),
                 objectNotch());
    else if (meetsA)
        emitCall(call(1, {M((a.b + a.l) / 2), A(a.b), A(a.b - w), B((b.b + b.t) / 2), A(a.t + w), A(std::min(a.l, a.t))}));
    else if (meetsB)
        emitCall(call(29, {A((a.b + a.t) / 2), B(b.b - w), B(b.t + w)}));
    else
        restore(before);
}

void WallBandPanel::emitBandObject3A()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const double w = m_lattice.beamWidth;
    m_panel.markBottomCovered();
    // Counter-clockwise from the apex again, but going up B first, because the opening is at B.
    emitCall(call(4, {m_panel.M((a.l + b.l) / 2), m_panel.B(b.l), m_panel.B(b.u), m_panel.A(a.u), m_panel.A(a.b - w),
                      m_panel.B(b.b - w), m_panel.B(b.b)},
                  true, true),
             objectNotch());
}

void WallBandPanel::emitBandObject3B()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const double w = m_lattice.beamWidth;
    const auto A = [&](double z) { return m_panel.A(z); };
    const auto B = [&](double z) { return m_panel.B(z); };
    const auto M = [&](double z) { return m_panel.M(z); };
    m_panel.markBottomCovered();
    m_panel.markTopCovered();
    // Both openings are at B, so A is one straight side from the bottom beam's underside to the
    // top beam's top.
    emitCall(call(11, {A(a.b - w), B(b.b - w), B(b.b), M((a.b + b.b) / 2), B(b.l), B(b.u), M((a.u + b.u) / 2), B(b.t),
                       B(b.t + w), A(a.t + w)},
                  true, true),
             objectNotch());
}

void WallBandPanel::emitBandObject3C()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const double w = m_lattice.beamWidth;
    const auto A = [&](double z) { return m_panel.A(z); };
    const auto B = [&](double z) { return m_panel.B(z); };
    const auto M = [&](double z) { return m_panel.M(z); };
    m_panel.markBottomCovered();
    m_panel.markTopCovered();
    // The openings are at B below the band and at A above it, and the midpoints again come last.
    emitCall(call(19, {A(a.b - w), B(b.b - w), B(b.b), B(b.l), B(b.t + w), A(a.t + w), A(a.t), A(a.u),
                       M((a.u + b.u) / 2), M((a.l + b.l) / 2)},
                  true, true),
             objectNotch());
}

void WallBandPanel::emitBandObject3D()
{
    const ColumnHeights &a = m_panel.atA, &b = m_panel.atB;
    const double w = m_lattice.beamWidth;
    const auto A = [&](double z) { return m_panel.A(z); };
    const auto B = [&](double z) { return m_panel.B(z); };
    const auto M = [&](double z) { return m_panel.M(z); };
    const Marks before = marks();
    m_panel.markBottomCovered();
    m_panel.markTopCovered();
    // Keeps the opening's upper lip at B from rising above the top beam's bottom.
    const double lowB = std::min(b.l, b.t);
    if (a.b - w < a.t + w) {
        // The opening needs the top beam's bottom above the surface at B. Without that the shape
        // is a plain quad, or a triangle when the beams at B miss each other, and only A may be
        // notched.
        if (b.t > b.b)
            emitCall(call(4, {M((a.l + b.l) / 2), B(lowB), B(b.t + w), A(a.t + w), A(a.b - w), B(b.b - w), B(b.b)},
                          true, true),
                     objectNotch());
        else if (b.b - w < b.t + w)
            emitCall(call(25, {A(a.b - w), B(b.b - w), B(b.t + w), A(a.t + w)}, true, false), objectNotch());
        else
            emitCall(call(28, {A(a.b - w), B((b.b + b.t) / 2), A(a.t + w)}, true, false), objectNotch());
    } else if (b.t > b.b) {
        // A is a single point here. With b.b = 2, b.l = 5, b.t = 4 the lip is 4 and the apex 3.
        emitCall(call(2, {M((b.b + lowB) / 2), B(lowB), B(b.t + w), A((a.b + a.t) / 2), B(b.b - w), B(b.b)}));
    } else if (b.b - w < b.t + w) {
        emitCall(call(29, {A((a.b + a.t) / 2), B(b.b - w), B(b.t + w)}));
    } else {
        restore(before);
    }
}

} // namespace SupportGen
