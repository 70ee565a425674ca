#pragma once

#include "OffsetGrid.h"
#include "OffsetRay.h"

#include <utility>
#include <vector>

// Helpers of the offset-grid tests.
namespace OffsetTestSupport {

using Spans = std::vector<std::pair<double, double>>;

inline Spans spansOf(const OffsetRay &ray)
{
    Spans spans;
    for (const RayInterval *interval : ray)
        spans.emplace_back(interval->from(), interval->to());
    return spans;
}

inline void setSpans(OffsetRay &ray, const Spans &spans)
{
    ray.release();
    for (const auto &span : spans)
        ray.addInterval(span.first, span.second);
}

// A grid of unit cells whose lines lie at the integers 0 to 6 on every axis (the box
// [1, 5]^3 grows by the margin of 2.5 × 0.4 = 1 and is rounded up to whole cells).
inline void prepareUnitGrid(OffsetGrid &grid)
{
    grid.setCellSize(1);
    grid.setOffset(0.4);
    grid.setMin({1, 1, 1});
    grid.setMax({5, 5, 5});
    grid.prepare();
}

} // namespace OffsetTestSupport
