#pragma once

#include "Matrix4d.h"
#include "Point3d.h"

#include <cstdint>
#include <vector>

class StlObject;

// What one part covers of the platform seen from above: a byte grid (1 occupied, 0
// free; row index along y, column index along x) of cells of the platform grid's size,
// grown by one cell on every side. Cell [i][j] with 1 <= i <= rows - 2 and
// 1 <= j <= columns - 2 stands for the square with corner
// (min.x + (j - 1) * cellSize, min.y + (i - 1) * cellSize); the border rows and columns
// are filled only by the growth.
class ArrangeFootprint
{
public:
    // One occupied stretch of a row: columns [start, start + length).
    struct Run
    {
        std::uint32_t row;
        std::uint32_t start;
        std::uint32_t length;
    };

    // The part's box on the platform; a copy reaches its source's geometry through the
    // transform (not owned, null for none). Nothing is built until build.
    ArrangeFootprint(StlObject *object, const Point3d &min, const Point3d &max);
    ArrangeFootprint(StlObject *object, const Point3d &min, const Point3d &max, const Matrix4d *transform);

    void setCellSize(double cellSize) { m_cellSize = cellSize; }
    double cellSize() const { return m_cellSize; }
    StlObject *object() const { return m_object; }
    bool hasTransform() const { return m_hasTransform; }
    const Matrix4d *transform() const { return m_transform; }
    const Point3d &min() const { return m_min; }
    const Point3d &max() const { return m_max; }

    // Samples the object: from its slice layers when it holds a slice stack, else from
    // its mesh octree (a square test per cell, or with a transform a vertical line march
    // through the inverse transform), each hit also marking its eight neighbours; then the
    // angle search and the count. A cell size that is not positive and finite, or a box
    // that gives no finite size, leaves no cells. Throws std::bad_alloc, and
    // std::runtime_error for a singular transform.
    void build();
    // bestAngle := the turn (degrees, 1 to 180) whose box around the occupied cells'
    // turned indices has the least area; it stays 0 when no turn beats rows x columns.
    void findBestAngle();

    std::uint32_t columns() const { return m_columns; }
    std::uint32_t rows() const { return m_rows; }
    bool isOccupied(std::uint32_t row, std::uint32_t column) const { return m_cells[row * m_columns + column]; }
    int occupiedCount() const { return m_occupiedCount; }
    double bestAngle() const { return m_bestAngle; }
    // The occupied cells row by row, left to right: what decoding writes and tests.
    const std::vector<Run> &runs() const { return m_runs; }
    // The box of the occupied cells in footprint indices; meaningless without one.
    std::uint32_t firstOccupiedRow() const { return m_firstRow; }
    std::uint32_t lastOccupiedRow() const { return m_lastRow; }
    std::uint32_t firstOccupiedColumn() const { return m_firstColumn; }
    std::uint32_t lastOccupiedColumn() const { return m_lastColumn; }

private:
    bool m_hasTransform = false;
    const Matrix4d *m_transform = nullptr; // not owned
    double m_cellSize = 0;
    StlObject *m_object = nullptr; // not owned
    std::vector<std::uint8_t> m_cells; // rows x columns, row by row
    std::uint32_t m_columns = 0;
    std::uint32_t m_rows = 0;
    int m_occupiedCount = 0;
    double m_bestAngle = 0;
    Point3d m_min;
    Point3d m_max;
    std::vector<Run> m_runs;
    std::uint32_t m_firstRow = 0, m_lastRow = 0, m_firstColumn = 0, m_lastColumn = 0;

    bool allocateCells();
    void markAround(std::uint32_t row, std::uint32_t column);
    void sampleSquares();
    void sampleLines();
    void collectRuns();
};
