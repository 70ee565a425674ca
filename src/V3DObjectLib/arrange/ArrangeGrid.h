#pragma once

#include "ArrangeCandidate.h"
#include "ArrangeFootprint.h"

#include <cstdint>
#include <memory>
#include <vector>

// The platform of auto-arrange as a byte grid of cells half the grid step wide, and the
// footprints of the parts to place on it. A greedy decoder drops the footprints one by
// one, largest first, each at the free position nearest the platform's corner; the
// evaluation scores the result and gives the offset that centres it.
//
// Grids are indexed [row][column]; a part placed at (row r, column c) covers platform
// cells [r + i][c + j] for its occupied footprint cells [i][j]; cells that land outside
// the platform are dropped. A platform that gives no cells (narrower or shallower than
// the spacing plus a cell, a size or step that is not positive and finite, or 2^31 cells
// or more) makes no grid: every placement then scores 0 with offsets 0.
class ArrangeGrid
{
public:
    // Where decoding put a part, and whether it fitted there.
    struct Placement
    {
        std::int64_t row = 0;
        std::int64_t column = 0;
        bool fitted = false;
    };

    ArrangeGrid() = default;
    ArrangeGrid(const ArrangeGrid &) = delete;
    ArrangeGrid &operator=(const ArrangeGrid &) = delete;

    void setPlatform(double width, double depth)
    {
        m_width = width;
        m_depth = depth;
    }
    void setSpacing(double spacing) { m_spacing = spacing; }
    void setGridStep(double step) { m_gridStep = step; }
    // A new footprint of the part (the transform is not owned; null for none).
    void addPart(StlObject *object, const Point3d &min, const Point3d &max, const Matrix4d *transform);
    // Sizes and clears the platform grid, then builds every footprint with the grid's
    // cell size and adds its occupied count to totalOccupied. Throws std::bad_alloc.
    void build();
    // A new candidate of two genes per part holding the greedy placement: the largest
    // footprint (rows x columns; of equal ones the last added) at (0, 0), every further
    // one at the first position that fits, by anti-diagonals from the corner, else at
    // (rows + 1, columns). The candidate's genes are not looked at. Which parts fitted,
    // and where they went, is kept (placements).
    std::unique_ptr<ArrangeCandidate> decode(const ArrangeCandidate &candidate);
    // decode on a grid of factor times the columns and rows, offsets 0. The platform
    // cells are freed afterwards; columns and rows stay multiplied and the next decode or
    // evaluate allocates them again.
    std::unique_ptr<ArrangeCandidate> decodeEnlarged(int factor, const ArrangeCandidate &candidate);
    // Writes every part at its genes' position and scores it: the occupied cells less
    // the platform's share taken by the layout's rectangle; 0 (offsets 0) when the
    // layout reaches over the platform, with no part, no grid or too few genes. The
    // offsets shift the layout by half the free space on each axis.
    double evaluate(ArrangeCandidate &candidate);
    // Deletes the parts and frees the platform cells.
    void clear();
    // Part indices by size from the largest down; among equal sizes the later index comes
    // first. This is the decoding order of footprints of these sizes (rows x columns).
    static std::vector<int> largestFirst(const std::vector<double> &sizes);

    double cellSize() const { return m_cellSize; }
    int partCount() const { return m_partCount; }
    const ArrangeFootprint &part(int i) const { return *m_parts[i]; }
    std::int32_t columns() const { return m_columns; }
    std::int32_t rows() const { return m_rows; }
    bool hasGrid() const { return m_columns > 0 && m_rows > 0; }
    std::int64_t totalOccupied() const { return m_totalOccupied; }
    // Of the last decode, by part index.
    const std::vector<Placement> &placements() const { return m_placements; }
    bool isOccupied(std::int32_t row, std::int32_t column) const
    {
        return m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)];
    }

private:
    double m_cellSize = 0;
    std::vector<std::unique_ptr<ArrangeFootprint>> m_parts;
    int m_partCount = 0;
    std::vector<std::uint8_t> m_cells; // rows x columns, row by row; empty when freed
    double m_width = 0, m_depth = 0;
    std::int32_t m_columns = 1, m_rows = 1;
    std::int64_t m_totalOccupied = 0;
    double m_spacing = 0;
    double m_gridStep = 0;
    std::vector<Placement> m_placements;

    void sizeGrid();
    void clearCells();
    bool fits(const ArrangeFootprint &part, std::int64_t row, std::int64_t column) const;
    Placement firstFit(const ArrangeFootprint &part) const;
    void write(const ArrangeFootprint &part, std::int64_t row, std::int64_t column);
};
