#pragma once

#include "MeshOctree.h"
#include "MeshShapes.h"
#include "StlObject.h"

#include <cstdint>

// The sphere of the octree and arrange benchmarks, centred on the origin.
constexpr double Radius = 50;

// A sphere mesh whose octree the benchmark builds as the mesh object's builders do.
class SphereMesh : public StlObject
{
public:
    // The closed sphere of rings x segments bands of MeshShapes::sphere:
    // 2 x segments x (rings - 1) triangles, about the centre.
    SphereMesh(int rings, int segments, const Point3d &centre = {})
    {
        const MeshShape shape = MeshShapes::sphere(centre, Radius, rings, segments);
        reserveTriangles(std::uint32_t(shape.faces.size()));
        MeshShapes::addShape(*this, shape);
        m_boundingBoxMin = centre.plusScalar(-Radius);
        m_boundingBoxMax = centre.plusScalar(Radius);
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
