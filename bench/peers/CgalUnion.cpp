// velmora-cgal-union FIRST.stl SECOND.stl: the peer of the union stage. Reads the two
// closed meshes, unites them with CGAL's corefinement, timed around that call alone, and
// prints one line: cgal_union_ms= triangles= volume=. Built only where CGAL is installed.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/IO/polygon_mesh_io.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <chrono>
#include <cstdio>
#include <iostream>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

bool readMesh(const char *path, Mesh &mesh)
{
    if (PMP::IO::read_polygon_mesh(path, mesh) && CGAL::is_closed(mesh))
        return true;
    std::cerr << "velmora-cgal-union: " << path << " is no closed mesh\n";
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: velmora-cgal-union FIRST.stl SECOND.stl\n";
        return 2;
    }
    Mesh first, second, result;
    if (!readMesh(argv[1], first) || !readMesh(argv[2], second))
        return 1;
    const auto start = std::chrono::steady_clock::now();
    const bool united = PMP::corefine_and_compute_union(first, second, result);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (!united) {
        std::cerr << "velmora-cgal-union: the union failed\n";
        return 1;
    }
    std::printf("cgal_union_ms=%lld triangles=%zu volume=%.3f\n", static_cast<long long>(ms.count()),
                static_cast<std::size_t>(result.number_of_faces()), CGAL::to_double(PMP::volume(result)));
    return 0;
}
