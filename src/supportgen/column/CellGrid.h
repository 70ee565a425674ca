#pragma once

#include "Point3d.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace SupportGen {

// Numbered points listed by the cells of a uniform grid, so that the points near a place
// are found among the few of the cells around it instead of among all. The cells are
// hashed into slots; cells whose slots meet share a chain, so the caller's test decides
// what a point found is.
class CellGrid
{
public:
    static constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

    // Forgets every point, with room for points numbered 0 to count - 1 in cells of
    // `cellSize` (positive); visitNearThenAdd looks `reach` (below half a cell) around a
    // point.
    void reset(std::size_t count, double cellSize, double reach = 0)
    {
        std::size_t slotCount = 64;
        m_bits = 6;
        while (slotCount < count) {
            slotCount *= 2;
            ++m_bits;
        }
        m_heads.assign(slotCount, None);
        m_previous.resize(count);
        m_cellsPerUnit = 1 / cellSize;
        m_reachInCells = reach * m_cellsPerUnit;
    }

    // Lists point `number` (each number once) at p.
    void add(const Point3d &p, std::uint32_t number)
    {
        list(slotOf(cellOf(p.x), cellOf(p.y), cellOf(p.z)), number);
    }

    // Calls visit(number) for the points listed in the cell of p, and in a cell beside
    // where p lies within reach of its side, as visitBox does; then lists p as `number`.
    template <typename Visit>
    void visitNearThenAdd(const Point3d &p, std::uint32_t number, Visit visit)
    {
        const Point3d scaled{p.x * m_cellsPerUnit + Shift, p.y * m_cellsPerUnit + Shift, p.z * m_cellsPerUnit + Shift};
        const Point3d own{wholeBelow(scaled.x), wholeBelow(scaled.y), wholeBelow(scaled.z)};
        const std::size_t home = slotOf(own.x, own.y, own.z);
        visitSlot(home, visit);
        // Seldom: the grid sits off round coordinates.
        const double inner = 0.5 - m_reachInCells;
        if (std::fabs(scaled.x - own.x - 0.5) > inner || std::fabs(scaled.y - own.y - 0.5) > inner
            || std::fabs(scaled.z - own.z - 0.5) > inner)
            visitBeside(scaled, own, visit);
        list(home, number);
    }

    // Calls visit(number) for the points listed in each cell that the box from low to high
    // meets, in each cell the latest listed first, until visit answers true for the cell.
    // Cells of the box that share a slot show its points once for each.
    // A box over more than MaxCellsAcross cells on an axis, or not finite, is not looked
    // in: the callers' boxes are a cell or two across.
    template <typename Visit>
    void visitBox(const Point3d &low, const Point3d &high, Visit visit) const
    {
        const double lx = cellOf(low.x), ly = cellOf(low.y), lz = cellOf(low.z);
        const double ax = cellOf(high.x) - lx, ay = cellOf(high.y) - ly, az = cellOf(high.z) - lz;
        if (!(ax <= MaxCellsAcross && ay <= MaxCellsAcross && az <= MaxCellsAcross))
            return;
        for (int i = 0; i <= int(ax); ++i)
            for (int j = 0; j <= int(ay); ++j)
                for (int k = 0; k <= int(az); ++k)
                    visitSlot(slotOf(lx + i, ly + j, lz + k), visit);
    }

private:
    static constexpr double MaxCellsAcross = 4;
    // The grid sits off the round coordinates (0, whole and half units) that many sheets
    // have, so that their points seldom lie next to a cell's side.
    static constexpr double Shift = 0.3819660113;

    // The cells beside own, on the sides within reach of the scaled point.
    template <typename Visit>
    void visitBeside(const Point3d &scaled, const Point3d &own, Visit &visit) const
    {
        const double at[3] = {scaled.x, scaled.y, scaled.z}, cell[3] = {own.x, own.y, own.z};
        double beside[3];
        for (int a = 0; a < 3; ++a) {
            const double inside = at[a] - cell[a];
            beside[a] = inside < m_reachInCells ? cell[a] - 1 : inside > 1 - m_reachInCells ? cell[a] + 1 : cell[a];
        }
        for (int combination = 1; combination < 8; ++combination) {
            double k[3];
            bool exists = true;
            for (int a = 0; a < 3; ++a) {
                const bool side = combination & (1 << a);
                exists = exists && (!side || beside[a] != cell[a]);
                k[a] = side ? beside[a] : cell[a];
            }
            if (exists)
                visitSlot(slotOf(k[0], k[1], k[2]), visit);
        }
    }

    template <typename Visit>
    void visitSlot(std::size_t slot, Visit &visit) const
    {
        for (std::uint32_t n = m_heads[slot]; n != None; n = m_previous[n])
            if (visit(n))
                return;
    }

    void list(std::size_t slot, std::uint32_t number)
    {
        m_previous[number] = m_heads[slot];
        m_heads[slot] = number;
    }

    // The cell along one axis, a whole number as a double (so that any coordinate has
    // one; a NaN gives NaN).
    double cellOf(double coordinate) const { return wholeBelow(coordinate * m_cellsPerUnit + Shift); }

    // std::floor without the call where the value fits a 64-bit integer.
    static double wholeBelow(double value)
    {
        if (std::fabs(value) < 1e15) {
            const double whole = double(std::int64_t(value));
            return whole > value ? whole - 1 : whole;
        }
        return std::floor(value);
    }

    static std::uint64_t bitsOf(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    static std::uint64_t rotate(std::uint64_t bits, int by) { return bits << by | bits >> (64 - by); }

    // The cell's three whole numbers folded together, then spread by a 64-bit finaliser.
    std::size_t slotOf(double kx, double ky, double kz) const
    {
        std::uint64_t h = bitsOf(kx) ^ rotate(bitsOf(ky), 21) ^ rotate(bitsOf(kz), 42);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        return std::size_t(h >> (64 - m_bits));
    }

    std::vector<std::uint32_t> m_heads;    // per slot: the point listed last, or None
    std::vector<std::uint32_t> m_previous; // per point: the one listed before it in its slot
    int m_bits = 6;                        // 2^m_bits slots
    double m_cellsPerUnit = 1;
    double m_reachInCells = 0;
};

} // namespace SupportGen
