#include "StlObject.h"

#include "HugePages.h"
#include "ParallelLoop.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <new>

// The triangles are made and measured on the cores, each into its own slot; their shares
// of the sums are then added on one thread in triangle order, so that the area and volume
// come out as a pass in file order gives them, bit for bit.

namespace {

// A triangle's making: three corners, a cross product and a square root, in light items.
constexpr std::size_t TriangleWeight = 24;
// A vertex's share of listing its triangles, in light items.
constexpr std::size_t CornerListWeight = 16;
// The shares are worked out this many triangles at a time, so that a few megabytes of
// them are used again and again rather than a list of them all taken fresh.
constexpr std::size_t ShareWindow = std::size_t(1) << 18;

// A triangle's share of the sums: twice its area and six times its volume about the
// reference; both 0 for a deleted one.
struct IndexedShare
{
    double doubleArea;
    double sixVolume;
};

bool isFinite(const StlVertex &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The triangle's unit normal and its share, or its deleted bit.
IndexedShare measureIndexedTriangle(StlTriangle &triangle, const Point3d &reference)
{
    const StlVertex &a = *triangle.vertex(0), &b = *triangle.vertex(1), &c = *triangle.vertex(2);
    const Point3d pa = a.position();
    Point3d normal = (b.position() - pa).cross(c.position() - pa);
    // A corner that is not finite would make every sum meaningless: such a triangle is
    // kept, deleted, like one without area.
    const bool finite = isFinite(a) && isFinite(b) && isFinite(c);
    const double length = finite ? normal.normalizeByLength() : 0;
    triangle.setNormal(finite ? normal : Point3d());
    if (length == 0) {
        triangle.setDeleted(true);
        return {0, 0};
    }
    return {length, (pa - reference).dot(normal) * length};
}

} // namespace

void StlObject::addIndexedTriangles(const std::vector<std::uint32_t> &corners, const Point3d &reference)
{
    const std::size_t count = corners.size() / 3;
    if (count > std::size_t(UINT32_MAX - m_triangleCount))
        throw std::bad_alloc();
    const std::uint32_t first = m_triangleCount;
    reserveTriangles(first + std::uint32_t(count));
    StlTriangle::allocateRecords(count, reinterpret_cast<void **>(m_triangles + first));
    Platform::UnwrittenList<IndexedShare> shares =
        Platform::unwrittenListOnHugePages<IndexedShare>(std::min(count, ShareWindow));
    for (std::size_t from = 0; from < count; from += ShareWindow) {
        const std::size_t n = std::min(ShareWindow, count - from);
        Parallel::forEach(
            n,
            [&](std::size_t j) {
                const std::size_t k = from + j;
                auto *triangle = new (m_triangles[first + k]) StlTriangle();
                triangle->setIndex(static_cast<int>(first + k));
                for (int i = 0; i < 3; ++i)
                    triangle->setVertex(i, m_vertices[corners[3 * k + std::size_t(i)]]);
                shares[j] = measureIndexedTriangle(*triangle, reference);
            },
            TriangleWeight);
        for (std::size_t j = 0; j < n; ++j)
            countFacet(shares[j].doubleArea, shares[j].sixVolume);
    }
    m_triangleCount = first + std::uint32_t(count);
    listTrianglesAtCorners(corners.data(), corners.size(), first);
}

void StlObject::listTrianglesAtCorners(const std::uint32_t *cornerVertex, std::size_t cornerCount,
                                       std::uint32_t firstTriangle)
{
    // Each core walks all corners and lists those of its own range of vertices, so no
    // two touch one vertex.
    const Parallel::Blocks ranges = Parallel::blocksFor(m_vertices.size(), CornerListWeight);
    Parallel::forEachBlock(ranges, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t corner = 0; corner < cornerCount; ++corner) {
            const std::uint32_t v = cornerVertex[corner];
            if (v != NoCorner && v >= begin && v < end)
                m_vertices[v]->addTriangle(m_triangles[firstTriangle + corner / 3]);
        }
    });
}
