#pragma once

#include "SurfaceFixtures.h"

#include <memory>
#include <vector>

// Separate small surfaces on one mesh, for the tests of the set's renumbering.

// n separate 2 x 2 patches facing down at z = 10, 5 mm apart in x: triangles 8k to
// 8k + 7 are patch k.
inline MeshShape patchRow(int n)
{
    MeshShape patches;
    for (int k = 0; k < n; ++k) {
        MeshShape patch = MeshShapes::reversed(MeshShapes::grid(2));
        for (Point3d &p : patch.positions)
            p = Point3d(p.x + 5 * k, p.y, 10);
        MeshShapes::append(patches, patch);
    }
    return patches;
}

inline MeshShape threePatches() { return patchRow(3); }

// Patch k as a tagged surface of index k with its outline edges and, for a tree, a tree.
inline TestSurface *patchSurface(ShelledMesh &mesh, int k, bool tree)
{
    auto *surface = new TestSurface;
    surface->setIndex(k);
    std::vector<StlTriangle *> triangles;
    for (int i = 0; i < 8; ++i)
        triangles.push_back(mesh.triangle(8 * k + i));
    surface->addTriangles(triangles);
    surface->tagTriangles();
    surface->setBoundaryEdges(mesh.outlineOf(surface->surfaceId()));
    surface->prepareOutline();
    if (tree) {
        surface->m_tree = std::make_unique<SupportTree>();
        surface->m_supportType = SupportSurface::TypeTreeColumn;
    }
    return surface;
}

