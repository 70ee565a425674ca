/*
 * Counts the overhang points of a mesh and, among them, those with no support corner close enough.
 * The facet corners are first sorted into cells, then each grid position is sent upward, its
 * lowest hit kept and that hit's surface tested for a type and for the rim. Points that pass both
 * tests reach the corner lookup, so unsupported can't exceed overhangPoints. The mesh must already
 * have its support set and bounding box.
 */
#include "MeshBenchSupportCoverage.h"

#include "GeometryTests2d.h"
#include "SlaSupport.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "SupportFacet.h"
#include "SupportSurface.h"
#include "SurfaceOutline.h"

#include <cmath>
#include <set>
#include <unordered_map>

namespace {

constexpr double GridStep = 0.5;
// Points this near an outline edge lie on the surface's rim, where no support is due.
constexpr double RimWidth = 0.25;
constexpr double SupportReach = 5.0;
constexpr double SupportBelow = 2.0;
constexpr double SupportAbove = 0.2;

// The support corners by cells of SupportReach in plan, so that a point looks at the
// nine cells around its own.
class CornerGrid
{
public:
    explicit CornerGrid(const std::vector<SupportFacet *> &facets)
    {
        // Corners alone are stored, so a large facet passing close by with distant corners doesn't
        // count. A corner shared by several facets is stored once for each, which costs time but
        // not correctness.
        for (const SupportFacet *f : facets)
            for (const float *c : f->corners)
                m_cells[key(cell(c[0]), cell(c[1]))].push_back(Point3d(c[0], c[1], c[2]));
    }

    bool anyNear(const Point3d &p) const
    {
        const std::int64_t cx = cell(p.x);
        const std::int64_t cy = cell(p.y);
        // One cell to each side is enough because a cell is as wide as the reach; narrower cells
        // would miss corners.
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto found = m_cells.find(key(cx + dx, cy + dy));
                if (found != m_cells.end())
                    for (const Point3d &c : found->second)
                        if (near(p, c))
                            return true;
            }
        return false;
    }

private:
    // Rounds down, not toward zero, so cells keep one width across the origin: 2 falls in cell 0
    // and -2 in cell -1.
    static std::int64_t cell(double v) { return std::int64_t(std::floor(v / SupportReach)); }
    // Two cells sharing a key would only mix their corners, as near() still tests real
    // coordinates.
    static std::int64_t key(std::int64_t x, std::int64_t y) { return x * 1000003 + y; }
    static bool near(const Point3d &p, const Point3d &c)
    {
        const double dx = c.x - p.x;
        const double dy = c.y - p.y;
        // The height window is lopsided: for a point at z = 10 it accepts corners from 8 to 10.2.
        return dx * dx + dy * dy <= SupportReach * SupportReach && c.z >= p.z - SupportBelow
               && c.z <= p.z + SupportAbove;
    }

    std::unordered_map<std::int64_t, std::vector<Point3d>> m_cells;
};

// The first live triangle a ray from the platform point meets going up; null when none.
const StlTriangle *firstHitAbove(const StlObject &mesh, double x, double y, double &height)
{
    std::set<StlTriangle *> hits;
    mesh.hitsAbove(Point3d(x, y, 0), hits);
    const StlTriangle *first = nullptr;
    for (const StlTriangle *t : hits) {
        const double h = t->isDeleted() ? -1 : t->heightAt(x, y);
        // A deleted triangle's -1 fails here, as does a hit below the platform. height is read
        // only once first is set, and stays untouched when nothing is hit.
        if (h >= 0 && (!first || h < height)) {
            first = t;
            height = h;
        }
    }
    return first;
}

bool onRim(const SupportSurface &surface, const Point2D &p)
{
    // Without an outline no point is on the rim, so the whole surface counts.
    if (!surface.outline())
        return false;
    for (const StlEdge *e : surface.outline()->edges()) {
        const Point2D a(e->vertex(0)->x, e->vertex(0)->y);
        const Point2D b(e->vertex(1)->x, e->vertex(1)->y);
        if (pointSegmentSquaredDistance2D(p, a, b) <= RimWidth * RimWidth)
            return true;
    }
    return false;
}

// The supported surface the triangle belongs to; null when it is in none or in one of
// type None.
const SupportSurface *typedSurfaceOf(const SlaSupport &set, const StlTriangle &t)
{
    // Triangles number surfaces from 1, the set from 0.
    const SupportSurface *surface = set.surfaceAt(int(t.surfaceNumber()) - 1);
    return surface && surface->supportType() != SupportSurface::TypeNone ? surface : nullptr;
}

} // namespace

SupportCoverage measureSupportCoverage(const StlObject &mesh, const std::vector<SupportFacet *> &supports)
{
    SupportCoverage coverage;
    const SlaSupport &set = *mesh.supportSet();
    const CornerGrid corners(supports);
    const Point3d &low = *mesh.boundingBoxMin();
    const Point3d &high = *mesh.boundingBoxMax();
    // A 10.3 mm box gives 20, hence 21 positions from 0 to 10 mm; the last 0.3 mm goes unsampled.
    const auto columns = std::int64_t(std::floor((high.x - low.x) / GridStep));
    const auto rows = std::int64_t(std::floor((high.y - low.y) / GridStep));
    for (std::int64_t i = 0; i <= columns; ++i)
        for (std::int64_t j = 0; j <= rows; ++j) {
            const double x = low.x + GridStep * double(i);
            const double y = low.y + GridStep * double(j);
            double height = 0;
            const StlTriangle *hit = firstHitAbove(mesh, x, y, height);
            const SupportSurface *surface = hit ? typedSurfaceOf(set, *hit) : nullptr;
            if (!surface || onRim(*surface, Point2D(x, y)))
                continue;
            ++coverage.overhangPoints;
            if (!corners.anyNear(Point3d(x, y, height)))
                ++coverage.unsupported;
        }
    return coverage;
}
