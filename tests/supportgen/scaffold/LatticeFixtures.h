#pragma once

// Before any Qt header, whose `slots` keyword would rewrite the outline's headers.
#include "SurfaceFixtures.h"

#include "ColumnFixtures.h"
#include "ScaffoldFixtures.h"

#include "ContactSurfaceNode.h"
#include "MeshShapes.h"
#include "ScaffoldGround.h"
#include "SpaceDiamondNode.h"

#include <functional>
#include <map>
#include <set>

// What the lattice and panel tests share: heights the test sets, a plate whose
// downward face gives the outline, and the panels' triangles seen as a mesh.

// Heights as functions of the plan point, measured from the base height as the surface's
// are; a strut meets the object where it passes the top height at its end, unless
// `misses`.
struct FakeScaffoldGround : public SupportGen::ScaffoldGround
{
    double surfaceHeightAt(const Point3d &p) const override { return top(p); }
    double objectHeightBelow(const Point3d &p, double, double) const override { return object(p); }
    bool intersectObject(const Point3d &a, const Point3d &b, Point3d &out) const override
    {
        const double level = top(b);
        if (misses || !((a.z - level) * (b.z - level) <= 0) || a.z == b.z)
            return false;
        out = a + (b - a) * ((level - a.z) / (b.z - a.z));
        return true;
    }

    std::function<double(const Point3d &)> top = [](const Point3d &) { return 20.0; };
    std::function<double(const Point3d &)> object = [](const Point3d &) { return -1.0; };
    bool misses = false;
};

// A plate from (x0, y0) to (x1, y1) in plan, its underside at `underside`: its downward
// face is the support surface, whose outline the lattice uses.
struct PlateOutline
{
    PlateOutline(double x0, double y0, double x1, double y1, double underside = 10)
        : plate(MeshShapes::box({x0, y0, underside}, {x1, y1, underside + 2}))
        , surface(surfaceOf(plate, 0, 30))
    {
    }

    ShelledMesh plate;
    std::unique_ptr<TestSurface> surface;
};

// A block over the plate's outline and box with w, link width, beam width and diamond
// height set (the rest at the record's Scaffold values), validated, its base height
// computed, heights from the ground.
inline void prepareBlock(SupportGen::SupportBlock &block, const PlateOutline &plate,
                         const SupportGen::ScaffoldGround &ground, double width, double linkWidth = 0.4,
                         double beamWidth = 0.5, double diamondHeight = 1.0)
{
    block.setBaseDiamondWidth(width);
    block.setLinkWidth(linkWidth);
    block.setBeamWidth(beamWidth);
    block.setDiamondHeight(diamondHeight);
    block.validateParameters();
    block.computeBaseHeight();
    block.setOutline(plate.surface->outline());
    block.setBounds(plate.surface->boundsMin(), plate.surface->boundsMax());
    block.setGround(&ground);
}

// The vertex pairs (lower address first) of the edges the triangles flag, and how often
// each pair is used by a triangle.
using VertexPair = std::pair<const SlaVertex *, const SlaVertex *>;

inline std::map<VertexPair, int> edgeUseCounts(const std::vector<SupportGen::SlaTriangle *> &triangles)
{
    std::map<VertexPair, int> uses;
    for (const SupportGen::SlaTriangle *t : triangles)
        for (int i = 0; i < 3; ++i)
            ++uses[std::minmax<const SlaVertex *>(t->vertex(i), t->vertex((i + 1) % 3))];
    return uses;
}

// The flagged edges of the triangles that two triangles share: none in a sound panel.
inline int flagsOnSharedEdges(const std::vector<SupportGen::SlaTriangle *> &triangles)
{
    const std::map<VertexPair, int> uses = edgeUseCounts(triangles);
    int shared = 0;
    for (const SupportGen::SlaTriangle *t : triangles) {
        const bool flags[3] = {t->flag0(), t->flag1(), t->flag2()};
        for (int i = 0; i < 3; ++i)
            if (flags[i] && uses.at(std::minmax<const SlaVertex *>(t->vertex(i), t->vertex((i + 1) % 3))) > 1)
                ++shared;
    }
    return shared;
}

// The triangles of one panel list.
inline std::vector<SupportGen::SlaTriangle *> panelTriangles(const SupportGen::PlatformNode &node, int panel)
{
    std::vector<SupportGen::SlaTriangle *> list;
    for (std::uint32_t i = 0; i < node.panelSize(panel); ++i)
        list.push_back(node.panelTriangle(panel, i));
    return list;
}

// The plan unit direction of a platform node's link d, and of an auxiliary node's link k.
inline Point3d platformLinkDirection(int d)
{
    constexpr double Cos30 = 0.866025;
    return d == 0 ? Point3d{Cos30, 0.5, 0} : d == 1 ? Point3d{-Cos30, 0.5, 0} : Point3d{0, -1, 0};
}

inline Point3d auxiliaryLinkDirection(int k)
{
    constexpr double Cos30 = 0.866025;
    return k == 0 ? Point3d{0, 1, 0} : k == 1 ? Point3d{-Cos30, -0.5, 0} : Point3d{Cos30, -0.5, 0};
}

// Every platform node of the block's grid.
inline std::vector<SupportGen::PlatformNode *> platformNodes(const SupportGen::SupportBlock &block)
{
    std::vector<SupportGen::PlatformNode *> nodes;
    for (std::uint32_t i = 0; i < block.gridRows(); ++i)
        for (std::uint32_t j = 0; j < block.gridColumns(); ++j)
            if (SupportGen::PlatformNode *p = block.platformNode(i, j))
                nodes.push_back(p);
    return nodes;
}

inline std::vector<SupportGen::AuxiliaryNode *> auxiliaryNodes(const SupportGen::SupportBlock &block)
{
    std::vector<SupportGen::AuxiliaryNode *> nodes;
    for (std::uint32_t i = 0; i < block.gridRows(); ++i)
        for (std::uint32_t j = 0; j < block.gridColumns(); ++j)
            if (SupportGen::AuxiliaryNode *a = block.auxiliaryNode(i, j))
                nodes.push_back(a);
    return nodes;
}
