#include "ShrinkWrapCellSize.h"

#include "Point3d.h"

#include <algorithm>
#include <cmath>

namespace {

// h² is the box's surface area shared among this many cells (2 (xy + yz + zx) / 1.5 million).
constexpr double CellsOverTheBox = 1500000;
double shrinkWrapCellScale = 1;

} // namespace

double shrinkWrapCellSize(const Point3d &extent, int speed)
{
    for (double e : {extent.x, extent.y, extent.z})
        if (!std::isfinite(e) || e < 0)
            return 0;
    speed = std::clamp(speed, 1, 100);
    const double halfSurface = extent.z * extent.y + extent.y * extent.x + extent.z * extent.x;
    const double h = std::sqrt(halfSurface * 2 / CellsOverTheBox);
    return (4 * h - 3 * h * speed / 100) * shrinkWrapCellScale;
}

void setShrinkWrapCellScaleForTests(double factor)
{
    shrinkWrapCellScale = factor;
}
