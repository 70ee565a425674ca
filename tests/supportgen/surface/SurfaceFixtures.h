#pragma once

#include "MeshConsistency.h"
#include "PointHelpers.h"
#include "ShelledMesh.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "StlShell.h"
#include "Support.h"
#include "SupportFacet.h"
#include "SupportSurface.h"
#include "SupportTree.h"
#include "SurfaceOutline.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

// The n x n grid turned to face down, lifted to `height` and bent into a bowl seen from
// below: z = height + curvature * r^2 around the grid's centre, so the farther a triangle
// lies from the centre the less it faces down. Corner (i, j) is vertex i + (n + 1) j;
// square (i, j) holds triangles 2 (i + n j) and 2 (i + n j) + 1.
inline MeshShape downwardBowl(int n, double curvature, double height = 10)
{
    MeshShape shape = MeshShapes::reversed(MeshShapes::grid(n));
    const double c = n / 2.0;
    for (Point3d &p : shape.positions)
        p.z = height + curvature * ((p.x - c) * (p.x - c) + (p.y - c) * (p.y - c));
    return shape;
}

inline double normalZ(const StlTriangle *t)
{
    return t->normal() ? t->normal()->z : 0.0;
}

inline double facingLimit(double angleDegrees)
{
    return -std::cos(angleDegrees * 3.141592653 / 180);
}

// A surface whose protected state the tests read and set.
class TestSurface : public SupportSurface
{
public:
    using SupportSurface::m_baseHeight;
    using SupportSurface::m_bandHigh;
    using SupportSurface::m_bandLow;
    using SupportSurface::m_bandMid;
    using SupportSurface::m_bandQ1;
    using SupportSurface::m_bandQ3;
    using SupportSurface::m_bandWidth;
    using SupportSurface::m_borderWall;
    using SupportSurface::m_createScaffoldBorder;
    using SupportSurface::m_createWallBorder;
    using SupportSurface::m_current;
    using SupportSurface::m_extraSupports;
    using SupportSurface::m_supportType;
    using SupportSurface::m_tree;
    using SupportSurface::m_wall;

    // Makes `support` the surface's support object of the type, and current.
    SupportGen::Support *useSupport(int type, std::unique_ptr<SupportGen::Support> support)
    {
        m_supportType = type;
        m_current = support.get();
        (type == TypeScaffold ? m_scaffold : type == TypeColumn ? m_column : type == TypeShoring ? m_shoring : m_wall) =
            std::move(support);
        return m_current;
    }
};

// The surface of index `index` holding every triangle of the mesh that faces further down
// than the angle (a connected region on the meshes of these tests), tagged, with its
// outline edges and the outline prepared.
template <typename Surface = TestSurface>
std::unique_ptr<Surface> surfaceOf(ShelledMesh &mesh, int index, double angleDegrees)
{
    auto surface = std::make_unique<Surface>();
    surface->setIndex(index);
    surface->setSelectionAngle(angleDegrees, true);
    std::vector<StlTriangle *> triangles;
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
        if (normalZ(mesh.triangleAt(i)) < facingLimit(angleDegrees))
            triangles.push_back(mesh.triangleAt(i));
    surface->addTriangles(triangles);
    surface->tagTriangles();
    surface->setBoundaryEdges(mesh.outlineOf(surface->surfaceId()));
    surface->prepareOutline();
    return surface;
}

inline std::set<StlEdge *> asSet(const std::vector<StlEdge *> &edges)
{
    return {edges.begin(), edges.end()};
}

// A support object whose answers the test sets; it hands out triangles of its own and
// exports one facet whose normal's x is its tag.
class FakeSupport : public SupportGen::Support
{
public:
    FakeSupport(int kind, float tag) : m_kind(kind), m_tag(tag) {}
    ~FakeSupport() override
    {
        for (SupportGen::SlaTriangle *t : m_triangles)
            delete t;
    }

    int kind() const override { return m_kind; }
    double baseDiamondWidth() const override { return diamondWidth; }
    bool hasVisibleTriangles() const override { return visible; }
    bool touchesPlatform() const override { return onPlatform; }
    int clearGeometry() override
    {
        ++cleared;
        return 0;
    }
    // One triangle, appended each call.
    int collectVisibleTriangles(std::vector<SupportGen::SlaTriangle *> &out) override
    {
        if (m_triangles.empty())
            m_triangles.push_back(new SupportGen::SlaTriangle(&m_vertex, &m_vertex, &m_vertex));
        out.push_back(m_triangles.front());
        return 0;
    }
    int exportGeometry(std::vector<SupportFacet *> &out) override
    {
        SupportGen::appendFacet(out, Point3d(m_tag, 0, 0), Point3d(), Point3d(), Point3d());
        return 0;
    }
    const SupportGen::SlaTriangle *triangle() const { return m_triangles.empty() ? nullptr : m_triangles.front(); }

    double diamondWidth = 0;
    bool visible = true;
    bool onPlatform = true;
    int cleared = 0;

private:
    int m_kind;
    float m_tag;
    SlaVertex m_vertex{Point3d()};
    std::vector<SupportGen::SlaTriangle *> m_triangles;
};

// The tags of the exported facets in order; the blocks are freed.
inline std::vector<float> exportedTags(std::vector<SupportFacet *> &facets)
{
    std::vector<float> tags;
    for (SupportFacet *f : facets) {
        tags.push_back(f->normal[0]);
        memFree(f);
    }
    facets.clear();
    return tags;
}
