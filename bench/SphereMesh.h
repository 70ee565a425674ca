#pragma once

#include "MeshOctree.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <cstddef>
#include <vector>

// The sphere of the octree and arrange benchmarks, centred on the origin.
constexpr double Radius = 50;

// A sphere mesh whose octree the benchmark builds as the mesh object's builders do.
class SphereMesh : public StlObject
{
public:
    // A closed sphere of rings x segments bands: 2 x segments x (rings - 1) triangles.
    SphereMesh(int rings, int segments)
    {
        const double pi = 3.141592653;
        std::vector<StlVertex *> vertices;
        vertices.push_back(new StlVertex(0, 0, Radius));
        for (int i = 1; i < rings; ++i)
            for (int j = 0; j < segments; ++j) {
                const double polar = pi * i / rings, around = 2 * pi * j / segments;
                vertices.push_back(new StlVertex(Radius * std::sin(polar) * std::cos(around),
                                                 Radius * std::sin(polar) * std::sin(around),
                                                 Radius * std::cos(polar)));
            }
        vertices.push_back(new StlVertex(0, 0, -Radius));
        setVertices(vertices);

        auto circle = [&](int i, int j) { return vertices[1 + std::size_t(i) * segments + (j % segments)]; };
        reserveTriangles(2u * segments * (rings - 1));
        for (int j = 0; j < segments; ++j) {
            appendTriangle(new StlTriangle(nullptr, vertices.front(), circle(0, j), circle(0, j + 1)));
            for (int i = 0; i + 2 < rings; ++i) {
                appendTriangle(new StlTriangle(nullptr, circle(i, j), circle(i + 1, j), circle(i + 1, j + 1)));
                appendTriangle(new StlTriangle(nullptr, circle(i, j), circle(i + 1, j + 1), circle(i, j + 1)));
            }
            appendTriangle(new StlTriangle(nullptr, vertices.back(), circle(rings - 2, j + 1), circle(rings - 2, j)));
        }
        m_boundingBoxMin = {-Radius, -Radius, -Radius};
        m_boundingBoxMax = {Radius, Radius, Radius};
    }

    void buildOctree()
    {
        StlObject::buildOctree(true);
        buildTriangleOctree();
    }

    const MeshOctree &octree() const { return *m_octree; }
    const Point3d &corner() const { return m_octreeOrigin; }
    double side() const { return m_octreeSize; }
    // The triangle array, the vertex deque's pointers and the edge array.
    double arrayBytes() const { return 8.0 * (m_triangleCapacity + m_vertices.size() + m_edgeCapacity); }
};

// The sphere of a million triangles (501 bands of 1000 slices) with its octree, built once
// and kept: the build alone takes seconds.
inline SphereMesh &millionTriangleSphere()
{
    static SphereMesh *mesh = [] {
        auto *m = new SphereMesh(501, 1000);
        m->buildOctree();
        return m;
    }();
    return *mesh;
}
