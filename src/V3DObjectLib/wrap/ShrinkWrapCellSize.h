#pragma once

struct Point3d;

// The cell of the shrink-wrap grid. It follows the square root of the box's surface area,
// so that the grid holds about the same number of cells over any object: with
// h = sqrt(4 (xy + yz + zx) / 3,000,000) for the box's extents, speed 100 gives h and
// speed 1 gives 3.97 h (cell = 4h - 3h · speed / 100, speed clamped to 1..100; above
// 133 the cell would turn negative).
//
// 0 for extents that make no box: a negative or non-finite one (an empty object keeps
// an inverted box), or two of them 0 (a box flat in two axes has no area).
double shrinkWrapCellSize(const Point3d &extent, int speed);

// Tests coarsen every cell by this factor, so that a grid of a few dozen cells a side shows
// what the program's grids do; 1 restores the cells above. Applies to the whole program.
void setShrinkWrapCellScaleForTests(double factor);
