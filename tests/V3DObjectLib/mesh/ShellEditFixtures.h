#pragma once

#include "MeshConsistency.h"
#include "MeshTestSupport.h"
#include "StlShell.h"

#include <array>
#include <cmath>
#include <vector>

// Meshes for the shell-editing tests (shell operations, single triangles, marking and
// deleting), built the way an import builds them: facets welded, then edges and shells.

using Corners = std::array<Point3d, 3>;

inline void buildFromCorners(StlObject &object, const std::vector<Corners> &triangles)
{
    std::vector<std::array<float, 12>> facets;
    for (const Corners &c : triangles) {
        std::array<float, 12> f = {};
        for (int i = 0; i < 3; ++i) {
            f[3 + 3 * i] = float(c[i].x);
            f[4 + 3 * i] = float(c[i].y);
            f[5 + 3 * i] = float(c[i].z);
        }
        facets.push_back(f);
    }
    std::vector<float *> pointers;
    for (auto &f : facets)
        pointers.push_back(f.data());
    object.loadTriangles(pointers, true);
    object.buildEdges(false);
    object.buildShells(false);
}

// a followed by b.
inline std::vector<Corners> join(std::vector<Corners> a, const std::vector<Corners> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Point on the circle of the given radius at angle step i of n, at height z.
inline Point3d onRing(int i, int n, double radius, double z)
{
    const double a = 2 * 3.141592653589793 * (i % n) / n;
    return {radius * std::cos(a), radius * std::sin(a), z};
}

// A closed outward cylinder around the z axis from z = 0 to height: `rows` rows of
// wall quads, each cap a fan around its centre.
inline std::vector<Corners> cylinderCorners(int segments, int rows, double radius, double height)
{
    std::vector<Corners> out;
    for (int r = 0; r < rows; ++r) {
        const double z0 = height * r / rows, z1 = height * (r + 1) / rows;
        for (int i = 0; i < segments; ++i) {
            const Point3d a = onRing(i, segments, radius, z0), b = onRing(i + 1, segments, radius, z0);
            const Point3d c = onRing(i + 1, segments, radius, z1), d = onRing(i, segments, radius, z1);
            out.push_back({a, b, c});
            out.push_back({a, c, d});
        }
    }
    for (int i = 0; i < segments; ++i) {
        out.push_back({Point3d(0, 0, 0), onRing(i + 1, segments, radius, 0), onRing(i, segments, radius, 0)});
        out.push_back({Point3d(0, 0, height), onRing(i, segments, radius, height), onRing(i + 1, segments, radius, height)});
    }
    return out;
}

// A closed outward UV sphere: `stacks` bands from pole to pole, `slices` around.
inline std::vector<Corners> sphereCorners(int slices, int stacks, double radius)
{
    const double pi = 3.141592653589793;
    const auto point = [&](int i, int j) {
        const double theta = pi * i / stacks, phi = 2 * pi * (j % slices) / slices;
        const double r = (i == 0 || i == stacks) ? 0.0 : radius * std::sin(theta);
        const double z = i == 0 ? radius : (i == stacks ? -radius : radius * std::cos(theta));
        return Point3d(r * std::cos(phi), r * std::sin(phi), z);
    };
    std::vector<Corners> out;
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            if (i > 0)
                out.push_back({point(i, j), point(i + 1, j), point(i, j + 1)});
            if (i < stacks - 1)
                out.push_back({point(i, j + 1), point(i + 1, j), point(i + 1, j + 1)});
        }
    return out;
}

// The object's vertex at the point (fuzzy), or null.
inline StlVertex *vertexNear(const StlObject &object, const Point3d &p)
{
    for (StlVertex *v : object.vertices())
        if (v && v->position().isSame(p))
            return v;
    return nullptr;
}

// The flat strip in z = 0 over the quads from x = first to x = last (unit squares on
// y = 0 to 1), each split along its rising diagonal, wound counter-clockwise from +z.
inline void appendStrip(std::vector<Corners> &out, int first, int last)
{
    for (int x = first; x < last; ++x) {
        out.push_back({Point3d(x, 0, 0), Point3d(x + 1, 0, 0), Point3d(x + 1, 1, 0)});
        out.push_back({Point3d(x, 0, 0), Point3d(x + 1, 1, 0), Point3d(x, 1, 0)});
    }
}

inline std::size_t listedCount(const StlShell &shell)
{
    return shell.triangles().size() + shell.invertedTriangles().size();
}

// The closed outward box [offset, offset + side]^3 as 12 triangles.
inline std::vector<Corners> cubeCorners(const Point3d &offset = {}, double side = 1.0)
{
    static const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                     {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    const auto corner = [&](int i) {
        return Point3d(offset.x + side * (i & 1), offset.y + side * ((i >> 1) & 1), offset.z + side * ((i >> 2) & 1));
    };
    std::vector<Corners> out;
    for (const auto &f : faces)
        out.push_back({corner(f[0]), corner(f[1]), corner(f[2])});
    return out;
}
