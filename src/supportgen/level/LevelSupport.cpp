#include "LevelSupport.h"

#include "LevelSolids.h"
#include "MemoryCheckHook.h"
#include "OwnedRecords.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>

// The flat table's grid: along each axis the beams sit on the lines 0 … n, the last one
// flush with the table's edge, and n is a multiple of three so that the cells, on every
// third line, reach both ends; the spacing stretches or shrinks to make it so.

namespace SupportGen {

namespace {

// Braces rising less than this to the beams would be flat or turned inside out.
constexpr double LeastBraceRise = 0.01;
// The column's head is never lower than this.
constexpr double LowestColumnTop = 1.0;
// The braces end this far inside the beams.
constexpr double BraceTopOverlap = 0.001;
// A plate rim narrower than this is refused.
constexpr double LeastRimWidth = 0.01;
// The mesh numbers its triangles with 32-bit signed integers.
constexpr double MostTableTriangles = double(std::numeric_limits<std::int32_t>::max());
// Column 80, and 12 for the post and each brace.
constexpr double ColumnTriangles = 80;
constexpr double PrismTriangles = 12;

LevelGridAxis flatGridAxis(double size, double beamWidth, double space)
{
    const double length = size - beamWidth;
    double n = std::trunc(length / space);
    const double remainder = std::fmod(n, 3.0);
    if (remainder == 1)
        n -= 1;
    else if (remainder == 2)
        n += 1;
    if (n == 0)
        n = 3;
    return {n, length / n};
}

// A count of the plan as the grid's integer; a count that does not fit is refused.
int gridCount(double count)
{
    if (!(count >= 0 && count <= std::numeric_limits<int>::max()))
        throw std::domain_error("a level-support grid count out of range");
    return static_cast<int>(count);
}

bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool allPositive(std::initializer_list<double> values)
{
    for (double v : values)
        if (!(v > 0))
            return false;
    return true;
}

// Bytes of a mesh of that many triangles, saturated.
std::uint64_t meshBytesFor(double triangles)
{
    const double bytes = triangles * double(MeshBytesPerTriangle);
    return bytes < 1.8e19 ? static_cast<std::uint64_t>(bytes) : std::numeric_limits<std::uint64_t>::max();
}

// Braces a cell gets along one axis at the two end cells: the crossings one spacing
// beyond the first and the last cell that still lie within the table grown by 0.001.
double endCellReaches(double first, double last, double space, double origin, double size)
{
    double reaches = 0;
    if (first - space >= origin - 0.001)
        reaches += 1;
    if (last + space <= origin + size + 0.001)
        reaches += 1;
    return reaches;
}

} // namespace

LevelSupport::~LevelSupport()
{
    clear();
}

bool LevelSupport::generate(bool withTop, bool preview)
{
    return generateTable(withTop, preview, [this] {
        layoutGrid();
        buildCells();
    });
}

bool LevelSupport::generateTable(bool withTop, bool preview, const std::function<void()> &buildUnderBeams)
{
    clear();
    if (!validate().empty())
        return false;
    try {
        buildUnderBeams();
        buildBeams();
        if (withTop) {
            if (hasPerforatedTop())
                buildPerforatedTop(preview);
            else
                buildSolidTop();
        }
    } catch (...) {
        clear();
        throw;
    }
    return true;
}

LevelGridPlan LevelSupport::planGrid() const
{
    return {flatGridAxis(sizeX, beamWidth, spaceX), flatGridAxis(sizeY, beamWidth, spaceY), beamWidth};
}

void LevelSupport::layoutGrid()
{
    applyGridPlan(planGrid(), 3);
    cells.resize(static_cast<std::size_t>(cellCountY));
    for (std::vector<LevelSupportCell> &row : cells)
        row = std::vector<LevelSupportCell>(static_cast<std::size_t>(cellCountX));
}

void LevelSupport::applyGridPlan(const LevelGridPlan &plan, int cellEvery)
{
    const int n = gridCount(plan.x.intervals);
    const int m = gridCount(plan.y.intervals);
    // One more line than intervals.
    const int linesX = gridCount(plan.x.intervals + 1), linesY = gridCount(plan.y.intervals + 1);
    beamWidth = plan.beamWidth;
    spaceX = plan.x.spacing;
    spaceY = plan.y.spacing;
    lineCountX = linesX;
    lineCountY = linesY;
    cellCountX = n / cellEvery + 1;
    cellCountY = m / cellEvery + 1;
    cells.clear();
}

LevelSupportCellParams LevelSupport::cellParams() const
{
    LevelSupportCellParams p;
    p.bottomRadius = bottomRadius;
    p.topRadius = topRadius;
    p.spaceX = spaceX;
    p.spaceY = spaceY;
    p.beamWidth = beamWidth;
    p.beamHeight = beamHeight;
    p.braceTopZ = tableHeight - thickness - beamHeight + BraceTopOverlap;
    p.originX = originX;
    p.originY = originY;
    p.sizeX = sizeX;
    p.sizeY = sizeY;
    return p;
}

double LevelSupport::columnTopZ(double braceTopZ, const LevelGridPlan &plan) const
{
    const double z = braceTopZ - 1.2 * std::max(plan.x.spacing, plan.y.spacing);
    return z > LowestColumnTop ? z : LowestColumnTop;
}

void LevelSupport::buildCells()
{
    const LevelSupportCellParams p = cellParams();
    LevelGridPlan adjusted;
    adjusted.x.spacing = spaceX;
    adjusted.y.spacing = spaceY;
    const double topZ = columnTopZ(p.braceTopZ, adjusted);
    double y = originY + beamWidth / 2;
    for (std::vector<LevelSupportCell> &row : cells) {
        double x = originX + beamWidth / 2;
        for (LevelSupportCell &cell : row) {
            cell.x = x;
            cell.y = y;
            cell.bottom = Point3d(x, y, 0);
            cell.top = Point3d(x, y, topZ);
            cell.build(p);
            x += 3 * spaceX;
        }
        y += 3 * spaceY;
    }
}

void LevelSupport::clear()
{
    cells.clear();
    deleteRecords(triangles);
    deleteRecords(vertices);
}

void LevelSupport::collectTriangles(std::vector<StlTriangle *> &out, bool take)
{
    for (std::vector<LevelSupportCell> &row : cells)
        for (LevelSupportCell &cell : row)
            cell.collectTriangles(out, take);
    handRecords(triangles, out, take);
}

void LevelSupport::collectVertices(std::vector<StlVertex *> &out, bool take)
{
    for (std::vector<LevelSupportCell> &row : cells)
        for (LevelSupportCell &cell : row)
            cell.collectVertices(out, take);
    handRecords(vertices, out, take);
}

bool LevelSupport::hasPerforatedTop() const
{
    return !(holeSize < 1e-6);
}

std::string LevelSupport::validateValuesAndSizes() const
{
    if (!allFinite({spaceX, spaceY, beamWidth, beamHeight, topRadius, bottomRadius, tableHeight, thickness, rimWidth,
                    holeSize, originX, originY, sizeX, sizeY}) ||
        !allPositive({spaceX, spaceY, beamWidth, beamHeight, topRadius, bottomRadius, thickness}))
        return "value";
    const LevelGridPlan plan = planGrid();
    if (!(sizeX > plan.beamWidth && sizeY > plan.beamWidth))
        return "size";
    // The plate's frame runs along both edges.
    const double frames = 2 * 1.2 * rimWidth;
    if (hasPerforatedTop() && !(sizeX > frames && sizeY > frames))
        return "size";
    if (!allPositive({plan.beamWidth, plan.x.spacing, plan.y.spacing}))
        return "value";
    return {};
}

std::string LevelSupport::validatePlateAndMemory() const
{
    if (hasPerforatedTop() && !(rimWidth >= LeastRimWidth))
        return "plate";
    const double estimate = estimateTriangles();
    if (!(estimate <= MostTableTriangles) || memoryCheckRefuses(meshBytesFor(estimate)))
        return "plate";
    return {};
}

std::string LevelSupport::validate() const
{
    std::string refusal = validateValuesAndSizes();
    if (!refusal.empty())
        return refusal;
    const LevelGridPlan plan = planGrid();
    const double braceTopZ = tableHeight - thickness - beamHeight + BraceTopOverlap;
    if (!(braceTopZ - columnTopZ(braceTopZ, plan) >= LeastBraceRise))
        return "height";
    return validatePlateAndMemory();
}

double LevelSupport::estimateTriangles() const
{
    const LevelGridPlan plan = planGrid();
    const double n = plan.x.intervals, m = plan.y.intervals;
    const double cellsX = std::floor(n / 3) + 1, cellsY = std::floor(m / 3) + 1;
    const double firstX = originX + plan.beamWidth / 2, firstY = originY + plan.beamWidth / 2;
    // A cell has a prism towards every pair of in-range steps along X and Y, its post being
    // the pair (0, 0): three steps along an axis inside the grid, two at either end and
    // one more where the crossing beyond the end cell is within reach.
    const double stepsX =
        3 * cellsX - 2 + endCellReaches(firstX, firstX + n * plan.x.spacing, plan.x.spacing, originX, sizeX);
    const double stepsY =
        3 * cellsY - 2 + endCellReaches(firstY, firstY + m * plan.y.spacing, plan.y.spacing, originY, sizeY);
    return cellsX * cellsY * ColumnTriangles + stepsX * stepsY * PrismTriangles + estimateBeamsAndTop(plan);
}

} // namespace SupportGen
