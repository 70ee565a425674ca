#pragma once

#include <cstdint>

class StlObject;

// The cell of the hollowing grid. It follows the mesh's own resolution, as a multiple of
// its mean edge length in a band chosen by the live triangle count, from the band's coarse
// end at quality 0 to its fine end at 100; then it is bounded so that at least about 10 to
// 50 cells span the shortest side of the box and at most about 400 to 600 the longest, and
// moved off a whole number of cells across the wall.

// The band's multiples of the mean edge length.
struct HollowCellBand
{
    double fine;
    double coarse;
};
HollowCellBand hollowCellBand(std::uint32_t liveTriangles);

// The band's cell for the mean edge length at quality 0 to 100 (clamped).
double hollowBaseCell(std::uint32_t liveTriangles, double meanEdge, int quality);

// The base cell bounded by the box's longest and shortest sides, times the tests' scale
// below, and moved by 0.0001 when the thickness is a whole number of cells (within 0.00001).
double refineHollowCell(double cell, double longest, double shortest, double thickness, int quality);

// The cell a hollow of the object at this thickness and quality uses: its mean edge length,
// live triangle count and box through the two steps above.
double hollowCellSize(const StlObject &object, double thickness, int quality);

// Tests coarsen every bounded cell by this factor, so that a grid of a few dozen cells a side
// shows what the program's grids do; 1 restores the cells above. Applies to the whole program.
void setHollowCellScaleForTests(double factor);
