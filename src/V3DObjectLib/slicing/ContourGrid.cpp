#include "ContourGrid.h"

#include "SlicePoint.h"
#include "StlVertex.h"
#include "VLOG.h"

#include <algorithm>
#include <cmath>
#include <limits>

// A contour is rasterised in two sweeps. Walking its ring, every crossing of a column
// line and of a row line is stored in the cell of the segment it falls in, where a
// second crossing of the same cell cancels the first (a spike inside one cell leaves
// nothing). Then each row line is walked left to right, flipping a parity at every
// crossing and filling the nodes passed while it is set, and every crossing becomes a
// vertex. Points lying on a grid line are moved 1e-6 off it first, so that no crossing
// falls on a node.

namespace {

constexpr double OffLine = 1e-6;

// The line below the coordinate and the coordinate moved off a line it lies on: up when
// just above line `index`, down when just below the next one.
struct OffLinePoint
{
    double value;
    std::int32_t index;
};

OffLinePoint offGridLine(double value, double origin, double cell)
{
    const double offset = value - origin;
    const auto index = static_cast<std::int32_t>(offset / cell);
    const double rest = offset - index * cell;
    if (rest < OffLine)
        return {value + OffLine, index};
    if (cell - rest < OffLine)
        return {value - OffLine, index};
    return {value, index};
}

// The segment number of a coordinate between lines, kept in [0, count − 1] against
// rounding at the ends of a ring that fits the grid.
std::int32_t segmentOf(double value, double origin, double cell, std::int32_t count)
{
    const double q = (value - origin) / cell;
    if (!(q > 0))
        return 0;
    return q >= double(count - 1) ? count - 1 : static_cast<std::int32_t>(q);
}

std::int64_t lineCount(double low, double high, double cell)
{
    const double cells = std::trunc((high - low) / cell);
    constexpr double Largest = double(std::int64_t(1) << 62);
    return cells >= 0 && cells < Largest ? static_cast<std::int64_t>(cells) + 2 : std::numeric_limits<std::int64_t>::max();
}

// The keys sorted, each once.
std::vector<std::uint64_t> inOrderOnce(std::vector<std::uint64_t> keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

} // namespace

void ContourGrid::Region::unite(const Region &other)
{
    if (other.isEmpty())
        return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    lowRow = std::min(lowRow, other.lowRow);
    highRow = std::max(highRow, other.highRow);
    lowColumn = std::min(lowColumn, other.lowColumn);
    highColumn = std::max(highColumn, other.highColumn);
}

ContourGrid::Region ContourGrid::Region::within(std::int32_t firstRow, std::int32_t lastRow, std::int32_t firstColumn,
                                                std::int32_t lastColumn) const
{
    return {std::max(lowRow, firstRow), std::min(highRow, lastRow), std::max(lowColumn, firstColumn),
            std::min(highColumn, lastColumn)};
}

void ContourGrid::setMinimum(double x, double y)
{
    minX = x;
    minY = y;
}

void ContourGrid::setMaximum(double x, double y)
{
    maxX = x;
    maxY = y;
}

void ContourGrid::lineCountsFor(double lowX, double lowY, double highX, double highY, double cell,
                                std::int64_t &columns, std::int64_t &rows)
{
    const double half = cell * 0.5;
    columns = lineCount(lowX - half, highX, cell);
    rows = lineCount(lowY - half, highY, cell);
}

void ContourGrid::build()
{
    const double half = cellSize * 0.5;
    minX -= half;
    minY -= half;
    const auto cx = static_cast<std::int32_t>((maxX - minX) / cellSize) + 1;
    const auto cy = static_cast<std::int32_t>((maxY - minY) / cellSize) + 1;
    nx = cx + 1;
    ny = cy + 1;
    maxX = minX + cx * cellSize;
    maxY = minY + cy * cellSize;
    const std::size_t nodes = std::size_t(nx) * std::size_t(ny);
    m_inside.assign(nodes, 0);
    m_rowCells.assign(nodes, ContourGridCell());
    m_columnCells.assign(nodes, ContourGridCell());
    m_rowCellsMade.clear();
    m_columnCellsMade.clear();
    m_touched = Region();
}

void ContourGrid::reset()
{
    const Region &r = m_touched;
    for (std::int32_t row = r.lowRow; row <= r.highRow; ++row) {
        const std::size_t first = std::size_t(row) * std::size_t(nx) + std::size_t(r.lowColumn);
        std::fill_n(m_inside.begin() + std::ptrdiff_t(first), std::size_t(r.highColumn - r.lowColumn + 1),
                    std::uint8_t(0));
    }
    for (const std::uint64_t key : m_rowCellsMade)
        rowCellAt(std::int32_t(key / std::uint64_t(nx)), nx - 1 - std::int32_t(key % std::uint64_t(nx))) =
            ContourGridCell();
    for (const std::uint64_t key : m_columnCellsMade)
        columnCellAt(std::int32_t(key / std::uint64_t(ny)), ny - 1 - std::int32_t(key % std::uint64_t(ny))) =
            ContourGridCell();
    m_rowCellsMade.clear();
    m_columnCellsMade.clear();
    m_touched = Region();
}

bool ContourGrid::ringFitsGrid(const SlicePointList &points) const
{
    for (const SlicePoint *p : points) {
        if (!p)
            return false;
        const double x = p->x, y = p->y;
        // Also false for NaN.
        if (!(x > minX && x < maxX && y > minY && y < maxY))
            return false;
    }
    return true;
}

void ContourGrid::toggleCrossing(ContourGridCell &cell, double crossing)
{
    cell.crossing = cell.hasCrossing() ? ContourGridCell::NoCrossing : crossing;
}

void ContourGrid::crossColumnLines(double xPrev, double yPrev, double x, double y, std::int32_t from,
                                   std::int32_t to)
{
    for (std::int32_t line = from; line <= to; ++line) {
        const double lineX = columnLineX(line);
        const double crossingY = yPrev + (y - yPrev) * (lineX - xPrev) / (x - xPrev);
        toggleCrossing(columnCellAt(line, segmentOf(crossingY, minY, cellSize, ny)), crossingY);
    }
    if (from <= to) {
        minColumn = std::min(minColumn, from);
        maxColumn = std::max(maxColumn, to);
    }
}

void ContourGrid::crossRowLines(double xPrev, double yPrev, double x, double y, std::int32_t from, std::int32_t to)
{
    for (std::int32_t line = from; line <= to; ++line) {
        const double lineY = rowLineY(line);
        const double crossingX = xPrev + (x - xPrev) * (lineY - yPrev) / (y - yPrev);
        toggleCrossing(rowCellAt(line, segmentOf(crossingX, minX, cellSize, nx)), crossingX);
    }
    if (from <= to) {
        minRow = std::min(minRow, from);
        maxRow = std::max(maxRow, to);
    }
}

bool ContourGrid::makeVertex(ContourGridCell &cell, double x, double y)
{
    if (!cell.hasCrossing())
        return false;
    // A vertex still here was made for this layer and not handed out: it is replaced.
    delete cell.vertex;
    cell.vertex = m_vertexRecords ? new (m_vertexRecords->take()) StlVertex(x, y, z) : new StlVertex(x, y, z);
    cell.crossing = ContourGridCell::NoCrossing;
    return true;
}

void ContourGrid::fillRows()
{
    for (std::int32_t row = minRow; row <= maxRow; ++row) {
        const double y = rowLineY(row);
        bool inside = false;
        for (std::int32_t column = minColumn - 1; column <= maxColumn; ++column) {
            ContourGridCell &cell = rowCellAt(row, column);
            const double crossing = cell.crossing;
            if (makeVertex(cell, crossing, y)) {
                inside = !inside;
                m_rowCellsMade.push_back(rowOrderKey(row, column));
            }
            if (inside)
                m_inside[std::size_t(row) * std::size_t(nx) + std::size_t(column + 1)] = fillValue;
        }
    }
}

void ContourGrid::makeColumnVertices()
{
    for (std::int32_t column = minColumn; column <= maxColumn; ++column) {
        const double x = columnLineX(column);
        for (std::int32_t row = minRow - 1; row <= maxRow; ++row) {
            ContourGridCell &cell = columnCellAt(column, row);
            if (makeVertex(cell, x, cell.crossing))
                m_columnCellsMade.push_back(columnOrderKey(column, row));
        }
    }
}

void ContourGrid::rasterise(const SlicePointList &points)
{
    if (points.size() < 3)
        return;
    if (!ringFitsGrid(points)) {
        VLOG_AT(VLOG::Warn) << "ContourGrid: a contour with a point that is not finite or outside the grid is skipped";
        return;
    }
    minColumn = nx;
    maxColumn = 0;
    minRow = ny;
    maxRow = 0;
    OffLinePoint prevX = offGridLine(points[0]->x, minX, cellSize);
    OffLinePoint prevY = offGridLine(points[0]->y, minY, cellSize);
    // The lines below the ring's points: all it changes lies between them and the lines
    // above.
    Region ring{prevY.index, prevY.index, prevX.index, prevX.index};
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Both coordinates move before any crossing is computed: a side along a grid line
        // then crosses the other lines 1e-6 off it, never at a node.
        const OffLinePoint x = offGridLine(points[i]->x, minX, cellSize);
        const OffLinePoint y = offGridLine(points[i]->y, minY, cellSize);
        if (x.value > prevX.value)
            crossColumnLines(prevX.value, prevY.value, x.value, y.value, prevX.index + 1, x.index);
        else
            crossColumnLines(prevX.value, prevY.value, x.value, y.value, x.index + 1, prevX.index);
        if (y.value > prevY.value)
            crossRowLines(prevX.value, prevY.value, x.value, y.value, prevY.index + 1, y.index);
        else
            crossRowLines(prevX.value, prevY.value, x.value, y.value, y.index + 1, prevY.index);
        prevX = x;
        prevY = y;
        ring.unite(Region{y.index, y.index, x.index, x.index});
    }
    fillRows();
    makeColumnVertices();
    ring.highRow += 1;
    ring.highColumn += 1;
    m_touched.unite(ring.within(0, ny - 1, 0, nx - 1));
}

void ContourGrid::collectVertices(std::deque<StlVertex *> &out) const
{
    for (const std::uint64_t key : inOrderOnce(m_rowCellsMade)) {
        const auto column = nx - 1 - std::int32_t(key % std::uint64_t(nx));
        if (column <= nx - 2)
            out.push_back(rowCell(std::int32_t(key / std::uint64_t(nx)), column).vertex);
    }
    for (const std::uint64_t key : inOrderOnce(m_columnCellsMade)) {
        const auto row = ny - 1 - std::int32_t(key % std::uint64_t(ny));
        if (row <= ny - 2)
            out.push_back(columnCell(std::int32_t(key / std::uint64_t(ny)), row).vertex);
    }
}
