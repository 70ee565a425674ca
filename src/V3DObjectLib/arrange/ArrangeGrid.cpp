#include "ArrangeGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

// Decoding is a greedy first fit: the scan over positions stops at the first that fits,
// and within a position at the first occupied platform cell under the footprint. Only
// positions where the box of the footprint's occupied cells lands inside the platform
// are tried, which is where the full count test can succeed; the order of the rest is
// the anti-diagonal order from the corner, so the placement is the same.

namespace {

// Grids of more cells than this are refused rather than indexed past 32 bits.
constexpr double MostCells = 2147483647.0;
// Gene positions beyond this many cells are clamped: far outside any grid either way.
constexpr double FarOutside = 1099511627776.0;

bool isPositiveSize(double v) { return v > 0 && std::isfinite(v); }

// Whether any of the n bytes is set, eight at a time.
bool anySet(const std::uint8_t *bytes, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word)
            return true;
    }
    for (; i < n; ++i)
        if (bytes[i])
            return true;
    return false;
}

std::int64_t cellOffset(double cells)
{
    const double whole = std::trunc(cells);
    if (!(whole > -FarOutside))
        return -static_cast<std::int64_t>(FarOutside);
    if (!(whole < FarOutside))
        return static_cast<std::int64_t>(FarOutside);
    return static_cast<std::int64_t>(whole);
}

} // namespace

void ArrangeGrid::addPart(StlObject *object, const Point3d &min, const Point3d &max, const Matrix4d *transform)
{
    m_parts.push_back(transform ? std::make_unique<ArrangeFootprint>(object, min, max, transform)
                                : std::make_unique<ArrangeFootprint>(object, min, max));
    ++m_partCount;
}

void ArrangeGrid::sizeGrid()
{
    m_cellSize = m_gridStep * 0.5;
    std::vector<std::uint8_t>().swap(m_cells);
    m_columns = m_rows = 0;
    if (!isPositiveSize(m_width) || !isPositiveSize(m_depth) || !isPositiveSize(m_gridStep)
        || !std::isfinite(m_spacing))
        return;
    const double columns = std::trunc((m_width - m_spacing) / m_cellSize);
    const double rows = std::trunc((m_depth - m_spacing) / m_cellSize);
    if (!(columns >= 1) || !(rows >= 1) || !(columns * rows <= MostCells))
        return;
    m_columns = static_cast<std::int32_t>(columns);
    m_rows = static_cast<std::int32_t>(rows);
}

void ArrangeGrid::clearCells()
{
    if (!hasGrid())
        return;
    const std::size_t size = std::size_t(m_columns) * std::size_t(m_rows);
    if (m_cells.size() != size)
        m_cells.assign(size, 0);
    else
        std::fill(m_cells.begin(), m_cells.end(), std::uint8_t(0));
}

void ArrangeGrid::build()
{
    sizeGrid();
    clearCells();
    for (auto &part : m_parts) {
        part->setCellSize(m_cellSize);
        part->build();
        m_totalOccupied += part->occupiedCount();
    }
}

// Each new part goes in front of the parts no larger than itself, as the decoder has
// always inserted them; that is a sort by size, ties by the later index.
std::vector<int> ArrangeGrid::largestFirst(const std::vector<double> &sizes)
{
    std::vector<int> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return sizes[a] != sizes[b] ? sizes[a] > sizes[b] : a > b; });
    return order;
}

bool ArrangeGrid::fits(const ArrangeFootprint &part, std::int64_t row, std::int64_t column) const
{
    if (part.occupiedCount() == 0)
        return true;
    if (row + part.firstOccupiedRow() < 0 || row + part.lastOccupiedRow() >= m_rows
        || column + part.firstOccupiedColumn() < 0 || column + part.lastOccupiedColumn() >= m_columns)
        return false;
    for (const ArrangeFootprint::Run &run : part.runs()) {
        const std::size_t at = std::size_t(row + run.row) * std::size_t(m_columns) + std::size_t(column + run.start);
        if (anySet(&m_cells[at], run.length))
            return false;
    }
    return true;
}

ArrangeGrid::Placement ArrangeGrid::firstFit(const ArrangeFootprint &part) const
{
    if (part.occupiedCount() == 0)
        return {0, 0, true};
    // The last row and column where the occupied box still lands inside.
    const std::int64_t lastRow = std::int64_t(m_rows) - 1 - part.lastOccupiedRow();
    const std::int64_t lastColumn = std::int64_t(m_columns) - 1 - part.lastOccupiedColumn();
    for (std::int64_t d = 0; d <= lastRow + lastColumn; ++d)
        for (std::int64_t r = std::max<std::int64_t>(0, d - lastColumn); r <= std::min(d, lastRow); ++r)
            if (fits(part, r, d - r))
                return {r, d - r, true};
    return {std::int64_t(m_rows) + 1, m_columns, false};
}

void ArrangeGrid::write(const ArrangeFootprint &part, std::int64_t row, std::int64_t column)
{
    for (const ArrangeFootprint::Run &run : part.runs()) {
        const std::int64_t r = row + run.row;
        if (r < 0 || r >= m_rows)
            continue;
        const std::int64_t from = std::max<std::int64_t>(column + run.start, 0);
        const std::int64_t to = std::min<std::int64_t>(column + run.start + run.length, m_columns);
        if (from < to)
            std::memset(&m_cells[std::size_t(r) * std::size_t(m_columns) + std::size_t(from)], 1,
                        std::size_t(to - from));
    }
}

std::unique_ptr<ArrangeCandidate> ArrangeGrid::decode(const ArrangeCandidate &)
{
    auto result = std::make_unique<ArrangeCandidate>(2 * m_partCount);
    double *genes = result->genes();
    std::fill_n(genes, result->geneCount(), 0.0);
    m_placements.assign(m_parts.size(), Placement());
    if (m_parts.empty() || !hasGrid())
        return result;
    clearCells();
    std::vector<double> sizes;
    for (const auto &part : m_parts)
        sizes.push_back(double(part->rows()) * double(part->columns()));
    const std::vector<int> order = largestFirst(sizes);
    const ArrangeFootprint &first = *m_parts[order[0]];
    m_placements[order[0]] = {0, 0, fits(first, 0, 0)};
    write(first, 0, 0);
    for (std::size_t k = 1; k < order.size(); ++k) {
        const int p = order[k];
        const Placement at = firstFit(*m_parts[p]);
        m_placements[p] = at;
        genes[2 * p] = (double(at.column) + 0.1) / m_columns;
        genes[2 * p + 1] = (double(at.row) + 0.1) / m_rows;
        write(*m_parts[p], at.row, at.column);
    }
    return result;
}

std::unique_ptr<ArrangeCandidate> ArrangeGrid::decodeEnlarged(int factor, const ArrangeCandidate &candidate)
{
    std::vector<std::uint8_t>().swap(m_cells);
    const double columns = double(m_columns) * factor, rows = double(m_rows) * factor;
    if (factor > 0 && columns * rows <= MostCells) {
        m_columns = static_cast<std::int32_t>(columns);
        m_rows = static_cast<std::int32_t>(rows);
    } else {
        m_columns = m_rows = 0;
    }
    std::unique_ptr<ArrangeCandidate> result = decode(candidate);
    result->setOffset(0, 0);
    std::vector<std::uint8_t>().swap(m_cells);
    return result;
}

double ArrangeGrid::evaluate(ArrangeCandidate &candidate)
{
    candidate.setOffset(0, 0);
    if (m_parts.empty() || !hasGrid() || candidate.geneCount() < 2 * m_partCount)
        return 0;
    clearCells();
    const double *genes = candidate.genes();
    double right = m_parts[0]->columns() + m_columns * genes[0];
    double top = m_parts[0]->rows() + m_rows * genes[1];
    double left = genes[0], bottom = genes[1];
    for (int p = 0; p < m_partCount; ++p) {
        const double x = genes[2 * p], y = genes[2 * p + 1];
        const ArrangeFootprint &part = *m_parts[p];
        write(part, cellOffset(m_rows * y), cellOffset(m_columns * x));
        right = std::max(right, part.columns() + m_columns * x);
        top = std::max(top, part.rows() + m_rows * y);
        left = std::min(left, x);
        bottom = std::min(bottom, y);
    }
    const double occupied = double(std::count(m_cells.begin(), m_cells.end(), std::uint8_t(1)));
    if (!(right <= m_columns + 2) || !(top <= m_rows + 2) || !std::isfinite(left) || !std::isfinite(bottom))
        return 0;
    // The smallest x gene shifts both axes, as the layout has always been centred.
    candidate.setOffset((left + m_columns - right) * m_cellSize * 0.5, (left + m_rows - top) * m_cellSize * 0.5);
    return occupied - (top - bottom) * (right - left) / (double(m_rows) * double(m_columns));
}

void ArrangeGrid::clear()
{
    m_parts.clear();
    m_partCount = 0;
    std::vector<std::uint8_t>().swap(m_cells);
    m_placements.clear();
}
