#include "StlObject.h"

#include "Progress.h"

#include <cstdint>

namespace {

struct StageBand
{
    int base;
    int span;
};

// The share of the whole toothed cut that each of its eight stages owns.
StageBand cutStageBand(int stage)
{
    static constexpr StageBand bands[] = {{0, 2}, {2, 3}, {5, 3}, {8, 80}, {88, 2}, {90, 2}, {92, 4}, {96, 2}};
    if (stage < 1 || stage > 8)
        return {0, 0};
    return bands[stage - 1];
}

constexpr unsigned BasicCutTask = 49;

} // namespace

void StlObject::reportCutProgress(int current, int total, int stage) const
{
    if (!progressEnabled.load(std::memory_order_relaxed))
        return;
    const StageBand band = cutStageBand(stage);
    // Without steps to count, the stage is reported at its start.
    const std::int64_t within = total > 0 ? std::int64_t(current) * band.span / total : 0;
    callProgressSink(static_cast<int>(band.base + within), BasicCutTask, nameW(), blankProgressText);
}
