#pragma once

#include "MeshFixtures.h"
#include "MeshTestSupport.h"

#include <cstdint>
#include <set>
#include <vector>

// A mesh object from a shape as the support surfaces meet it: one shell holding every
// triangle, the edges connected and, unless left out, the mesh octree.
class ShelledMesh : public MeshFixtures::OctreeObject
{
public:
    explicit ShelledMesh(const MeshShape &shape, bool withOctree = true)
    {
        MeshShapes::addShape(*this, shape, newShell());
        connectEdges(*this);
        if (withOctree)
            buildOctree();
    }
    StlTriangle *triangle(int i) const { return triangleAt(std::uint32_t(i)); }
    StlVertex *vertex(int i) const { return vertexAt(std::uint32_t(i)); }
    StlShell *shell() const { return m_shells.front(); }

    // The edges with exactly one triangle carrying the surface id, each once, in triangle
    // and slot order.
    std::vector<StlEdge *> outlineOf(std::uint32_t surfaceId) const
    {
        std::vector<StlEdge *> edges;
        std::set<StlEdge *> seen;
        for (std::uint32_t i = 0; i < triangleCount(); ++i)
            for (int slot = 0; slot < 3; ++slot) {
                StlEdge *e = triangleAt(i)->edge(slot);
                if (seen.insert(e).second && !e->isNotSurfaceOutline(surfaceId))
                    edges.push_back(e);
            }
        return edges;
    }
};
