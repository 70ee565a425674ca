#pragma once

#include "MeshShapes.h"
#include "StlObject.h"

// A mesh built from a shape as an import builds it: edges, shells and the mesh octree.
class ShapeMesh : public StlObject
{
public:
    explicit ShapeMesh(const MeshShape &shape)
    {
        reserveTriangles(std::uint32_t(shape.faces.size()));
        MeshShapes::addShape(*this, shape);
        for (const Point3d &p : shape.positions)
            p.extendBox(m_boundingBoxMin, m_boundingBoxMax);
        computeAreaAndVolume();
        buildEdges(false);
        buildShells(false);
        rebuildOctree();
    }
};
