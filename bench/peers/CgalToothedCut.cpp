#include "CgalSphere.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Surface_mesh.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// velmora-cgal-toothed-cut DX,DY,DZ,CLEARANCE:X,Y,Z:X,Y,Z:…: the peer of the toothed-cut
// benchmark. The bench's million-triangle sphere and the prism of the profile (a convex
// polygon), reaching 200 mm past it both ways along the direction, are made in memory; the
// clearance is not applied (give the inset profile for the part of a cut with clearance).
// corefine_and_compute_intersection (the part) and corefine_and_compute_difference (the
// object) each run on fresh copies, timed around the call alone. Prints both times, their
// sum and the two volumes.

namespace {

using Kernel = CgalKernel;
using Mesh = CgalMesh;
namespace PMP = CGAL::Polygon_mesh_processing;

constexpr double Reach = 200;

struct Settings
{
    double direction[3] = {0, 0, 0};
    std::vector<std::vector<double>> profile;
};

std::vector<double> numbers(const std::string &text)
{
    std::vector<double> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(std::stod(item));
    return out;
}

bool parse(const std::string &text, Settings &settings)
{
    std::stringstream in(text);
    std::string group;
    std::vector<std::vector<double>> groups;
    while (std::getline(in, group, ':'))
        groups.push_back(numbers(group));
    if (groups.size() < 4 || groups.front().size() != 4)
        return false;
    for (int k = 0; k < 3; ++k)
        settings.direction[k] = groups.front()[static_cast<std::size_t>(k)];
    for (std::size_t i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3)
            return false;
        settings.profile.push_back(groups[i]);
    }
    return true;
}

// Sides as quads split in two, both ends as fans; turned outward afterwards.
Mesh prismMesh(const Settings &settings)
{
    Mesh mesh;
    std::vector<Mesh::Vertex_index> low, high;
    const double *d = settings.direction;
    for (const std::vector<double> &p : settings.profile) {
        low.push_back(mesh.add_vertex(Kernel::Point_3(p[0] - Reach * d[0], p[1] - Reach * d[1], p[2] - Reach * d[2])));
        high.push_back(mesh.add_vertex(Kernel::Point_3(p[0] + Reach * d[0], p[1] + Reach * d[1], p[2] + Reach * d[2])));
    }
    const std::size_t n = low.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        mesh.add_face(low[i], low[j], high[j]);
        mesh.add_face(low[i], high[j], high[i]);
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        mesh.add_face(low[0], low[i + 1], low[i]);
        mesh.add_face(high[0], high[i], high[i + 1]);
    }
    PMP::orient_to_bound_a_volume(mesh);
    return mesh;
}

double timedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    Settings settings;
    if (argc != 2 || !parse(argv[1], settings)) {
        std::cerr << "usage: velmora-cgal-toothed-cut DX,DY,DZ,CLEARANCE:X,Y,Z:X,Y,Z:X,Y,Z[:...]\n";
        return 2;
    }
    const Mesh sphere = cgalSphereMesh(), prism = prismMesh(settings);

    Mesh sphereA = sphere, prismA = prism, part;
    auto start = std::chrono::steady_clock::now();
    const bool intersected = PMP::corefine_and_compute_intersection(sphereA, prismA, part);
    const double intersectionMs = timedMs(start);

    Mesh sphereB = sphere, prismB = prism, object;
    start = std::chrono::steady_clock::now();
    const bool differenced = PMP::corefine_and_compute_difference(sphereB, prismB, object);
    const double differenceMs = timedMs(start);

    std::printf("cgal_intersection_ms=%.0f cgal_difference_ms=%.0f cgal_total_ms=%.0f part_volume=%.6f "
                "object_volume=%.6f\n",
                intersectionMs, differenceMs, intersectionMs + differenceMs,
                intersected ? PMP::volume(part) : 0.0, differenced ? PMP::volume(object) : 0.0);
    return intersected && differenced ? 0 : 1;
}
