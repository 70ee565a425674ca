#pragma once

#include "WallFaceTable.h"

// The literal triangle lists of the panel operations as face-table rows: each names the
// column of its point slots and lists its triangles over them, so that an operation's case
// is one row and a list of points (WallPanel::emitTemplate). Rows that several cases share
// are written once; the comment after each name gives its slots in order (A0 = A(0),
// Ae = A(e), e the beam width; X1, X2 the link's upper and lower edge crossing the top
// beam's bottom).
namespace SupportGen::PanelRows {

using namespace FaceFlag;
using namespace FaceRows;

// --- shared by several operations ---------------------------------------------------------

// A low quad standing on the platform: A0, B0, A(top), B(top); the bottom drawn.
inline constexpr FaceTemplate StandingQuad = row("ABAB", {face(0, 1, 2, E0 | DrawOutline), face(1, 3, 2, E1)});
// A quad between two lines: A(low), B(low), A(high), B(high); bottom and top marked.
inline constexpr FaceTemplate PlainQuad = row("ABAB", {face(0, 1, 2, E0), face(1, 3, 2, E1)});
// The same split the other way: A(low), B(low), A(high), B(high).
inline constexpr FaceTemplate RisingQuad = row("ABAB", {face(0, 1, 2, E0), face(2, 1, 3, E2)});
// A link quad whose column sides close a run: A(low), B(low), A(high), B(high).
inline constexpr FaceTemplate LinkQuad = row("ABAB", {face(0, 1, 2, E0 | O2), face(2, 1, 3, E2 | C1)});
// The bottom beam alone between two nodes: P0, Q0, P(e), Q(e); its ends close a run.
inline constexpr FaceTemplate BeamQuad =
    row("ABAB", {face(0, 1, 2, E0 | DrawOutline | O2), face(2, 1, 3, E2 | C1)});
// A low wall with an opening at B: I, Ae, A0, B0, B(top), A(tA + e), A(tA).
inline constexpr FaceTemplate OpeningAtA = row(
    "AAABBAA", {face(0, 1, 2, E0), face(0, 2, 3, E1 | DrawOutline), face(0, 3, 4), face(0, 4, 5, E1), face(0, 5, 6, E2)});
// A panel with the bottom at A and an opening under the top beam at B: A0, B0, M, A(top),
// B(low), B(tB), B(tB + e).
inline constexpr FaceTemplate OpeningUnderB = row("ABAABBB", {face(0, 1, 2, E0 | DrawOutline), face(0, 2, 3),
                                                              face(1, 4, 2, E1), face(3, 2, 5, E1), face(3, 5, 6, E2)});
// The foot rising through e towards the top beam at B: A0, I, A(top), B0, B(top), B(tB + e),
// B(low end).
inline constexpr FaceTemplate FootToTopB = row("AAABBBB", {face(0, 1, 2), face(0, 3, 1, E0 | DrawOutline),
                                                           face(1, 3, 4, E2), face(2, 1, 5, E2), face(1, 6, 5, E0)});
// The top beam's strip reached by a link at one end: A(low), X, A(tA + e), B(low), B(tB + e).
inline constexpr FaceTemplate TopStripFromA = row("AAABB", {face(0, 1, 2, E0), face(2, 1, 3, E1), face(2, 3, 4, E2)});

// --- meshFootPanel -------------------------------------------------------------------------

// The solid panel: A0, B0, A(zA), B(zB); A's side opens a run, B's closes one.
inline constexpr FaceTemplate FootSolid =
    row("ABAB", {face(0, 1, 2, E0 | DrawOutline | O2), face(1, 3, 2, E1 | C0)});
// The top beam low at A: I, B0, Be, A0, A(tA + e), B(tB), B(tB + e).
inline constexpr FaceTemplate FootOpeningAtB = row("ABBAABB", {face(0, 1, 2, E2), face(0, 3, 1, E1 | DrawOutline),
                                                               face(0, 4, 3), face(0, 5, 6, E0), face(0, 6, 4, E1)});

// --- meshFootPanelTopA ---------------------------------------------------------------------

// A(hA*), A0, I, J, B0, B(uB), B(tB), B(tB + e).
inline constexpr FaceTemplate FootTopAUnderE =
    row("AAAABBBB", {face(0, 1, 2), face(2, 1, 3, E2), face(1, 4, 3, E0 | DrawOutline), face(3, 4, 5, E2),
                     face(0, 2, 6, E1), face(0, 6, 7, E2)});

// --- meshFootPanelTopB ---------------------------------------------------------------------

// Ae, A0, I, B0, B(hB*), A(tA + e), A(tA).
inline constexpr FaceTemplate FootTopBLowCrossing = row(
    "AAABBAA", {face(0, 1, 2, E2), face(2, 1, 3, E1 | DrawOutline), face(2, 3, 4), face(5, 2, 4, E2), face(5, 6, 2, E1)});
// Ae, A0, J, B0, X, B(hB*), A(tA + e), A(tA).
inline constexpr FaceTemplate FootTopBLinkUnderE =
    row("AAABABAA", {face(0, 1, 2, E2), face(2, 1, 3, E1 | DrawOutline), face(2, 3, 4, E2), face(4, 3, 5),
                     face(6, 4, 5, E2), face(6, 7, 4, E1)});
// A0, B0, A(uA), X, B(hB*), A(tA + e), A(tA).
inline constexpr FaceTemplate FootTopBOverE = row("ABAABAA", {face(0, 1, 2, E0 | DrawOutline), face(2, 1, 3, E2),
                                                              face(3, 1, 4), face(3, 4, 5, E1), face(3, 5, 6, E2)});

// --- meshFootPanelRising, meshFootPanelFalling ---------------------------------------------

// A0, B0, M(e), A(zA), Be, B(lB), B(uB).
inline constexpr FaceTemplate FootRising =
    row("ABAABBB", {face(0, 1, 2, E0 | DrawOutline), face(0, 2, 3, O2), face(2, 1, 4, E2 | C1), face(3, 2, 5, E1),
                    face(3, 5, 6, E2 | C1)});
// A0, B0, I, Ae, B(zB), A(uA), A(lA).
inline constexpr FaceTemplate FootFalling =
    row("ABAABAA", {face(0, 1, 2, E0 | DrawOutline), face(0, 2, 3, E1 | O2), face(2, 1, 4, C1), face(2, 4, 5, E1),
                    face(2, 5, 6, E2 | O1)});

// --- meshFootPanelCrossTopA, meshFootPanelCrossTopB ----------------------------------------

// A0, B0, I, A(hA*), Be, X, B(lB), B(uB), B(tB), B(tB + e).
inline constexpr FaceTemplate CrossTopA =
    row("ABAABABBBB", {face(0, 1, 2, E0 | DrawOutline), face(0, 2, 3), face(2, 1, 4, E2), face(3, 2, 5),
                       face(5, 2, 6, E1), face(5, 6, 7, E2), face(3, 5, 8, E1), face(3, 8, 9, E2)});
// The crossing panel with the top beam under the link at B: A0, B0, I, A(uA), Be, X1, X2,
// A(tA), A(tA + e), B(tB + e), B(tB).
inline constexpr FaceTemplate CrossTopBUnderLink =
    row("ABAABAAAABB", {face(0, 1, 2, E0 | DrawOutline), face(0, 2, 3), face(2, 1, 4, E2), face(3, 2, 5, E2),
                        face(5, 2, 6, E1), face(7, 5, 8, E0), face(8, 5, 6), face(8, 6, 9, E2), face(9, 6, 10, E1)});
// The crossing panel otherwise: A0, B0, I, A(uA), Be, X1, A(tA), A(tA + e), B(lB + e), B(lB).
inline constexpr FaceTemplate CrossTopBOverLink =
    row("ABAABAAABB", {face(0, 1, 2, E0 | DrawOutline), face(0, 2, 3), face(2, 1, 4, E2), face(3, 2, 5, E2),
                       face(6, 5, 7, E0), face(7, 5, 8, E2), face(8, 5, 9), face(9, 5, 2, E2)});
// The low top at A: A(tA + e), A0, B0, B(hB*).
inline constexpr FaceTemplate CrossTopBLowAtA = row("AABB", {face(0, 1, 2, E1 | DrawOutline), face(2, 3, 0, E1)});
// J, Ae, A0, B0, X1, B(hB*), A(tA + e), A(tA).
inline constexpr FaceTemplate CrossTopBLinkUnderE =
    row("AAABABAA", {face(0, 1, 2, E0), face(0, 2, 3, E1 | DrawOutline), face(0, 3, 4, E2), face(4, 3, 5),
                     face(4, 5, 6, E1), face(0, 6, 7, E2)});
// A0, B0, B(hB*), A(uA), X1, A(tA), A(tA + e).
inline constexpr FaceTemplate CrossTopBOverE = row("ABBAAAA", {face(0, 1, 2, E0 | DrawOutline), face(0, 2, 3),
                                                               face(3, 2, 4, E2), face(5, 4, 6, E0), face(6, 4, 2, E2)});

// --- meshFootPanelCrossTopAB ---------------------------------------------------------------

// A0, I, A(hA'), B0, B(hB'), X, B(tB + e), B(tB).
inline constexpr FaceTemplate CrossTopABCrossing =
    row("AAABBABB", {face(0, 1, 2), face(0, 3, 1, E0 | DrawOutline), face(1, 3, 4, E2), face(2, 1, 5, E1),
                     face(2, 5, 6, E2), face(5, 7, 6, E0)});

// --- meshPlatformPanel and its top variants ------------------------------------------------

// The bottom beam and the link above it: A0, B0, Ae, Be, A(lA), B(lB), A(uA), B(uB).
inline constexpr FaceTemplate PlatformPanel = row("ABABABAB", {face(0, 1, 2, E0 | DrawOutline | O2),
                                                               face(1, 3, 2, E1 | C0), face(4, 5, 6, E0),
                                                               face(5, 7, 6, E1)});
// A(lA), X1, A(tA + e), B(lB), B(uB), B(tB), B(tB + e).
inline constexpr FaceTemplate PlatformTopA =
    row("AAABBBB", {face(0, 1, 2), face(0, 3, 1, E0), face(1, 3, 4, E2), face(2, 1, 5, E1), face(2, 5, 6, E2)});
// A(max(0, tA)), X2, A(hA*), B(tB + e), X1, B(tB), B(lB), B(uB).
inline constexpr FaceTemplate PlatformTopAOverLink =
    row("AAABABBB", {face(0, 1, 2, E0), face(2, 1, 3, E2), face(3, 1, 4), face(3, 4, 5, E1), face(4, 1, 6, E1),
                     face(4, 6, 7, E2)});
// A(lA), B(lB), A(uA), X1, B(tB + e), A(tA), A(tA + e).
inline constexpr FaceTemplate PlatformTopB =
    row("ABAABAA", {face(0, 1, 2, E0), face(2, 1, 3, E2), face(3, 1, 4), face(5, 3, 6, E0), face(6, 3, 4, E2)});
// A(lA), X2, A(uA), X1, A(tA + e), A(tA), B(tB + e), B(tB).
inline constexpr FaceTemplate PlatformTopBOverLink =
    row("AAAAAABB", {face(0, 1, 2, E0), face(2, 1, 3, E2), face(4, 5, 3, E1), face(4, 3, 1), face(4, 1, 6, E2),
                     face(6, 1, 7, E1)});
// The top low at A: A(tA + e), A0, I, B0, Be, B(tB + e), B(tB).
inline constexpr FaceTemplate PlatformTopABLowAtA = row("AAABBBB", {face(0, 1, 2), face(1, 3, 2, E0 | DrawOutline),
                                                                    face(2, 3, 4, E2), face(0, 2, 5, E2),
                                                                    face(2, 6, 5, E0)});
// The top low at B: A0, B0, Ae, I, B(tB + e), A(tA), A(tA + e). The edge I-B(tB + e) lies
// inside the panel (the next triangle shares it), so it carries no outline flag.
inline constexpr FaceTemplate PlatformTopABLowAtB =
    row("ABAABAA", {face(0, 1, 2, E0 | DrawOutline), face(2, 1, 3, E2), face(3, 1, 4), face(5, 3, 4, E0),
                    face(5, 4, 6, E1)});

// --- meshBeamPanel -------------------------------------------------------------------------

// The top beam low at P: Q0, Qe, I, P0, P(hP*), Q(tQ + e), Q(tQ).
inline constexpr FaceTemplate BeamOpeningAtQ = row(
    "BBAAABB", {face(0, 1, 2, E1), face(2, 3, 0, E1 | DrawOutline), face(2, 4, 3), face(2, 5, 4, E1), face(2, 6, 5, E0)});
// The top low at both: P0, Q0, P(hP*), Q(hQ*).
inline constexpr FaceTemplate BeamLowTop = row("ABAB", {face(0, 1, 2, E0 | DrawOutline), face(2, 1, 3, E2)});

// --- the link panels and block Q -----------------------------------------------------------

// The link meeting the top beam between the columns: X, A(tA + e), A(low), B(low), B(tB + e).
inline constexpr FaceTemplate LinkIntoTop = row("AAABB", {face(0, 1, 2, E2 | O1), face(0, 3, 4, E0 | C1), face(0, 4, 1, E1)});
// Block Q pinched at B: A(loA), B(cB), A(hiA); the two edges leaving the pinch point.
inline constexpr FaceTemplate PinchedAtB = row("ABA", {face(0, 1, 2, E0 | E1)});

} // namespace SupportGen::PanelRows
