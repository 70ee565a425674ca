#pragma once

#include "Point3d.h"
#include "ScaffoldLattice.h"

#include <cstdint>

// How the two grids of the scaffold meet: where each link of a column leads in plan, and
// which cell of the other grid holds the neighbour there. A platform node's links lead
// 0 up-right, 1 up-left, 2 down; an auxiliary node's 0 up, 1 down-left, 2 down-right.

namespace SupportGen {

// Where a platform node's link d leads in plan.
inline Point3d platformNeighbourPosition(const Point3d &p, int d, const ScaffoldLattice &lattice)
{
    const double third = lattice.rowPitch / 3;
    switch (d) {
    case 0:
        return {p.x + lattice.width / 2, p.y + third, 0};
    case 1:
        return {p.x - lattice.width / 2, p.y + third, 0};
    default:
        return {p.x, p.y - lattice.edge, 0};
    }
}

// Where an auxiliary node's link k leads in plan.
inline Point3d auxiliaryNeighbourPosition(const Point3d &p, int k, const ScaffoldLattice &lattice)
{
    const double third = lattice.rowPitch / 3;
    switch (k) {
    case 0:
        return {p.x, p.y + lattice.edge, 0};
    case 1:
        return {p.x - lattice.width / 2, p.y - third, 0};
    default:
        return {p.x + lattice.width / 2, p.y - third, 0};
    }
}

// The auxiliary cell of a platform node's link d; false where the link is skipped (up-left
// in column 0 of an even row, down in row 0).
inline bool auxiliaryCellOf(std::uint32_t row, std::uint32_t column, int d, std::uint32_t &cellRow, std::uint32_t &cellColumn)
{
    const bool odd = row % 2 == 1;
    cellRow = row;
    cellColumn = column;
    if (d == 0)
        cellColumn = odd ? column + 1 : column;
    else if (d == 1) {
        if (!odd && column == 0)
            return false;
        cellColumn = odd ? column : column - 1;
    } else {
        if (row == 0)
            return false;
        cellRow = row - 1;
    }
    return true;
}

// The platform cell of an auxiliary node's link k; false for a column left of the grid.
inline bool platformCellOfAuxiliaryLink(std::uint32_t row, std::uint32_t column, int k, std::uint32_t &cellRow,
                                 std::uint32_t &cellColumn)
{
    const std::uint32_t shift = row % 2;
    cellRow = k == 0 ? row + 1 : row;
    if (k == 0) {
        cellColumn = column;
        return true;
    }
    const std::uint64_t wanted = std::uint64_t(column) + (k == 2 ? 1 : 0);
    if (wanted < shift)
        return false;
    cellColumn = std::uint32_t(wanted - shift);
    return true;
}

} // namespace SupportGen
