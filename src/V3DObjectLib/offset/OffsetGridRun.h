#pragma once

#include <memory>
#include <mutex>

class OffsetGrid;

// The process-wide slot that holds the one live offset grid, or null. Hollowing and
// shrink wrap each own it for a whole run through an OffsetGridRun.
OffsetGrid *activeOffsetGrid();

// One hollow or shrink-wrap run: it waits until no other run holds the slot, puts a fresh
// grid there, and frees the grid and empties the slot
// when it ends, on every path (an exception included). Two runs therefore never share a
// grid, and a run never destroys another run's live grid.
class OffsetGridRun
{
public:
    OffsetGridRun();
    ~OffsetGridRun();
    OffsetGridRun(const OffsetGridRun &) = delete;
    OffsetGridRun &operator=(const OffsetGridRun &) = delete;

    OffsetGrid &grid() { return *m_grid; }

private:
    std::unique_lock<std::mutex> m_lock;
    std::unique_ptr<OffsetGrid> m_grid;
};
