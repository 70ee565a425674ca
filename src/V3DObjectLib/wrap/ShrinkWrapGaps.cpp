/*
 * Merges neighbouring intervals of each ray when no grid line of the ray's axis lies between them,
 * and adds up the merges.
 */
#include "ShrinkWrapGaps.h"

#include "OffsetGrid.h"
#include "OffsetRay.h"

#include <cmath>

namespace {

// Whether a grid line of the axis lies in [from, to].
bool holdsGridLine(const OffsetGrid &grid, int axis, double from, double to)
{
    const double first = std::ceil((from - grid.line(axis, 0)) / grid.cellSize());
    return grid.line(axis, std::int64_t(first)) <= to;
}

std::uint64_t closeGapsOf(const OffsetGrid &grid, OffsetRay &ray)
{
    std::uint64_t closed = 0;
    // Going down from the last pair, a removal shifts no interval still to be compared.
    for (std::uint32_t i = ray.count(); i-- > 1;) {
        RayInterval *before = ray.interval(i - 1);
        const RayInterval *after = ray.interval(i);
        if (holdsGridLine(grid, ray.axis(), before->to(), after->from()))
            continue;
        before->setEnd(after->to());
        ray.removeInterval(i);
        ++closed;
    }
    return closed;
}

} // namespace

std::uint64_t closeGapsBetweenNodes(OffsetGrid &grid)
{
    std::uint64_t closed = 0;
    for (std::uint64_t n = 0; n < grid.totalRayCount(); ++n)
        closed += closeGapsOf(grid, grid.rayByNumber(std::uint32_t(n)));
    return closed;
}
