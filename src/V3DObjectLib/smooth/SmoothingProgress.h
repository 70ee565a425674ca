#pragma once

#include "PercentProgress.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

// The pass counters of the smoothing runner, process-wide as the progress display is:
// the runner sets them, every table entry reads them to place its items in the whole run.
extern std::atomic<int> smoothingPassCount;
extern std::atomic<int> smoothingCurrentPass;

// The progress of one pass of a table entry over `itemsPerPass` items (vertices or
// triangles): after item i of pass p of n it reports max(items × p + i, 2 % of the run)
// of items × n, so that the display starts at 2 %. Only changed percentages reach the
// display, which costs a comparison per item.
class SmoothingProgress
{
public:
    explicit SmoothingProgress(std::uint32_t itemsPerPass)
        : SmoothingProgress(itemsPerPass, std::max(smoothingPassCount.load(), 1), smoothingCurrentPass.load())
    {
    }

    void itemDone(std::uint32_t index) { m_progress.report(std::max(m_passStart + index, m_floor)); }

private:
    SmoothingProgress(std::int64_t items, std::int64_t passes, std::int64_t pass)
        : m_progress(items * passes), m_passStart(items * pass), m_floor(static_cast<std::int64_t>(items * passes * 0.02))
    {
    }

    PercentProgress m_progress;
    std::int64_t m_passStart;
    std::int64_t m_floor;
};
