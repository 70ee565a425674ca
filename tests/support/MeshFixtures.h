#pragma once

#include "MeshOctree.h"
#include "MeshShapes.h"
#include "Point3d.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>

// Small meshes for the octree tests: boxes, a sphere and loose triangles, held by a
// mesh object that builds its octree the way the mesh object's builders do.
namespace MeshFixtures {

class OctreeObject : public StlObject
{
public:
    MeshOctree *octree() const { return m_octree; }
    const Point3d &cubeCorner() const { return m_octreeOrigin; }
    double cubeSide() const { return m_octreeSize; }
    double cellSize() const { return m_octreeCellSize; }

    // Listed in the object, which deletes it.
    StlShell *newShell()
    {
        auto *shell = new StlShell(this);
        m_shells.push_back(shell);
        return shell;
    }

    StlVertex *addVertex(const Point3d &p)
    {
        auto *v = new StlVertex(p);
        setVertices({v});
        return v;
    }

    // Appended (and so inserted into the octree when there is one), normal computed.
    StlTriangle *addTriangle(StlShell *shell, StlVertex *a, StlVertex *b, StlVertex *c)
    {
        auto *t = new StlTriangle(shell, a, b, c);
        if (shell) {
            shell->triangles().push_back(t);
            shell->setTriangleCount(shell->triangleCount() + 1);
        }
        appendTriangle(t);
        return t;
    }

    StlTriangle *addTriangle(StlShell *shell, const Point3d &a, const Point3d &b, const Point3d &c)
    {
        return addTriangle(shell, addVertex(a), addVertex(b), addVertex(c));
    }

    // The cube around the vertices' box (side = its diagonal), the leaf size from the
    // triangle count, then every vertex and every live triangle inserted.
    void buildOctree()
    {
        Point3d min{1e29, 1e29, 1e29}, max{-1e29, -1e29, -1e29};
        for (const StlVertex *v : m_vertices) {
            min = {std::min(min.x, v->x), std::min(min.y, v->y), std::min(min.z, v->z)};
            max = {std::max(max.x, v->x), std::max(max.y, v->y), std::max(max.z, v->z)};
        }
        buildOctreeOver(min, max);
    }

    // The same over a given box.
    void buildOctreeOver(const Point3d &min, const Point3d &max)
    {
        m_boundingBoxMin = min;
        m_boundingBoxMax = max;
        StlObject::buildOctree(true);
        buildTriangleOctree();
    }
};

// The box [min, max] as 12 outward-facing triangles over 8 vertices of its own
// (vertex x + 2y + 4z), in a new shell.
inline StlShell *addBox(OctreeObject &object, const Point3d &min, const Point3d &max)
{
    StlShell *shell = object.newShell();
    MeshShapes::addShape(object, MeshShapes::box(min, max), shell);
    return shell;
}

// A closed sphere of `rings` bands of latitude (at least 2) and `segments` slices,
// 2 x segments x (rings - 1) outward-facing triangles, in a new shell (MeshShapes::sphere).
inline StlShell *addSphere(OctreeObject &object, const Point3d &centre, double radius, int rings, int segments)
{
    StlShell *shell = object.newShell();
    MeshShapes::addShape(object, MeshShapes::sphere(centre, radius, rings, segments), shell);
    return shell;
}

} // namespace MeshFixtures
