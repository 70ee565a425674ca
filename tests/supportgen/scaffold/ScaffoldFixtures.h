#pragma once

#include "AuxiliaryNode.h"
#include "BoundaryNode.h"
#include "MeshConsistency.h"
#include "PlainBlocks.h"
#include "PlatformNode.h"
#include "Point3d.h"
#include "SlaTriangle.h"
#include "StlObject.h"
#include "StlShell.h"
#include "SupportBlock.h"
#include "SupportFacet.h"

#include <algorithm>
#include <memory>
#include <vector>

// What the scaffold tests share: a block with empty grids over a 10 x 10 box at w = 2
// (row pitch 1.7320508, 7 x 7 cells), nodes put into its cells, panels of plain quads,
// and an export read back into a mesh.
struct ScaffoldFixture
{
    ScaffoldFixture()
    {
        block.setBaseDiamondWidth(2.0);
        block.setBounds({0, 0, 0}, {10, 10, 0});
        block.allocateGrids();
    }

    SupportGen::PlatformNode *platform(std::uint32_t row, std::uint32_t column)
    {
        block.setPlatformNode(row, column,
                              std::make_unique<SupportGen::PlatformNode>(block.platformNodePosition(row, column)));
        return block.platformNode(row, column);
    }

    SupportGen::AuxiliaryNode *auxiliary(std::uint32_t row, std::uint32_t column)
    {
        block.setAuxiliaryNode(row, column,
                               std::make_unique<SupportGen::AuxiliaryNode>(block.auxiliaryNodePosition(row, column)));
        return block.auxiliaryNode(row, column);
    }

    SupportGen::BoundaryNode *boundary(const Point3d &at)
    {
        return block.adoptNode(std::make_unique<SupportGen::BoundaryNode>(at));
    }

    // The quad a, b, c, d (in order round it) as two triangles of the node's panel, its
    // four sides flagged as the panel's outline.
    void addQuad(SupportGen::PlatformNode *node, int panel, const Point3d &a, const Point3d &b, const Point3d &c,
                 const Point3d &d)
    {
        node->setCurrentPanel(panel);
        SupportGen::SlaTriangle *first = block.addTriangle(a, b, c, node);
        SupportGen::SlaTriangle *second = block.addTriangle(a, c, d, node);
        first->setFlag0(true);
        first->setFlag1(true);
        second->setFlag1(true);
        second->setFlag2(true);
    }

    // A small upright quad of the node's panel, beside the node.
    void addSmallPanel(SupportGen::PlatformNode *node, int panel)
    {
        const Point3d p = node->position();
        addQuad(node, panel, p, p + Point3d{0.1, 0, 0}, p + Point3d{0.1, 0, 1}, p + Point3d{0, 0, 1});
    }

    SupportGen::SupportBlock block;
};

// An export read back as the scene object reads one: facets added, welded, edges and
// shells built. The blocks are freed.
inline std::unique_ptr<StlObject> meshOfExport(std::vector<SupportFacet *> &facets)
{
    std::vector<float *> records;
    for (SupportFacet *facet : facets)
        records.push_back(facet->normal);
    auto mesh = std::make_unique<StlObject>();
    if (!records.empty()) {
        mesh->loadTriangles(records, true);
        mesh->buildEdges(false);
        mesh->buildShells(false);
    }
    SupportGen::releaseFacets(facets);
    return mesh;
}

// The enclosed volumes of the mesh's shells, smallest first.
inline std::vector<double> shellVolumes(const StlObject &mesh)
{
    std::vector<double> volumes;
    for (const StlShell *shell : mesh.shells())
        volumes.push_back(shell->volume() / 3); // a shell keeps three times its volume
    std::sort(volumes.begin(), volumes.end());
    return volumes;
}
