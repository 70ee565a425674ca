#pragma once

#include "MeshTestSupport.h"

#include <set>
#include <vector>

// A flat n x n grid (x scaled by xScale) whose squares [x0, x1) x [y0, y1) are support surface 1; the
// outline edges are the edges with exactly one triangle of it. Vertices may be moved
// in z before the mesh is built (a wall drops away where they are lowered).
struct OutlineMesh {
    OutlineMesh(int n, int x0, int x1, int y0, int y1, const std::vector<double> &heights = {}, double xScale = 1)
        : size(n)
    {
        MeshShape shape = MeshShapes::grid(n);
        for (Point3d &p : shape.positions)
            p.x *= xScale;
        for (std::size_t k = 0; k < heights.size(); ++k)
            shape.positions[k].z = heights[k];
        MeshShapes::addShape(object, shape);
        connectEdges(object);
        for (int j = y0; j < y1; ++j)
            for (int i = x0; i < x1; ++i)
                for (int t = 0; t < 2; ++t)
                    object.triangleAt(std::uint32_t(2 * (i + n * j) + t))->setSurfaceNumber(1);
        collectOutline();
    }
    // Lists the outline edges of surface 1 afresh, in triangle order.
    void collectOutline()
    {
        outline.clear();
        std::set<StlEdge *> seen;
        for (std::uint32_t t = 0; t < object.triangleCount(); ++t)
            for (int s = 0; s < 3; ++s) {
                StlEdge *e = object.triangleAt(t)->edge(s);
                if (seen.insert(e).second && !e->isNotSurfaceOutline(1))
                    outline.push_back(e);
            }
    }
    StlVertex *vertex(int i, int j) const { return object.vertexAt(std::uint32_t(i + (size + 1) * j)); }

    int size;
    TestObject object;
    std::vector<StlEdge *> outline;
};
