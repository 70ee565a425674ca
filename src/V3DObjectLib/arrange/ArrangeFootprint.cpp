#include "ArrangeFootprint.h"

#include "StlObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

// A footprint is sampled cell by cell at the cell's lower corner, and every hit marks its
// eight neighbours too, so that parts keep at least one cell apart and a sample that
// falls just beside a thin wall does not leave a gap. The angle search turns the
// occupied cells' indices; each turned coordinate is linear in the column within a row,
// and rounding keeps it monotone, so a row's extremes lie at its first and last
// occupied cell and only those two are turned.

namespace {

constexpr double DegreeStep = 0.017453292519943295;
constexpr double HalfTurn = 3.141592653589793;
// Grids of more cells than this are refused rather than indexed past 32 bits.
constexpr double MostCells = 2147483647.0;

// trunc((2c + extent) / c), or -1 when that is not a usable count.
double cellsAcross(double extent, double c)
{
    const double n = std::trunc((2 * c + extent) / c);
    return std::isfinite(n) && n >= 0 ? n : -1;
}

struct TurnedBox
{
    double minX = std::numeric_limits<double>::max(), maxX = -std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max(), maxY = -std::numeric_limits<double>::max();

    void add(double x, double y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    double area() const { return (maxY - minY) * (maxX - minX); }
};

} // namespace

ArrangeFootprint::ArrangeFootprint(StlObject *object, const Point3d &min, const Point3d &max)
    : m_object(object), m_min(min), m_max(max)
{
}

ArrangeFootprint::ArrangeFootprint(StlObject *object, const Point3d &min, const Point3d &max,
                                   const Matrix4d *transform)
    : m_hasTransform(transform != nullptr), m_transform(transform), m_object(object), m_min(min), m_max(max)
{
}

bool ArrangeFootprint::allocateCells()
{
    std::vector<std::uint8_t>().swap(m_cells);
    m_columns = m_rows = 0;
    const double c = m_cellSize;
    if (!(c > 0) || !std::isfinite(c))
        return false;
    const double columns = cellsAcross(m_max.x - m_min.x, c);
    const double rows = cellsAcross(m_max.y - m_min.y, c);
    if (columns < 0 || rows < 0 || columns * rows > MostCells)
        return false;
    m_columns = static_cast<std::uint32_t>(columns);
    m_rows = static_cast<std::uint32_t>(rows);
    m_cells.assign(std::size_t(m_columns) * m_rows, 0);
    return true;
}

void ArrangeFootprint::markAround(std::uint32_t row, std::uint32_t column)
{
    for (std::uint32_t i = row - 1; i <= row + 1; ++i)
        std::fill_n(&m_cells[std::size_t(i) * m_columns + column - 1], 3, std::uint8_t(1));
}

void ArrangeFootprint::sampleSquares()
{
    const double c = m_cellSize;
    for (std::uint32_t i = 1; i + 1 < m_rows; ++i)
        for (std::uint32_t j = 1; j + 1 < m_columns; ++j)
            if (m_object->footprintTouches(c, static_cast<float>((j - 1) * c), static_cast<float>((i - 1) * c)))
                markAround(i, j);
}

void ArrangeFootprint::sampleLines()
{
    const double c = m_cellSize;
    const Matrix4d &t = *m_transform;
    const double smallestScale = std::min({t(0, 0), t(1, 1), t(2, 2)});
    const double step = smallestScale > 0 ? c / smallestScale : c;
    Matrix4d inverse = t;
    inverse.inverse();
    const Point3d direction = inverse.mapVector({0, 0, 1});
    for (std::uint32_t i = 1; i + 1 < m_rows; ++i)
        for (std::uint32_t j = 1; j + 1 < m_columns; ++j) {
            const Point3d start = inverse.map({m_min.x + (j - 1) * c, m_min.y + (i - 1) * c, 0});
            double marchStep = step;
            if (m_object->steppedSegmentHit(start, direction, marchStep))
                markAround(i, j);
        }
}

void ArrangeFootprint::build()
{
    m_runs.clear();
    m_occupiedCount = 0;
    m_bestAngle = 0;
    if (allocateCells() && m_object) {
        if (m_object->hasSliceStack())
            m_object->rasterSliceFootprint(m_cells.data(), m_columns, m_rows, m_min.x, m_min.y, m_cellSize,
                                           m_transform);
        else if (m_transform)
            sampleLines();
        else
            sampleSquares();
    }
    collectRuns();
    findBestAngle();
    m_occupiedCount = static_cast<int>(std::count(m_cells.begin(), m_cells.end(), std::uint8_t(1)));
}

void ArrangeFootprint::collectRuns()
{
    m_runs.clear();
    m_firstRow = m_firstColumn = std::numeric_limits<std::uint32_t>::max();
    m_lastRow = m_lastColumn = 0;
    for (std::uint32_t i = 0; i < m_rows; ++i) {
        const std::uint8_t *row = &m_cells[std::size_t(i) * m_columns];
        for (std::uint32_t j = 0; j < m_columns;) {
            if (!row[j]) {
                ++j;
                continue;
            }
            const std::uint32_t start = j;
            while (j < m_columns && row[j])
                ++j;
            m_runs.push_back({i, start, j - start});
            m_firstRow = std::min(m_firstRow, i);
            m_lastRow = i;
            m_firstColumn = std::min(m_firstColumn, start);
            m_lastColumn = std::max(m_lastColumn, j - 1);
        }
    }
}

void ArrangeFootprint::findBestAngle()
{
    double bestArea = double(m_rows) * double(m_columns);
    double best = 0;
    // Each row's first and last occupied cell, from the runs.
    std::vector<std::uint32_t> ends;
    for (std::size_t k = 0; k < m_runs.size();) {
        const std::uint32_t row = m_runs[k].row;
        const std::uint32_t first = m_runs[k].start;
        while (k + 1 < m_runs.size() && m_runs[k + 1].row == row)
            ++k;
        ends.insert(ends.end(), {row, first, m_runs[k].start + m_runs[k].length - 1});
        ++k;
    }
    for (double angle = DegreeStep; angle < HalfTurn; angle += DegreeStep) {
        const double cosine = std::cos(angle), sine = std::sin(angle);
        TurnedBox box;
        for (std::size_t k = 0; k < ends.size(); k += 3) {
            const double i = ends[k];
            for (const double j : {double(ends[k + 1]), double(ends[k + 2])})
                box.add(cosine * i - sine * j, cosine * j + sine * i);
        }
        const double area = box.area();
        if (area < bestArea) {
            bestArea = area;
            best = angle;
        }
    }
    m_bestAngle = best * 180 / HalfTurn;
}
