#pragma once

#include "Point3d.h"
#include "WallColumnRules.h"
#include "WallFaceTable.h"
#include "WallLattice.h"
#include "WallPanel.h"

#include <cstdint>
#include <initializer_list>

namespace SupportGen {

// Which panel of a node band pass this is: an inner one, or the last one of a backward
// pass (its far side is A) or of a forward pass (its far side is B).
enum class PanelEnd : std::uint8_t { Inner = 0, FarA = 1, FarB = 2 };

// One panel of a node band: the solid region around a crossing of two links, between the
// columns A and B of `panel`, whose heights hold the band's lower (l) and upper (u) edges,
// the top beam's bottom (t) and the object surface (b, negative on the platform). The
// emitters merge the band with the beams it reaches, keep the openings it leaves (their
// apexes at the segment's midpoint), notch the far side of a pass's last panel, and emit
// through the wall's face templates, or as polygons where no template is named.
//
// Member functions by file: WallBandPanel.cpp the panels under the top beam and the shared
// steps; WallBandPanelTop.cpp the panels reaching the top beam at one column;
// WallBandPanelObject.cpp the twelve panels standing on the object at both columns;
// WallBandPanelStep.cpp the four panels of a step between platform and object.
class WallBandPanel
{
public:
    WallBandPanel(WallPanel &panel, const WallLattice &lattice, double baseHeight, PanelEnd end);

    // --- under the top beam (WallBandPanel.cpp) ----------------------------------------

    // The band wholly below the top beam: from its lower to its upper edges, down to the
    // platform where the lower edge is at or below the beam width.
    void emitBandPiece();
    // The band reaching the top beam at both columns: up to the top beam's top.
    void emitBandPieceUnderTop();

    // --- reaching the top beam at one column (WallBandPanelTop.cpp) --------------------

    // Reached at A (TA < UA, TB > UB) / at B (TA > UA, TB < UB): by the panel end.
    void emitBandTopLeft();
    void emitBandTopRight();
    void emitBandTopLeftInner();
    void emitBandTopLeftNotchA();
    void emitBandTopLeftNotchB();
    void emitBandTopRightInner();
    void emitBandTopRightNotchA();
    void emitBandTopRightNotchB();

    // --- on the object at both columns (WallBandPanelObject.cpp) -----------------------

    // The digit is the bottom relation (1 object at or above the lower edge at both
    // columns, 2 below it at A only, 3 below it at B only), the letter the top relation
    // (a beam above the band at both columns, b reached at A, c reached at B, d the top
    // beam at or below the upper edge at both).
    void emitBandObject1A();
    void emitBandObject1B();
    void emitBandObject1C();
    void emitBandObject1D();
    void emitBandObject2A();
    void emitBandObject2B();
    void emitBandObject2C();
    void emitBandObject2D();
    void emitBandObject3A();
    void emitBandObject3B();
    void emitBandObject3C();
    void emitBandObject3D();
    // The group and top relation of a panel standing on the object at both columns.
    void emitBandObject();

    // --- a step between platform and object (WallBandPanelStep.cpp) --------------------

    // B on the object with LB < BB < UB, A on the platform, in a forward / backward pass;
    // the last panel of the pass is told by B's bit 2 / A's bit 1.
    void emitBandOntoObjectForward();
    void emitBandOntoObjectBackward();
    // A on the object with LA < BA < UA, B on the platform.
    void emitBandOffObjectForward();
    void emitBandOffObjectBackward();

private:
    // A face template's points, and on which sides its pass-end notch may go.
    struct FaceCall
    {
        int number = 0;
        Point3d points[MostFaceSlots];
        std::size_t count = 0;
        bool notchA = false, notchB = false;
    };
    // The four beam marks of the two columns, to put back when a panel emits nothing.
    struct Marks
    {
        bool a5, a7, b4, b6;
    };

    // Relations of the top beam with the band: a, b, c or d.
    char topRelation() const;
    FaceCall call(int number, std::initializer_list<Point3d> points, bool notchA = false, bool notchB = false) const;
    // The call's template; on the pass's far side with the notch split into it where the
    // call allows one there and `notch` is made.
    void emitCall(const FaceCall &call, const WallColumnRules::Notch &notch);
    void emitCall(const FaceCall &call) { emitCall(call, NoNotch); }
    // The call's template with `notch` split into its side along `side` when made.
    void emitCallNotchedAt(const FaceCall &call, const WallColumnRules::Notch &notch, PanelColumn side);
    void emitOnto(bool forward);
    void emitOff(bool forward);
    // The far side's notch as the object panels make it: below min(U - 2hv, T), above
    // max(L + 2hv, the object).
    WallColumnRules::Notch objectNotch() const;
    // The heights of the far column; null for an inner panel.
    const ColumnHeights *farSide() const;
    PanelColumn farColumn() const;

    // The band from its lower edges up to (A, upperA)-(B, upperB), merged with the bottom
    // beam and with its openings there, notched on the far side when `notch` is made.
    void emitBody(double upperA, double upperB, WallColumnRules::Notch notch);
    // Two triangles from the platform to the top beam's top at both columns.
    void emitSolidQuad(bool drawBottom, const WallColumnRules::Notch &notch);
    void emitTopReaching(bool reachedAtA, const WallColumnRules::Notch &notch);

    Marks marks() const;
    void restore(const Marks &before);

    static constexpr WallColumnRules::Notch NoNotch{false, 0, 0};

    WallPanel &m_panel;
    const WallLattice &m_lattice;
    double m_baseHeight;
    PanelEnd m_end;
};

} // namespace SupportGen
