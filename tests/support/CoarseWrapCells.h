#pragma once

#include "ShrinkWrapCellSize.h"

// While the guard lives the wrap's cells are four times the program's: at speed 1 a grid
// of about 32 cells a side, at speed 100 about 125, which show what the finer grids do.
struct CoarseWrapCells
{
    static constexpr double Scale = 4;

    CoarseWrapCells() { setShrinkWrapCellScaleForTests(Scale); }
    ~CoarseWrapCells() { setShrinkWrapCellScaleForTests(1); }
    CoarseWrapCells(const CoarseWrapCells &) = delete;
    CoarseWrapCells &operator=(const CoarseWrapCells &) = delete;
};
