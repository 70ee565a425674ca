#pragma once

#include "ContourGridCell.h"
#include "RecordBatch.h"
#include "SlicePointListAllocator.h"

#include <cstdint>
#include <deque>
#include <vector>

class StlVertex;
struct SlicePoint;

// The closed contours of one slice layer on a square XY grid: which nodes lie inside,
// and for every grid segment a contour crosses, the exact crossing and a vertex there at
// the layer's height. Two of them, one for a layer and one for the layer below, give the
// slices-to-mesh conversion its cubes.
//
// Node (row, column) lies at (minX + column · cellSize, minY + row · cellSize). Row cell
// (row, j) holds the crossing x of row line `row` between column lines j and j + 1;
// column cell (column, j) the crossing y of column line `column` between row lines j
// and j + 1.
class ContourGrid
{
public:
    // A rectangle of node rows and columns, both ends included; empty when a low end lies
    // above its high end.
    struct Region
    {
        std::int32_t lowRow = 0;
        std::int32_t highRow = -1;
        std::int32_t lowColumn = 0;
        std::int32_t highColumn = -1;

        bool isEmpty() const { return lowRow > highRow || lowColumn > highColumn; }
        void unite(const Region &other);
        // Cut down to rows first..lastRow and columns first..lastColumn.
        Region within(std::int32_t firstRow, std::int32_t lastRow, std::int32_t firstColumn,
                      std::int32_t lastColumn) const;
    };

    ContourGrid() = default;
    ContourGrid(const ContourGrid &) = delete;
    ContourGrid &operator=(const ContourGrid &) = delete;

    // Written into inside nodes: 1 for a layer's outer contours, then 0 for its holes.
    std::uint8_t fillValue = 1;
    std::int32_t nx = 0;
    std::int32_t ny = 0;
    // Lines crossed by the last contour rasterised.
    std::int32_t minColumn = 0;
    std::int32_t maxColumn = 0;
    std::int32_t minRow = 0;
    std::int32_t maxRow = 0;
    double cellSize = 0;
    // Height of the vertices made.
    double z = 0;
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

    void setMinimum(double x, double y);
    void setMaximum(double x, double y);
    // Vertices are made in blocks of this batch, which outlives the grid's use; null
    // (the default) takes them from the pool one at a time.
    void setVertexRecords(RecordBatch<StlVertex> *records) { m_vertexRecords = records; }

    // The line counts build would give the stored bounds and cell, in 64 bits, before
    // anything is allocated: half a cell of margin below, one line beyond the maximum.
    static void lineCountsFor(double minX, double minY, double maxX, double maxY, double cell,
                              std::int64_t &columns, std::int64_t &rows);
    // Widens the bounds by the margin and allocates nodes and cells, all outside and
    // without crossings. The cell is positive and finite and the line counts fit 32 bits
    // (the caller checks with lineCountsFor). Throws std::bad_alloc.
    void build();
    // Every node outside, every cell without vertex and crossing; vertices are not
    // deleted (collectVertices gave them away). Only the touched region's nodes and the
    // cells that were given a vertex are cleared: the rest is clear already, since
    // rasterise turns every crossing it keeps into a vertex.
    void reset();
    // One closed ring whose last point repeats its first. Fewer than three points change
    // nothing; a ring with a point that is not finite or not inside the grid's bounds is
    // skipped and logged. Points on a grid line are moved 1e-6 off it; two crossings in
    // one cell cancel; nodes between crossings along each row get fillValue.
    void rasterise(const SlicePointList &points);
    // Appends the vertex of every cell that has one: row by row, each row from column
    // nx − 2 down to 0, then column by column, each from row ny − 2 down to 0. The cells
    // given a vertex since the last reset are listed as they are made, so only they are
    // read, in that order.
    void collectVertices(std::deque<StlVertex *> &out) const;
    // The nodes and cells the contours rasterised since the last reset may have changed:
    // every node outside it is outside the solid, every cell outside it holds neither a
    // vertex nor a crossing. A layer's contours cover a small part of a grid spanning the
    // whole stack, so the passes over a layer need only visit this.
    const Region &touched() const { return m_touched; }

    // --- reading the grid ----------------------------------------------------

    std::uint8_t insideAt(std::int32_t row, std::int32_t column) const
    {
        return m_inside[std::size_t(row) * std::size_t(nx) + std::size_t(column)];
    }
    // The nx node bytes of a row.
    const std::uint8_t *insideRow(std::int32_t row) const { return m_inside.data() + std::size_t(row) * std::size_t(nx); }
    const ContourGridCell &rowCell(std::int32_t row, std::int32_t column) const
    {
        return m_rowCells[std::size_t(row) * std::size_t(nx) + std::size_t(column)];
    }
    const ContourGridCell &columnCell(std::int32_t column, std::int32_t row) const
    {
        return m_columnCells[std::size_t(column) * std::size_t(ny) + std::size_t(row)];
    }
    double columnLineX(std::int32_t column) const { return minX + column * cellSize; }
    double rowLineY(std::int32_t row) const { return minY + row * cellSize; }

private:
    std::vector<std::uint8_t> m_inside;            // ny rows of nx nodes
    std::vector<ContourGridCell> m_rowCells;       // ny rows of nx cells
    std::vector<ContourGridCell> m_columnCells;    // nx columns of ny cells
    Region m_touched;
    RecordBatch<StlVertex> *m_vertexRecords = nullptr;
    // The cells given a vertex since the last reset, by their place in collectVertices'
    // order (rowOrderKey, columnOrderKey); a cell given a second vertex is listed twice.
    std::vector<std::uint64_t> m_rowCellsMade;
    std::vector<std::uint64_t> m_columnCellsMade;

    ContourGridCell &rowCellAt(std::int32_t row, std::int32_t column)
    {
        return m_rowCells[std::size_t(row) * std::size_t(nx) + std::size_t(column)];
    }
    ContourGridCell &columnCellAt(std::int32_t column, std::int32_t row)
    {
        return m_columnCells[std::size_t(column) * std::size_t(ny) + std::size_t(row)];
    }
    std::uint64_t rowOrderKey(std::int32_t row, std::int32_t column) const
    {
        return std::uint64_t(row) * std::uint64_t(nx) + std::uint64_t(nx - 1 - column);
    }
    std::uint64_t columnOrderKey(std::int32_t column, std::int32_t row) const
    {
        return std::uint64_t(column) * std::uint64_t(ny) + std::uint64_t(ny - 1 - row);
    }
    bool ringFitsGrid(const SlicePointList &points) const;
    void crossColumnLines(double xPrev, double yPrev, double x, double y, std::int32_t from, std::int32_t to);
    void crossRowLines(double xPrev, double yPrev, double x, double y, std::int32_t from, std::int32_t to);
    void fillRows();
    void makeColumnVertices();
    // Records a crossing, or cancels the one already there.
    static void toggleCrossing(ContourGridCell &cell, double crossing);
    // A vertex at the cell's crossing (replacing and deleting any vertex there), the
    // crossing then cleared; false when the cell holds no crossing.
    bool makeVertex(ContourGridCell &cell, double x, double y);
};
