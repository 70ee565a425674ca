// The marked regions of a support surface. The user marks the triangles a surface
// should hold; each connected run of marked, down-facing triangles becomes one region
// with the edges that bound it. A region grows breadth first across edges to the
// neighbour in the same shell, whatever the edge's kind, and unmarks every triangle it
// looks at, so each marked triangle seeds or joins at most one region. Pass state 1
// tells the triangles already taken into the region being grown; it is cleared when the
// region is finished. Soft-deleted triangles keep their mark (an undo restores them as
// they were, and the shells count live marks only): they neither join nor get
// unmarked, and bound the region.
//
// Two collections share the grower: the regrowth of a surface being edited
// (collectSurfaceTriangles), which takes triangles facing down only a little, and a new
// surface made from the marked triangles (collectMarkedRegions), which asks a little
// more and keeps only regions larger than the set's surface filter.

#include "StlObject.h"

#include "SlaSupport.h"
#include "StlEdge.h"
#include "StlTriangle.h"

#include <algorithm>
#include <cmath>

namespace {

// A triangle whose normal's z lies above this does not face down far enough to hold
// supports: for a surface being edited, and for a new surface.
constexpr double DownFacingLimit = -0.018;
constexpr double NewSurfaceLimit = -0.08;
constexpr double Pi = 3.141592653;
constexpr int InRegion = 1;

double normalZ(const StlTriangle &t)
{
    return t.normal() ? t.normal()->z : 0.0;
}

// Free, or already in the surface being collected.
bool isFreeFor(const StlTriangle &t, std::uint32_t surfaceId)
{
    return t.surfaceNumber() == 0 || t.surfaceNumber() == surfaceId;
}

// For a live triangle.
bool canJoin(const StlTriangle &t, std::uint32_t surfaceId, double limit)
{
    return isFreeFor(t, surfaceId) && !(normalZ(t) > limit);
}

void takeIntoRegion(StlTriangle &t, std::uint32_t surfaceId, std::vector<StlTriangle *> &region)
{
    t.setSurfaceNumber(surfaceId);
    t.setPassState(InRegion);
    region.push_back(&t);
}

} // namespace

int StlObject::collectSurfaceTriangles(std::vector<std::vector<StlTriangle *>> &regions,
                                       std::vector<std::vector<StlEdge *>> &boundaries, std::uint32_t surfaceId)
{
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        StlTriangle *t = m_triangles[i];
        if (t->isDeleted() || !t->isMarked())
            continue;
        if (!canJoin(*t, surfaceId, DownFacingLimit)) {
            t->setMarked(false);
            continue;
        }
        regions.emplace_back();
        boundaries.emplace_back();
        growSurfaceRegion(t, regions.back(), boundaries.back(), surfaceId);
    }
    return 0;
}

void StlObject::growSurfaceRegion(StlTriangle *seed, std::vector<StlTriangle *> &region,
                                  std::vector<StlEdge *> &boundary, std::uint32_t surfaceId)
{
    growRegionBelow(seed, region, boundary, surfaceId, DownFacingLimit);
}

void StlObject::growRegionBelow(StlTriangle *seed, std::vector<StlTriangle *> &region,
                                std::vector<StlEdge *> &boundary, std::uint32_t surfaceId, double limit)
{
    seed->setMarked(false);
    takeIntoRegion(*seed, surfaceId, region);
    // The region list is the work queue: triangles join at its back in visiting order.
    for (std::size_t next = 0; next < region.size(); ++next) {
        StlTriangle *v = region[next];
        for (int slot = 0; slot < 3; ++slot) {
            StlEdge *e = v->edge(slot);
            if (!e)
                continue;
            StlTriangle *g = e->neighbourInShell(v);
            if (!g || g->isDeleted()) {
                boundary.push_back(e);
            } else if (g->isMarked()) {
                g->setMarked(false);
                if (canJoin(*g, surfaceId, limit))
                    takeIntoRegion(*g, surfaceId, region);
                else
                    boundary.push_back(e);
            } else if (g->passState() != InRegion) {
                boundary.push_back(e);
            }
        }
    }
    for (StlTriangle *t : region)
        t->setPassState(0);
}

// --- a new surface from the marked regions ---------------------------------------------

double StlObject::growMarkedRegion(StlTriangle *seed, std::vector<StlTriangle *> &region,
                                   std::vector<StlEdge *> &boundary, std::uint32_t surfaceId, double &zmax)
{
    growRegionBelow(seed, region, boundary, surfaceId, NewSurfaceLimit);
    double area = 0;
    for (const StlTriangle *t : region) {
        area += t->area();
        zmax = std::max(zmax, normalZ(*t));
    }
    return area;
}

int StlObject::collectMarkedRegions()
{
    const std::uint32_t number = std::uint32_t(m_supportSet->surfaceCount()) + 1;
    const double minArea = m_supportSet->surfaceFilter();
    double zmax = -1;
    std::vector<std::vector<StlTriangle *>> regions;
    std::vector<std::vector<StlEdge *>> boundaries;
    std::vector<StlTriangle *> region;
    std::vector<StlEdge *> boundary;
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        StlTriangle *t = m_triangles[i];
        if (t->isDeleted() || !t->isMarked())
            continue;
        if (t->surfaceNumber() != 0 || !canJoin(*t, number, NewSurfaceLimit)) {
            t->setMarked(false);
            continue;
        }
        region.clear();
        boundary.clear();
        if (growMarkedRegion(t, region, boundary, number, zmax) > minArea) {
            regions.push_back(region);
            boundaries.push_back(boundary);
        } else {
            for (StlTriangle *dropped : region)
                dropped->setSurfaceNumber(0);
        }
    }
    if (regions.empty())
        return -1;
    const double angle = std::acos(std::min(1.0, std::fabs(zmax))) * 180 / Pi;
    m_supportSet->newSurfaceFromMarkedTriangles(regions, boundaries, angle);
    return int(number) - 1;
}
