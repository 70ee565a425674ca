/*
 * Turns a generated indexed shape into a CGAL surface mesh, with one vertex per position and one
 * face per index triple.
 */
#pragma once

#include "MeshShapes.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

#include <vector>

// The bench's million-triangle sphere (MeshShapes::sphere({}, 50, 501, 1000)) as the CGAL
// peers take it, made in memory.
using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

inline CgalMesh cgalSphereMesh()
{
    const MeshShape shape = MeshShapes::sphere({}, 50, 501, 1000);
    CgalMesh mesh;
    std::vector<CgalMesh::Vertex_index> vertices;
    // Handles are kept in the order of the positions, so that a face's index finds its vertex:
    // index 7 takes the eighth handle.
    for (const Point3d &p : shape.positions)
        vertices.push_back(mesh.add_vertex(CgalKernel::Point_3(p.x, p.y, p.z)));
    for (const auto &f : shape.faces)
        mesh.add_face(vertices[f[0]], vertices[f[1]], vertices[f[2]]);
    return mesh;
}
