/*
 * Builds box meshes with their octree and decodes a grid a second time in a slow but simple way,
 * to compare with the decoder's result. referenceDecode reads the grid's size and its built
 * footprints, takes the parts in the sequence insertionOrder gives, and keeps its own cell map,
 * which each placed part fills before the next one is tried. The grid's parts must therefore be
 * built before it is called.
 */
#pragma once

#include "ArrangeGrid.h"
#include "MeshFixtures.h"

#include <memory>
#include <vector>

// Box-shaped parts with their octree, and the placement the decoder must reproduce,
// found by the plain scan: every position, counting the cells that land free.
namespace ArrangeTestSupport {

using MeshFixtures::OctreeObject;

inline std::unique_ptr<OctreeObject> boxPart(const Point3d &min, const Point3d &max)
{
    auto object = std::make_unique<OctreeObject>();
    MeshFixtures::addBox(*object, min, max);
    object->buildOctree();
    return object;
}

// The decoding order as the decoder has always built it: insertion with a cursor.
inline std::vector<int> insertionOrder(const std::vector<double> &sizes)
{
    std::vector<int> order;
    if (sizes.empty())
        return order;
    order.push_back(0);
    // The cursor is kept from part to part, and the order stays sorted by falling size. A part
    // goes in front of equal ones already there: sizes 50, 16, 50 give 2, 0, 1.
    std::size_t cursor = 0;
    for (int p = 1; p < int(sizes.size()); ++p) {
        const double size = sizes[p];
        while (cursor < order.size() && size < sizes[order[cursor]])
            ++cursor;
        for (;;) {
            if (cursor == order.size()) {
                order.push_back(p);
                break;
            }
            if (cursor == 0) {
                order.insert(order.begin(), p);
                cursor = 1;
                break;
            }
            if (size < sizes[order[cursor - 1]]) {
                order.insert(order.begin() + long(cursor), p);
                ++cursor;
                break;
            }
            --cursor;
        }
    }
    return order;
}

struct Reference
{
    std::vector<ArrangeGrid::Placement> placements;
    std::vector<std::uint8_t> cells;
};

// The plain greedy decoding of the grid's built parts.
inline Reference referenceDecode(const ArrangeGrid &grid)
{
    const std::int64_t rows = grid.rows(), columns = grid.columns();
    Reference out;
    out.cells.assign(std::size_t(rows * columns), 0);
    out.placements.resize(std::size_t(grid.partCount()));
    // Counts the occupied cells of f that land inside the grid on free cells. Cells off the grid
    // are skipped, so the count reaches occupiedCount() only when the whole part fits.
    auto landing = [&](const ArrangeFootprint &f, std::int64_t r, std::int64_t c, bool write) {
        int free = 0;
        for (std::uint32_t i = 0; i < f.rows(); ++i)
            for (std::uint32_t j = 0; j < f.columns(); ++j) {
                const std::int64_t R = r + i, C = c + j;
                if (!f.isOccupied(i, j) || R < 0 || R >= rows || C < 0 || C >= columns)
                    continue;
                std::uint8_t &cell = out.cells[std::size_t(R * columns + C)];
                free += cell == 0;
                if (write)
                    cell = 1;
            }
        return free;
    };
    std::vector<double> sizes;
    for (int p = 0; p < grid.partCount(); ++p)
        sizes.push_back(double(grid.part(p).rows()) * grid.part(p).columns());
    const std::vector<int> order = insertionOrder(sizes);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const ArrangeFootprint &f = grid.part(order[k]);
        // Begins past the last row, where the final write marks nothing; a part that finds no room
        // keeps this position.
        ArrangeGrid::Placement at{rows + 1, columns, false};
        // The first part goes to the corner whether it fits or not; the flag only records the
        // outcome.
        if (k == 0)
            at = {0, 0, landing(f, 0, 0, false) == f.occupiedCount()};
        // Scans diagonals of constant row + column, nearest the corner first, and the lowest row
        // first within each: d = 2 tries (0, 2), (1, 1), (2, 0).
        for (std::int64_t d = 0; k > 0 && d <= rows + columns && !at.fitted; ++d)
            for (std::int64_t r = std::max<std::int64_t>(0, d - columns); r <= std::min(d, rows); ++r)
                if (landing(f, r, d - r, false) == f.occupiedCount()) {
                    at = {r, d - r, true};
                    break;
                }
        landing(f, at.row, at.column, true);
        out.placements[std::size_t(order[k])] = at;
    }
    return out;
}

} // namespace ArrangeTestSupport
