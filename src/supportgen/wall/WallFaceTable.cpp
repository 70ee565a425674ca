#include "WallFaceTable.h"

namespace SupportGen {

namespace {

using namespace FaceFlag;
using namespace FaceRows;

// Most rows are one or two fans. In the single fans (1 to 6) P0 is the apex: the first
// triangle marks its leading edge, the middle ones their outer edge, the last its trailing
// edge, so the polygon's outline is marked except where it goes on into the next panel.
// The larger rows (11 to 24) fan around inner points that keep the diamond openings free.
// Column edges (both ends on one column's vertical) are outline edges only at the end of
// a run of platform panels, hence their O and C flags.
constexpr FaceTemplate Table[FaceTemplateCount] = {
    row("AAABAA", {face(0, 1, 2, E0), face(0, 2, 3, E1), face(0, 3, 4, E1), face(0, 4, 5, E2)}),
    row("ABBABB", {face(0, 1, 2, E0), face(0, 2, 3, E1), face(0, 3, 4, E1), face(0, 4, 5, E2)}),
    row("AAABBAA", {face(0, 1, 2, E0 | O1), face(0, 2, 3, E1), face(0, 3, 4, C1), face(0, 4, 5, E1),
                    face(0, 5, 6, E2 | O1)}),
    row("ABBAABB", {face(0, 1, 2, E0 | C1), face(0, 2, 3, E1), face(0, 3, 4, O1), face(0, 4, 5, E1),
                    face(0, 5, 6, E2 | C1)}),
    row("ABBBBAABB", {face(0, 1, 2, E0 | C1), face(0, 2, 3, E1), face(0, 3, 4, C1), face(0, 4, 5, E1),
                      face(0, 5, 6, O1), face(0, 6, 7, E1), face(0, 7, 8, E2 | C1)}),
    row("ABBAAAABB", {face(0, 1, 2, E0 | C1), face(0, 2, 3, E1), face(0, 3, 4, O1), face(0, 4, 5, E1),
                      face(0, 5, 6, O1), face(0, 6, 7, E1), face(0, 7, 8, E2 | C1)}),
    row("ABBAAAAAA", {face(7, 8, 0, E0 | O1), face(7, 0, 1, E1), face(7, 1, 2, C1), face(7, 2, 4),
                      face(7, 4, 5, E1), face(7, 5, 6, E2 | O1), face(2, 3, 4, E0 | O1)}),
    row("ABBBBAAAA", {face(7, 8, 0, E0 | O1), face(7, 0, 1, E1), face(7, 1, 2, C1), face(7, 2, 3, E1),
                      face(7, 3, 4), face(7, 4, 5, E1), face(7, 5, 6, E2)}),
    row("ABBBBABBA", {face(5, 1, 2, C1), face(5, 2, 3, E1), face(5, 3, 4, E2 | C1), face(5, 6, 7, E0 | C1),
                      face(5, 7, 8, E1), face(5, 8, 0, O1), face(5, 0, 1, E1)}),
    row("ABBAAAAAA", {face(5, 1, 2, C1), face(5, 2, 3, E1), face(5, 3, 4, E2 | O1), face(5, 6, 7, E0 | O1),
                      face(5, 7, 8, E1), face(5, 8, 0, O1), face(5, 0, 1, E1)}),
    row("ABBABBABBA", {face(0, 1, 3, E0), face(3, 1, 2, E2 | C1), face(0, 3, 6), face(0, 6, 9, O2),
                       face(3, 4, 6, E0), face(6, 4, 5, E2 | C1), face(6, 7, 8, E0 | C1), face(6, 8, 9, E1)}),
    row("BAAAAAAAAB", {face(0, 3, 1, E2), face(1, 3, 2, E1 | O2), face(0, 6, 3), face(0, 9, 6, C0),
                       face(3, 6, 4, E2), face(4, 6, 5, E1), face(6, 8, 7, E2 | O1), face(6, 9, 8, E1)}),
    row("ABBABBBBABBA", {face(0, 1, 3, E0), face(3, 1, 2, E2), face(3, 4, 5, E0), face(3, 5, 6, E1),
                         face(3, 6, 8), face(8, 6, 7, E2), face(8, 9, 10, E0), face(8, 10, 11, E1),
                         face(3, 8, 11), face(3, 11, 0)}),
    row("ABBABBABBAAA", {face(0, 1, 3, E0), face(3, 1, 2, E2), face(3, 4, 5, E0), face(3, 5, 6, E1),
                         face(3, 6, 10), face(6, 7, 8, E0), face(6, 8, 9, E1), face(6, 9, 10),
                         face(3, 10, 11, E1), face(3, 11, 0)}),
    row("ABBAAAAAAAAA", {face(10, 11, 0, E0), face(10, 0, 1, E1), face(10, 1, 5), face(10, 5, 8),
                         face(10, 8, 9, E2), face(5, 1, 2), face(5, 2, 3, E1), face(5, 3, 4, E2),
                         face(5, 6, 7, E0), face(5, 7, 8, E1)}),
    row("ABBBBAAAAAAA", {face(10, 11, 0, E0), face(10, 0, 1, E1), face(10, 1, 2), face(10, 2, 3, E1),
                         face(10, 3, 7), face(10, 7, 9, E2), face(7, 3, 4), face(7, 4, 5, E1),
                         face(7, 5, 6, E2), face(7, 8, 9, E0)}),
    row("ABBABBABB", {face(0, 1, 3, E0), face(1, 2, 3, E1), face(0, 3, 6), face(3, 4, 5, E0),
                      face(3, 5, 6, E1), face(6, 7, 8, E0), face(0, 6, 8, E2)}),
    row("BAAAAAAAA", {face(0, 3, 1, E2), face(1, 3, 2, E1), face(0, 6, 3), face(3, 5, 4, E2),
                      face(3, 6, 5, E1), face(6, 8, 7, E2), face(0, 8, 6, E0)}),
    row("ABBBBAAAAA", {face(0, 1, 9, E0), face(1, 2, 9, E1), face(0, 9, 7), face(7, 9, 8, E2),
                       face(8, 9, 3, E1), face(8, 3, 4), face(8, 4, 5, E1), face(8, 5, 6, E2)}),
    row("BAAAABBBAA", {face(1, 0, 9, E0), face(1, 9, 2, E1), face(0, 7, 9), face(7, 8, 9, E0),
                       face(8, 3, 9, E1), face(8, 4, 3), face(8, 5, 4, E1), face(8, 6, 5, E0)}),
    row("ABBABBBBAAAA", {face(0, 1, 3, E0), face(3, 1, 2, E2), face(3, 4, 5, E0), face(3, 5, 10),
                         face(3, 10, 11, E1), face(3, 11, 0), face(10, 5, 6, E1), face(10, 6, 7),
                         face(10, 7, 8, E1), face(10, 8, 9, E2)}),
    row("ABBABBAAAAAA", {face(0, 1, 3, E0), face(3, 1, 2, E2), face(3, 4, 10, E0), face(3, 10, 11, E1),
                         face(3, 11, 0), face(8, 9, 10, E0), face(8, 10, 4), face(8, 4, 5),
                         face(8, 5, 7, E2), face(5, 6, 7, E0)}),
    row("ABBABBAAAAAA", {face(10, 11, 0, E0), face(10, 0, 1, E1), face(10, 1, 2), face(10, 2, 3, E1),
                         face(10, 3, 7), face(10, 7, 8, E1), face(10, 8, 9, E2), face(3, 4, 5, E0),
                         face(3, 5, 6, E1), face(3, 6, 7)}),
    row("ABBBBABBAAAA", {face(10, 11, 0, E0), face(10, 0, 1, E1), face(10, 1, 2), face(10, 2, 3, E1),
                         face(10, 3, 5), face(10, 5, 9, E2), face(5, 3, 4, E2), face(5, 6, 7, E0),
                         face(5, 7, 8, E1), face(5, 8, 9)}),
    // The plain quad A(0) B(1) B(2) A(3), split along 0-2.
    row("ABBA", {face(0, 2, 3, E1 | O2), face(0, 1, 2, E0 | C1)}),
    row("ABBAAA", {face(0, 1, 5, E0 | O2), face(1, 2, 5, C0), face(5, 2, 4, E2), face(4, 2, 3, E1 | O2)}),
    row("ABBBBA", {face(0, 1, 2, E0 | C1), face(0, 2, 5, O2), face(5, 2, 3, E1), face(5, 3, 4, E2 | C1)}),
    row("AAA", {face(0, 1, 2, E0 | E1)}),
    row("ABB", {face(0, 1, 2, E0 | E2)}),
    // A cap in one column, each triangle marking its first edge.
    row("AAAAA", {face(0, 1, 4, E0), face(3, 4, 1, E0), face(1, 2, 3, E0)}),
    row("ABBBB", {face(0, 1, 2, E0), face(0, 2, 3, E1), face(0, 3, 4, E2)}),
};

} // namespace

const FaceTemplate &faceTemplate(int number)
{
    return Table[number - 1];
}

} // namespace SupportGen
