#pragma once

#include "MeshTestSupport.h"
#include "StlShell.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

// Small meshes for the element-operation tests, built straight into an object: every
// triangle sits in a shell owned by the object, and edges join the triangles as the
// building pass would (kinds from the triangle counts).

// A triangle with its own three vertices, outside any object.
struct LooseTriangle
{
    StlVertex a;
    StlVertex b;
    StlVertex c;
    StlTriangle t;

    LooseTriangle(const Point3d &p0, const Point3d &p1, const Point3d &p2)
        : a(p0), b(p1), c(p2), t(nullptr, &a, &b, &c)
    {
    }
};

// Appends a shell owned by the object.
inline StlShell *addShell(TestObject &object)
{
    auto *shell = new StlShell(&object);
    object.m_shells.push_back(shell);
    return shell;
}

// Adds the triangle (a, b, c) of the object's vertices to the object and the shell.
inline StlTriangle *addTriangle(TestObject &object, StlShell *shell, int a, int b, int c)
{
    auto *t = new StlTriangle(shell, object.vertexAt(a), object.vertexAt(b), object.vertexAt(c));
    object.appendTriangle(t);
    shell->triangles().push_back(t);
    shell->setTriangleCount(shell->triangleCount() + 1);
    return t;
}

// The object's vertices at the given positions, then the faces (vertex indices) in
// one shell, then their edges.
inline StlShell *buildMesh(TestObject &object, const std::vector<Point3d> &positions,
                           const std::vector<std::array<int, 3>> &faces)
{
    std::vector<StlVertex *> vertices;
    for (const Point3d &p : positions)
        vertices.push_back(new StlVertex(p));
    object.setVertices(vertices);
    StlShell *shell = addShell(object);
    for (const auto &f : faces)
        addTriangle(object, shell, f[0], f[1], f[2]);
    connectEdges(object);
    return shell;
}

// The open flat 2 x 2 grid in z = 0, vertex (i, j) at index i + 3j, each cell split
// along its rising diagonal, all triangles wound counter-clockwise seen from +z. Its
// border is the outline of [0, 2]^2; vertex 4 at (1, 1) is the only interior vertex.
inline StlShell *buildGrid(TestObject &object)
{
    std::vector<Point3d> positions;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            positions.emplace_back(i, j, 0);
    std::vector<std::array<int, 3>> faces;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int v = i + 3 * j;
            faces.push_back({v, v + 1, v + 4});
            faces.push_back({v, v + 4, v + 3});
        }
    return buildMesh(object, positions, faces);
}

// Point at angle degrees on the unit circle in z = 0.
inline Point3d onCircle(double degrees)
{
    const double r = degrees * 3.141592653 / 180;
    return {std::cos(r), std::sin(r), 0};
}

// Three flat wedges around vertex 0 at the origin that touch only there: wedge k spans
// the angles centre_k - 15 to centre_k + 15 degrees for centres 0, 200 and 300, wound
// counter-clockwise from +z. Each wedge k is triangle k = (0, 2k + 1, 2k + 2): it starts
// at the origin along its first side and comes back along its second, so six Border
// edges meet at the origin.
inline StlShell *buildWedges(TestObject &object)
{
    std::vector<Point3d> positions{{0, 0, 0}};
    for (double centre : {0.0, 200.0, 300.0}) {
        positions.push_back(onCircle(centre - 15));
        positions.push_back(onCircle(centre + 15));
    }
    return buildMesh(object, positions, {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}});
}

// The object's edge between its vertices a and b, found in the edge array.
inline StlEdge *findEdge(const StlObject &object, int a, int b)
{
    const StlVertex *va = object.vertexAt(a);
    const StlVertex *vb = object.vertexAt(b);
    for (std::uint32_t i = 0; i < object.edgeCount(); ++i) {
        StlEdge *e = object.edgeArray()[i];
        if ((e->vertex(0) == va && e->vertex(1) == vb) || (e->vertex(0) == vb && e->vertex(1) == va))
            return e;
    }
    return nullptr;
}

inline int liveTriangleCountOf(const StlEdge &e)
{
    int live = 0;
    for (std::uint32_t i = 0; i < e.triangleCount(); ++i)
        if (!e.triangleAt(static_cast<int>(i))->isDeleted())
            ++live;
    return live;
}
