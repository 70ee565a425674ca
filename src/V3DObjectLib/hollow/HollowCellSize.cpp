/*
 * Derives a cell size for hollowing from the mesh's triangle count, mean edge length, bounding box
 * and the thickness. The count picks a band of mean-edge multiples and quality a point within it;
 * the result is then corrected against the box's shortest and longest sides and moved off whole
 * fractions of the thickness.
 */
#include "HollowCellSize.h"

#include "StlObject.h"

#include <algorithm>
#include <cmath>

namespace {

// Fewer cells than this across the shortest side make the cell follow that side.
constexpr double FewestShortCells = 20;
// More cells than this along the longest side make the cell follow that side.
constexpr double MostLongCells = 500;
constexpr double WholeCellTolerance = 0.00001;
constexpr double WholeCellShift = 0.0001;
double hollowCellScale = 1;

double qualityShare(int quality)
{
    return std::clamp(quality, 0, 100) / 100.0;
}

// From `coarse` at quality 0 to `fine` at 100.
double byQuality(double coarse, double fine, int quality)
{
    return coarse - (coarse - fine) * qualityShare(quality);
}

} // namespace

HollowCellBand hollowCellBand(std::uint32_t liveTriangles)
{
    if (liveTriangles <= 999)
        return {0.05, 0.3};
    if (liveTriangles <= 9999)
        return {0.1, 0.5};
    if (liveTriangles <= 99999)
        return {0.5, 1.0};
    if (liveTriangles <= 499999)
        return {1.0, 2.0};
    if (liveTriangles <= 999999)
        return {2.0, 2.5};
    return {2.5, 3.5};
}

double hollowBaseCell(std::uint32_t liveTriangles, double meanEdge, int quality)
{
    const HollowCellBand band = hollowCellBand(liveTriangles);
    // With 50,000 triangles, a mean edge of 2 and quality 50, the band 0.5 to 1.0 gives 1.5.
    return byQuality(band.coarse * meanEdge, band.fine * meanEdge, quality);
}

double refineHollowCell(double cell, double longest, double shortest, double thickness, int quality)
{
    double u = cell;
    double longCells = std::trunc(longest / cell);
    if (std::trunc(shortest / cell) < FewestShortCells) {
        u = byQuality(shortest / 10, shortest / 50, quality);
        longCells = std::max(longCells, std::trunc(longest / u));
    }
    // Tested last, so it overrides the short-side cell: sides 10 and 1000 with cell 1 at quality
    // 50 give 0.6, hence 1666 cells, and end at about 2.08.
    if (longCells > MostLongCells)
        u = byQuality(longest / 400, longest / 600, quality);
    u *= hollowCellScale;
    // A cell that divides the thickness evenly is enlarged slightly, after scaling: thickness 2
    // with cell 0.5 gives 0.5001.
    if (std::fabs(u * std::round(thickness / u) - thickness) < WholeCellTolerance)
        u += WholeCellShift;
    return u;
}

double hollowCellSize(const StlObject &object, double thickness, int quality)
{
    Point3d min, max;
    object.getBoundingBox(min, max);
    const Point3d extent = max - min;
    const double longest = std::max({extent.x, extent.y, extent.z});
    const double shortest = std::min({extent.x, extent.y, extent.z});
    const double base = hollowBaseCell(object.liveTriangleCount(), object.averageEdgeLength(), quality);
    return refineHollowCell(base, longest, shortest, thickness, quality);
}

void setHollowCellScaleForTests(double factor)
{
    hollowCellScale = factor;
}
