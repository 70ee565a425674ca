#pragma once

#include "HollowCellSize.h"

// While the guard lives the hollowing grid's cells are five thirds of the program's: a 20 mm
// cube at quality 100 gets a cell of 0.67 mm, 30 cells a side, its 2 mm wall just under three
// cells as the program's is just under five, which shows what the finer grids do.
struct CoarseHollowCells
{
    static constexpr double Scale = 5.0 / 3;

    CoarseHollowCells() { setHollowCellScaleForTests(Scale); }
    ~CoarseHollowCells() { setHollowCellScaleForTests(1); }
    CoarseHollowCells(const CoarseHollowCells &) = delete;
    CoarseHollowCells &operator=(const CoarseHollowCells &) = delete;
};
