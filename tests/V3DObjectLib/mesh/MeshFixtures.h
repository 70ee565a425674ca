#pragma once

#include "MeshOctree.h"
#include "Point3d.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    StlVertex *v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = object.addVertex({(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z});
    static const int faces[12][3] = {
        {0, 2, 3}, {0, 3, 1}, // bottom
        {4, 5, 7}, {4, 7, 6}, // top
        {0, 1, 5}, {0, 5, 4}, // front, y = min
        {2, 6, 7}, {2, 7, 3}, // back, y = max
        {0, 4, 6}, {0, 6, 2}, // left, x = min
        {1, 3, 7}, {1, 7, 5}, // right, x = max
    };
    for (const auto &f : faces)
        object.addTriangle(shell, v[f[0]], v[f[1]], v[f[2]]);
    return shell;
}

// A closed sphere of `rings` bands of latitude (at least 2) and `segments` slices,
// 2 x segments x (rings - 1) outward-facing triangles, in a new shell.
inline StlShell *addSphere(OctreeObject &object, const Point3d &centre, double radius, int rings, int segments)
{
    const double pi = 3.141592653;
    StlShell *shell = object.newShell();
    StlVertex *north = object.addVertex(centre + Point3d(0, 0, radius));
    std::vector<std::vector<StlVertex *>> circles(static_cast<std::size_t>(rings - 1));
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double polar = pi * i / rings, around = 2 * pi * j / segments;
            circles[i - 1].push_back(object.addVertex(
                centre + Point3d(std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around), std::cos(polar))
                             * radius));
        }
    StlVertex *south = object.addVertex(centre - Point3d(0, 0, radius));
    for (int j = 0; j < segments; ++j) {
        const int next = (j + 1) % segments;
        object.addTriangle(shell, north, circles.front()[j], circles.front()[next]);
        for (std::size_t i = 0; i + 1 < circles.size(); ++i) {
            const auto &upper = circles[i];
            const auto &lower = circles[i + 1];
            object.addTriangle(shell, upper[j], lower[j], lower[next]);
            object.addTriangle(shell, upper[j], lower[next], upper[next]);
        }
        object.addTriangle(shell, south, circles.back()[next], circles.back()[j]);
    }
    return shell;
}

} // namespace MeshFixtures
