#include "ArchCylStructure.h"

#include "LevelPieceCopies.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>

// The arched table's grid, checks, estimate and perimeter. Its grid has even interval
// counts, so that the arches on the even lines reach both ends; the columns stand on every
// fourth line of the edges, each braced towards its neighbours along the edge.

namespace SupportGen {

namespace {

// cos 30 degrees as the arches are drawn with it: they span 120 degrees.
constexpr double ArchHalfSpanCosine = 0.8660254;
// A beam wider than half a spacing narrows to this part of it on a grid of at most
// ArchFitSpacings spacings; on a longer one the spacing widens to ArchFitBeams beams.
constexpr double ArchFitShare = 0.3;
constexpr double ArchFitSpacings = 35;
constexpr double ArchFitBeams = 3;
// The ring beam's underside below the spring height, in beam heights.
constexpr double RingUndersideBelowSpring = 1.01;
// The ring beam's underside and top below the plate's underside, in beam heights, less
// half the arch radius.
constexpr double RingUndersideBelowPlate = 1.51;
constexpr double RingTopBelowPlate = 0.51;
// Triangles of a column, of a prism (brace or post), of the ring beam and of an arch band.
constexpr double ArchColumnTriangles = 80;
constexpr double ArchPrismTriangles = 12;
constexpr double RingBeamTriangles = 32;
constexpr double ArchBandTriangles = 196;

void fitArchBeam(double size, double &space, double &beamWidth)
{
    if (!(2 * beamWidth > space))
        return;
    if (std::trunc(size / space) <= ArchFitSpacings)
        beamWidth = ArchFitShare * space;
    else
        space = ArchFitBeams * beamWidth;
}

LevelGridAxis archGridAxis(double size, double beamWidth, double space)
{
    const double length = size - beamWidth;
    double n = std::trunc(length / space);
    if (n > 0 && std::fmod(n, 2) == 1)
        n += 1;
    if (n == 0)
        n = 2;
    return {n, length / n};
}

// Triangles of `count` ribs whose steps start at 2 and grow by 2 per rib up to cap (even).
double ribTriangles(double count, double cap)
{
    count = std::max(count, 0.0);
    const double rising = std::min(count, cap / 2);
    const double steps = rising * (rising + 1) + (count - rising) * cap;
    return 8 * steps + 4 * count;
}

// Copies of a brace pass along one edge pair: lines (or rows) start, start + 4, … up to
// last that have a neighbour `direction` of them.
int braceColumns(int start, int direction, int last)
{
    int columns = 0;
    for (int c = start; c <= last && c + direction <= last && c + direction >= 0; c += 4)
        ++columns;
    return columns;
}

// One knee-brace pass: for each reach g = 1, 2 a template from the column on `start` of
// the first edge, rising g intervals `direction`-wards to zB, and its copies on every
// fourth line (or row) of both edges that has a neighbour that way.
void buildBracePass(ArchCylStructure &table, bool alongX, int start, int direction)
{
    const int last = alongX ? table.lineCountX - 1 : table.lineCountY - 1;
    const double space = alongX ? table.spaceX : table.spaceY;
    const double acrossFar = alongX ? table.sizeY - table.beamWidth : table.sizeX - table.beamWidth;
    const double zB = table.springHeight() - table.beamHeight * 0.5;
    const int columns = braceColumns(start, direction, last);
    LevelPieceCopies brace(table.vertices, table.triangles);
    for (int g = 1; g <= 2; ++g) {
        const double along = (alongX ? table.lineX(start) : table.rowY(start));
        const double lowZ = std::max(zB - g * space, 0.0);
        const double highAlong = along + direction * g * space;
        const Point3d low = alongX ? Point3d(along, table.rowY(0), lowZ) : Point3d(table.lineX(0), along, lowZ);
        const Point3d high = alongX ? Point3d(highAlong, table.rowY(0), zB) : Point3d(table.lineX(0), highAlong, zB);
        table.addSlopedBeam(low, high, brace.scratchVertices(), brace.scratchTriangles());
        brace.takeTemplate();
        for (int k = 0; k < columns; ++k) {
            const double offset = 4 * k * space;
            if (k > 0)
                brace.copyAt(alongX ? offset : 0, alongX ? 0 : offset);
            brace.copyAt(alongX ? offset : acrossFar, alongX ? acrossFar : offset);
        }
    }
}

} // namespace

bool ArchCylStructure::generate(bool withTop, bool preview)
{
    return generateTable(withTop, preview, [this] {
        layoutGrid();
        buildColumns();
        buildKneeBraces();
        buildRingBeam();
        buildArches();
        buildVaultRibs();
        buildEdgePosts();
        buildSpandrelPosts();
    });
}

LevelGridPlan ArchCylStructure::planGrid() const
{
    double width = beamWidth, sx = spaceX, sy = spaceY;
    fitArchBeam(sizeX, sx, width);
    fitArchBeam(sizeY, sy, width);
    return {archGridAxis(sizeX, width, sx), archGridAxis(sizeY, width, sy), width};
}

void ArchCylStructure::layoutGrid()
{
    applyGridPlan(planGrid(), 2);
}

std::string ArchCylStructure::validate() const
{
    std::string refusal = validateValuesAndSizes();
    if (!refusal.empty())
        return refusal;
    const LevelGridPlan plan = planGrid();
    if (!(sizeX > 2 * plan.beamWidth && sizeY > 2 * plan.beamWidth))
        return "size";
    if (!(springHeightFor(plan.beamWidth) - RingUndersideBelowSpring * beamHeight > 0))
        return "height";
    return validatePlateAndMemory();
}

double ArchCylStructure::estimateTriangles() const
{
    const LevelGridPlan plan = planGrid();
    const double n = plan.x.intervals, m = plan.y.intervals;
    const double edgeColumnsX = std::ceil((std::floor(n / 2) + 1) / 2) + (std::fmod(n, 4) == 2 ? 1 : 0);
    const double edgeColumnsY = std::max(std::floor((m - 1) / 4), 0.0);
    const double columns = 2 * (edgeColumnsX + edgeColumnsY);
    const auto bracesAlong = [](double count) {
        return 2 * std::ceil(count / 4) + (count >= 4 ? 2 * std::floor(count / 4) : 0);
    };
    const double braces = 2 * (bracesAlong(n) + bracesAlong(m));
    const double arches = std::floor(n / 2) + 1;
    const double ribs = 2 * ribTriangles(m / 2 - 1, n) + 2 * ribTriangles(n / 2, m);
    const double edgePosts = 2 * n + 2 * m;
    // Rows 1 … rows get posts; odd ones 2n - 2 posts and n struts, even ones n - 2 (one
    // when n is 2).
    const double rows = spandrelRows(plan);
    const double spandrels = std::ceil(rows / 2) * (3 * n - 2) + std::floor(rows / 2) * std::max(n - 2, 1.0);
    return columns * ArchColumnTriangles + (braces + edgePosts + spandrels) * ArchPrismTriangles + RingBeamTriangles +
           arches * ArchBandTriangles + ribs + estimateBeamsAndTop(plan);
}

double ArchCylStructure::archRadius(double size) const
{
    return archRadiusFor(size, beamWidth);
}

double ArchCylStructure::archRadiusFor(double size, double withBeamWidth) const
{
    return ((size - withBeamWidth) * 0.5) / ArchHalfSpanCosine;
}

double ArchCylStructure::springHeight() const
{
    return springHeightFor(beamWidth);
}

double ArchCylStructure::springHeightFor(double withBeamWidth) const
{
    return tableHeight - thickness - beamHeight * 0.5 - archRadiusFor(std::min(sizeX, sizeY), withBeamWidth) * 0.5;
}

double ArchCylStructure::lineX(double i) const
{
    return originX + beamWidth / 2 + i * spaceX;
}

double ArchCylStructure::rowY(double j) const
{
    return originY + beamWidth / 2 + j * spaceY;
}

void ArchCylStructure::buildColumns()
{
    LevelPieceCopies column(vertices, triangles);
    {
        LevelSupportCell cell;
        cell.x = lineX(0);
        cell.y = rowY(0);
        cell.bottom = Point3d(cell.x, cell.y, 0);
        cell.top = Point3d(cell.x, cell.y, springHeight());
        cell.buildColumn(topRadius, bottomRadius);
        cell.collectVertices(column.scratchVertices(), true);
        cell.collectTriangles(column.scratchTriangles(), true);
    }
    column.takeTemplate();
    const double farRow = sizeY - beamWidth, farLine = sizeX - beamWidth;
    int k = 0;
    for (; 2 * k < cellCountX; ++k) {
        const double dx = 4 * k * spaceX;
        if (k > 0)
            column.copyAt(dx, 0);
        column.copyAt(dx, farRow);
    }
    // With n ≡ 2 (mod 4) the passes stop two intervals short of the far end.
    if (lineCountX % 4 >= 2) {
        const double dx = 4 * k * spaceX - 2 * spaceX;
        column.copyAt(dx, 0);
        column.copyAt(dx, farRow);
    }
    const int m = lineCountY - 1;
    for (int j = 4; j < m; j += 4) {
        column.copyAt(0, j * spaceY);
        column.copyAt(farLine, j * spaceY);
    }
}

void ArchCylStructure::buildKneeBraces()
{
    buildBracePass(*this, true, 0, 1);
    if (lineCountX > 4)
        buildBracePass(*this, true, 4, -1);
    buildBracePass(*this, false, 0, 1);
    if (lineCountY > 4)
        buildBracePass(*this, false, 4, -1);
}

void ArchCylStructure::buildRingBeam()
{
    const double zL =
        tableHeight - thickness - beamHeight * RingUndersideBelowPlate - archRadius(std::min(sizeX, sizeY)) * 0.5;
    LevelPieceCopies ring(vertices, triangles);
    addFrame(Point3d(originX, originY, zL), Point3d(sizeX, sizeY, beamHeight), beamWidth, beamWidth,
             ring.scratchTriangles(), ring.scratchVertices());
    ring.appendScratch();
}

void ArchCylStructure::buildEdgePosts()
{
    const double plateUnderside = tableHeight - thickness;
    const double ringTop = plateUnderside - beamHeight * RingTopBelowPlate - archRadius(sizeY) * 0.5;
    LevelPieceCopies post(vertices, triangles);
    addSlopedBeam(Point3d(lineX(0), rowY(0), ringTop), Point3d(lineX(0), rowY(0), plateUnderside),
                  post.scratchVertices(), post.scratchTriangles());
    post.takeTemplate();
    const int n = lineCountX - 1, m = lineCountY - 1;
    const double farRow = sizeY - beamWidth, farLine = sizeX - beamWidth;
    for (int i = 1; i <= n; ++i) {
        post.copyAt(i * spaceX, 0);
        post.copyAt(i * spaceX, farRow);
    }
    for (int j = 1; j <= m; ++j) {
        post.copyAt(0, j * spaceY);
        if (j < m)
            post.copyAt(farLine, j * spaceY);
    }
}

} // namespace SupportGen
