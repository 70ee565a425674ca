/*
 * Lays three families of axis-parallel rays over an enlarged box and translates between
 * coordinates, line indices, (row, column) pairs and grid-wide ray numbers. prepare settles the
 * line counts, which fix the family sizes and the row-by-row layout that the lookups depend on.
 * Line counts and ray blocks must therefore change together; release empties both but keeps the
 * box, cell size and offset.
 */
#include "OffsetGrid.h"

#include "GridAxes.h"
#include "HugePages.h"
#include "MemoryCheckHook.h"
#include "ParallelLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

using GridAxes::after;
using GridAxes::component;
using GridAxes::next;

namespace {

// The margin, in offsets, that keeps every plane and ray the offset pass touches inside.
constexpr double MarginInOffsets = 2.5;
// What the memory check is asked for per ray: the ray record and its share of the rest.
constexpr std::uint64_t BytesPerRay = 64;
// Setting up one ray costs about this many light items.
constexpr std::size_t RayWeight = 8;
// Large ray blocks start and end on huge-page bounds.
constexpr std::size_t RayBlockAlignment = std::size_t(2) << 20;

bool isPositiveFinite(double x)
{
    return std::isfinite(x) && x > 0;
}

bool isValidBox(const Point3d &min, const Point3d &max)
{
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(component(min, k)) || !std::isfinite(component(max, k))
            || component(min, k) > component(max, k))
            return false;
    return true;
}

} // namespace

// Works on copies until the checks have passed, so a refusal leaves an earlier grid intact.
// Success stores the enlarged box, hence a second call without new setMin and setMax enlarges it
// again.
bool OffsetGrid::prepare()
{
    if (!isPositiveFinite(m_cellSize) || !isPositiveFinite(m_offset) || !isValidBox(m_min, m_max))
        return false;
    const double margin = MarginInOffsets * m_offset;
    const Point3d min = m_min.minusScalar(margin);
    Point3d max = m_max.plusScalar(margin);
    double lines[3];
    for (int k = 0; k < 3; ++k) {
        // Box 0 to 10, offset 1 and cell 0.5 give −2.5 to 12.5, so 15 / 0.5 + 1 = 31 lines.
        lines[k] = std::trunc((component(max, k) - component(min, k)) / m_cellSize) + 1;
        // Negated so that NaN is refused along with infinity, before the conversion to an integer.
        if (!(lines[k] < double(std::numeric_limits<std::uint32_t>::max())))
            return false;
    }
    // In 64 bits: a tiny cell asks for about 10^16 rays.
    const double rays = lines[0] * lines[1] + lines[1] * lines[2] + lines[2] * lines[0];
    if (!(rays < double(std::numeric_limits<std::uint32_t>::max())))
        return false;
    if (memoryCheckRefuses(std::uint64_t(rays) * BytesPerRay))
        return false;

    release();
    for (int k = 0; k < 3; ++k) {
        m_lines[k] = std::uint32_t(lines[k]);
        component(max, k) = component(min, k) + lines[k] * m_cellSize;
    }
    m_min = min;
    m_max = max;
    for (int a = 0; a < 3; ++a) {
        setUpRays(a);
        m_contours[a].assign(m_lines[a], PlaneContours());
    }
    return true;
}

// The rays were built by placement new in raw memory, so they are destroyed one by one; free suits
// both malloc and aligned_alloc.
void OffsetGrid::RayBlockDeleter::operator()(OffsetRay *rays) const
{
    for (std::size_t i = 0; i < count; ++i)
        rays[i].~OffsetRay();
    std::free(rays);
}

OffsetGrid::RayBlock OffsetGrid::makeRays(std::size_t count)
{
    // A small grid's rays take no huge page: its whole clearing would cost more than they do.
    const std::size_t bytes = std::max<std::size_t>(count * sizeof(OffsetRay), 1);
    const bool onHugePages = bytes >= RayBlockAlignment;
    // aligned_alloc wants a multiple of the alignment: 3 MiB becomes 4 MiB.
    const std::size_t rounded = (bytes + RayBlockAlignment - 1) / RayBlockAlignment * RayBlockAlignment;
    void *memory = onHugePages ? std::aligned_alloc(RayBlockAlignment, rounded) : std::malloc(bytes);
    if (!memory)
        throw std::bad_alloc();
    // Advised before the constructors first touch the memory, since pages are assigned at that
    // moment.
    if (onHugePages)
        Platform::adviseHugePages(memory, rounded);
    auto *rays = static_cast<OffsetRay *>(memory);
    Parallel::forEach(count, [&](std::size_t i) { new (rays + i) OffsetRay; }, RayWeight);
    return RayBlock(rays, RayBlockDeleter{count});
}

void OffsetGrid::setUpRays(int a)
{
    const std::uint32_t columns = m_lines[after(a)];
    m_rays[a] = makeRays(std::size_t(m_lines[next(a)]) * columns);
    Parallel::forEach(
        m_lines[next(a)],
        [&](std::size_t r) {
            for (std::uint32_t c = 0; c < columns; ++c) {
                OffsetRay &ray = m_rays[a][r * columns + c];
                ray.setCoordinates(line(next(a), std::int64_t(r)), line(after(a), c));
                ray.setAxis(a);
            }
        },
        std::size_t(columns) * RayWeight);
}

double OffsetGrid::line(int axis, std::int64_t i) const
{
    return component(m_min, axis) + double(i) * m_cellSize;
}

std::uint64_t OffsetGrid::rayCount(int axis) const
{
    return std::uint64_t(m_lines[next(axis)]) * m_lines[after(axis)];
}

std::uint64_t OffsetGrid::totalRayCount() const
{
    return rayCount(0) + rayCount(1) + rayCount(2);
}

OffsetRay &OffsetGrid::ray(int axis, std::uint32_t row, std::uint32_t column) const
{
    return m_rays[axis][std::size_t(row) * m_lines[after(axis)] + column];
}

OffsetRay *OffsetGrid::rayOrNull(int axis, std::int64_t row, std::int64_t column) const
{
    if (!isPrepared() || row < 0 || column < 0 || row >= m_lines[next(axis)] || column >= m_lines[after(axis)])
        return nullptr;
    return &ray(axis, std::uint32_t(row), std::uint32_t(column));
}

// Adds the sizes of the families visited earlier to the place within its own; rayByNumber undoes
// this. With 2, 3 and 4 lines along x, y and z there are 6 z-rays, so x-ray (1, 2) is number 6 + 1
// · 4 + 2 = 12. The result fits 32 bits because prepare refuses larger grids.
std::uint32_t OffsetGrid::rayNumber(int axis, std::uint32_t row, std::uint32_t column) const
{
    std::uint64_t base = 0;
    for (int family : GridAxes::FamilyOrder) {
        if (family == axis)
            break;
        base += rayCount(family);
    }
    return std::uint32_t(base + std::uint64_t(row) * m_lines[after(axis)] + column);
}

OffsetRay &OffsetGrid::rayByNumber(std::uint32_t number) const
{
    std::uint64_t n = number;
    for (int family : GridAxes::FamilyOrder) {
        if (n < rayCount(family))
            return m_rays[family][n];
        n -= rayCount(family);
    }
    return m_rays[GridAxes::FamilyOrder[2]][n]; // not reached for a valid number
}

std::uint64_t OffsetGrid::intervalCount() const
{
    std::uint64_t total = 0;
    for (int a = 0; a < 3; ++a)
        if (m_rays[a])
            for (std::uint64_t i = 0; i < rayCount(a); ++i)
                total += m_rays[a][i].count();
    return total;
}

std::int64_t OffsetGrid::lineAtOrBelow(int axis, double x, double nudge) const
{
    const double i = std::floor((x - component(m_min, axis) + nudge) / m_cellSize);
    if (!(i >= 0))
        return 0;
    const double last = double(m_lines[axis]) - 1;
    return std::int64_t(i < last ? i : last);
}

// Excluding low and including high lets adjoining ranges share no line. With min 0 and cell 0.5,
// the range 1 to 2 gives from = 3 and to = 4, the lines at 1.5 and 2. On false, first and last
// stay untouched.
bool OffsetGrid::linesWithin(int axis, double low, double high, std::int64_t &first, std::int64_t &last) const
{
    double from = std::floor((low - component(m_min, axis)) / m_cellSize) + 1;
    double to = std::floor((high - component(m_min, axis)) / m_cellSize);
    if (!(from <= to))
        return false;
    from = std::max(from, 0.0);
    to = std::min(to, double(m_lines[axis]) - 1);
    if (from > to)
        return false;
    first = std::int64_t(from);
    last = std::int64_t(to);
    return true;
}

void OffsetGrid::release()
{
    for (int a = 0; a < 3; ++a) {
        // Destroys the ends too, so the loop and node lists, which hold plain pointers to them,
        // have to be emptied as well.
        m_rays[a].reset();
        m_loops[a].clear();
        m_loops[a].shrink_to_fit();
        m_contours[a].clear();
        m_contours[a].shrink_to_fit();
        // Zero counts make rayCount return 0 after a release.
        m_lines[a] = 0;
    }
    m_nodes.clear();
    m_nodes.shrink_to_fit();
    std::vector<TriangleIndices>().swap(m_faces);
}
