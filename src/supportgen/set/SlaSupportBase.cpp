// The base the supports stand on, in one of two shapes, and the export of all supports.
//
// The rectangular plate is a box of 8 vertices and 12 triangles that the set keeps and
// draws with the supports. The outline-following slab is made only for export: each base
// triangle of the surfaces' outlines gives a bottom and a top facet, and each of its sides
// that lies on an outline loop a wall of two facets. Every side of a loop is marked and no
// bridge is, so the walls close the slab whatever slot of a triangle a loop side took.

#include "SlaSupport.h"

#include "OwnedRecords.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "StlObject.h"
#include "SupportFacet.h"
#include "SupportSurface.h"
#include "Triangle2D.h"
#include "VLOG.h"

#include <algorithm>
#include <cmath>

namespace {

// A lower plate edge that would fall below the platform's origin stays just above it.
constexpr double LowestPlateCoordinate = 1e-6;

// The plate's corners by vertex number: x, y from the rectangle, z bottom or top.
struct PlateCorner
{
    bool maxX;
    bool maxY;
    bool top;
};
constexpr PlateCorner PlateCorners[8] = {{false, false, false}, {false, false, true}, {true, false, false},
                                         {true, false, true},   {true, true, false},  {true, true, true},
                                         {false, true, false},  {false, true, true}};
// Bottom, top, then the sides y = ymin, x = xmax, y = ymax, x = xmin; all wound outward.
constexpr int PlateTriangles[12][3] = {{0, 4, 2}, {0, 6, 4}, {1, 3, 5}, {1, 5, 7}, {0, 2, 3}, {0, 3, 1},
                                       {2, 4, 5}, {2, 5, 3}, {4, 6, 7}, {4, 7, 5}, {6, 0, 1}, {6, 1, 7}};

struct Rectangle
{
    double xmin, ymin, xmax, ymax;

    void include(const Point3d &p)
    {
        xmin = std::min(xmin, p.x);
        ymin = std::min(ymin, p.y);
        xmax = std::max(xmax, p.x);
        ymax = std::max(ymax, p.y);
    }
};

Point3d at(const Point2D &p, double z)
{
    return Point3d(p.x, p.y, z);
}

// The two facets standing on side p to q of a clockwise base triangle, facing out.
void appendSideWall(std::vector<SupportFacet *> &out, const Point2D &p, const Point2D &q, double top)
{
    Point3d normal(p.y - q.y, q.x - p.x, 0);
    const double length = std::hypot(normal.x, normal.y);
    if (length > 0)
        normal = Point3d(normal.x / length, normal.y / length, 0);
    SupportGen::appendFacet(out, normal, at(p, 0), at(p, top), at(q, top));
    SupportGen::appendFacet(out, normal, at(p, 0), at(q, top), at(q, 0));
}

void appendSlabPiece(std::vector<SupportFacet *> &out, const SupportGen::Triangle2D &t, double top)
{
    const Point2D &a = t.vertex(0);
    const Point2D &b = t.vertex(1);
    const Point2D &c = t.vertex(2);
    SupportGen::appendFacet(out, Point3d(0, 0, -1), at(a, 0), at(b, 0), at(c, 0));
    SupportGen::appendFacet(out, Point3d(0, 0, 1), at(c, top), at(b, top), at(a, top));
    for (int side = 0; side < 3; ++side)
        if (t.isOutlineSide(side))
            appendSideWall(out, t.vertex(side), t.vertex((side + 1) % 3), top);
}

} // namespace

bool SlaSupport::baseThicknessUsable() const
{
    if (std::isfinite(baseThickness) && baseThickness != 0)
        return true;
    VLOG_AT(VLOG::Warn) << "Base support: thickness " << baseThickness
                        << " is not a finite length other than 0; no base built";
    return false;
}

void SlaSupport::clearBasePlate()
{
    SupportGen::deleteRecords(m_baseVertices);
    SupportGen::deleteRecords(m_baseTriangles);
}

void SlaSupport::buildBasePlate()
{
    clearBasePlate();
    if (!addBase || !m_owner || !baseThicknessUsable())
        return;
    const Point3d &low = *m_owner->boundingBoxMin();
    const Point3d &high = *m_owner->boundingBoxMax();
    Rectangle r{low.x, low.y, high.x, high.y};
    double margin = 0;
    for (const SupportSurface *surface : m_surfaces) {
        r.include(surface->boundsMin());
        r.include(surface->boundsMax());
        margin = std::max(margin, surface->volumeThickness());
    }
    r = {r.xmin - margin, r.ymin - margin, r.xmax + margin, r.ymax + margin};
    if (r.xmin < 0)
        r.xmin = LowestPlateCoordinate;
    if (r.ymin < 0)
        r.ymin = LowestPlateCoordinate;

    m_baseVertices.reserve(8);
    for (const PlateCorner &corner : PlateCorners)
        m_baseVertices.push_back(new SlaVertex(Point3d(corner.maxX ? r.xmax : r.xmin, corner.maxY ? r.ymax : r.ymin,
                                                       corner.top ? baseThickness : 0)));
    m_baseTriangles.reserve(12);
    for (const int(&t)[3] : PlateTriangles)
        m_baseTriangles.push_back(
            new SupportGen::SlaTriangle(m_baseVertices[t[0]], m_baseVertices[t[1]], m_baseVertices[t[2]]));
}

int SlaSupport::exportBaseSupport(std::vector<SupportFacet *> &out)
{
    if (m_baseTriangles.empty() || m_surfaces.empty())
        return 0;
    buildBasePlate();
    SupportGen::appendFacets(out, m_baseTriangles);
    return 0;
}

void SlaSupport::collectOutlineTriangles(std::vector<const SupportGen::Triangle2D *> &out)
{
    if (!addBase || !alignSurfaces)
        return;
    for (SupportSurface *surface : m_surfaces) {
        const int type = surface->supportType();
        if (type >= SupportSurface::TypeScaffold && type <= SupportSurface::TypeShoring)
            surface->collectOutlineTriangles(out);
    }
}

int SlaSupport::buildBaseSupport(std::vector<SupportFacet *> &out)
{
    if (!baseThicknessUsable())
        return 0;
    std::vector<const SupportGen::Triangle2D *> base;
    collectOutlineTriangles(base);
    for (const SupportGen::Triangle2D *t : base)
        appendSlabPiece(out, *t, baseThickness);
    return 0;
}

int SlaSupport::collectVolumeSupport(std::vector<SupportFacet *> &out) const
{
    for (const SupportSurface *surface : m_surfaces)
        surface->exportGeometry(out);
    // Every support is written: hand the growth room back, so the list holds one slot a facet.
    out.shrink_to_fit();
    return 0;
}
