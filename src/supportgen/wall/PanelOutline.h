#pragma once

#include "Point3d.h"
#include "WallPanel.h"

#include <cstddef>

namespace SupportGen {

// Panel polygons that are not star-shaped from one corner: a band panel with openings at
// both columns and a pass-end notch, or a face template whose far side gets the notch's
// two points. They are cut into triangles by ear clipping in the panel's plane (position
// along A-B, height), so any simple boundary works, collinear corners on a column side
// included. Boundary edges are flagged as WallPanel::emitPolygon flags them (column sides
// under the run bytes unless the corner says AlwaysOutline); diagonals never are.
class PanelOutline
{
public:
    // Emits the polygon, counter-clockwise seen with A on the left and z up, as welded
    // triangles wound alike. Coincident neighbours are merged first (the later corner's
    // edge rule stays); a boundary that leaves no ear (it crosses itself) is left out with a
    // log line.
    static void fill(WallPanel &panel, const PanelPolygon &polygon);

    // The boundary of face template `row` over `points` (its slots in order), walked the
    // way its triangles turn: its once-used edges chained into one loop. Empty when the
    // edges do not close into one loop.
    static PanelPolygon ofTemplate(const FaceTemplate &row, const Point3d *points, std::size_t count);

    // The polygon with the two points (side, lower) and (side, upper) inserted into its
    // boundary edge along the column `side` that spans both heights, in the edge's
    // direction; the edge between them is always an outline edge. False, and the polygon
    // unchanged, when no such edge exists.
    static bool insertNotch(const WallPanel &panel, PanelPolygon &polygon, PanelColumn side, double lower,
                            double upper);
};

} // namespace SupportGen
