#include "CgalSphere.h"
#include "MeshShapes.h"
#include "Perforator.h"
#include "SphereHole.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>

#include <chrono>
#include <iostream>
#include <map>
#include <vector>

// velmora-cgal-difference: the peer of the perforator benchmark. The bench's million-triangle
// sphere minus the perforator's own 30-sided cutter of radius 5 along z through the centre,
// both made in memory (no file is read), with corefine_and_compute_difference timed around
// the call alone. Prints cgal_difference_ms= and the result's face count.

namespace {

using Kernel = CgalKernel;
using Mesh = CgalMesh;

Mesh cutterMesh()
{
    StlObject owner;
    Perforator perforator;
    aimSphereHole(perforator, owner);
    perforator.rebuild();
    Mesh mesh;
    std::map<const StlVertex *, Mesh::Vertex_index> vertices;
    const auto vertexOf = [&](const StlVertex *v) {
        auto found = vertices.find(v);
        if (found == vertices.end())
            found = vertices.emplace(v, mesh.add_vertex(Kernel::Point_3(v->x, v->y, v->z))).first;
        return found->second;
    };
    for (const StlTriangle *t : perforator.cutterTriangles())
        mesh.add_face(vertexOf(t->vertex(0)), vertexOf(t->vertex(1)), vertexOf(t->vertex(2)));
    return mesh;
}

} // namespace

int main()
{
    Mesh sphere = cgalSphereMesh();
    Mesh cutter = cutterMesh();
    Mesh result;
    const auto start = std::chrono::steady_clock::now();
    const bool done = CGAL::Polygon_mesh_processing::corefine_and_compute_difference(sphere, cutter, result);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::cout << "cgal_difference_ms=" << ms << " done=" << done << " faces=" << result.number_of_faces() << "\n";
    return done ? 0 : 1;
}
