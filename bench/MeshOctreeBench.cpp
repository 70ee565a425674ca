// The mesh octree on a sphere of a million triangles: its build, its size per
// triangle, and the per-pick and per-support-point queries over it.

#include "MeshOctree.h"
#include "MeshShapes.h"
#include "PointerList.h"
#include "RecordPool.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "SphereCap.h"
#include "SphereMesh.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int QueryCount = 100000;

// What the allocator hands out for a block, its own header included.
double blockBytes(const void *block) { return block ? double(malloc_usable_size(const_cast<void *>(block))) + 8 : 0; }

// Every node and leaf array of the tree, as the allocator holds them.
double treeBytes(const MeshOctree &node)
{
    double bytes = blockBytes(&node) + blockBytes(node.vertices()) + blockBytes(node.triangles());
    for (int i = 0; i < 8; ++i)
        if (node.child(i))
            bytes += treeBytes(*node.child(i));
    return bytes;
}

double recordBytes()
{
    return double(StlTriangle::recordPool().reservedBytes() + StlVertex::recordPool().reservedBytes()
                  + StlEdge::recordPool().reservedBytes() + PointerListHeap::bytesInUse());
}

// Builds the octree of the million-triangle sphere (vertices, then triangles).
// octree_bytes_per_triangle counts every node and leaf array with the allocator's
// block overhead; mesh_bytes_per_triangle adds the element records, their lists and
// the object's arrays (this sphere has no edges, which a loaded mesh would add).
void BM_BuildSphereOctree(benchmark::State &state)
{
    SphereMesh &mesh = millionTriangleSphere();
    for (auto _ : state)
        mesh.buildOctree();
    const double triangles = mesh.triangleCount();
    const double octree = treeBytes(mesh.octree());
    int leaves = 0;
    mesh.octree().countLeaves(leaves);
    state.counters["octree_bytes_per_triangle"] = octree / triangles;
    state.counters["mesh_bytes_per_triangle"] = (octree + recordBytes() + mesh.arrayBytes()) / triangles;
    state.counters["leaves"] = leaves;
}
BENCHMARK(BM_BuildSphereOctree)->Unit(benchmark::kMillisecond)->Iterations(2);

Point3d randomDirection(std::mt19937 &random)
{
    std::normal_distribution<double> g;
    Point3d d(g(random), g(random), g(random));
    d.normalize();
    return d;
}

// 100,000 rays from random points in the sphere's box along random directions.
void BM_RayHitQueries(benchmark::State &state)
{
    SphereMesh &mesh = millionTriangleSphere();
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-Radius, Radius);
    std::vector<Point3d> starts, directions;
    for (int i = 0; i < QueryCount; ++i) {
        starts.emplace_back(coordinate(random), coordinate(random), coordinate(random));
        directions.push_back(randomDirection(random));
    }
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int i = 0; i < QueryCount; ++i) {
            double best = 1e15;
            mesh.octree().rayHit(mesh.corner(), mesh.side(), starts[i], directions[i], best);
            hits += best < 1e15;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hit_share"] = double(hits) / QueryCount;
    state.SetItemsProcessed(std::int64_t(QueryCount) * state.iterations());
}
BENCHMARK(BM_RayHitQueries)->Unit(benchmark::kMillisecond);

// 100,000 support points within 1 mm of the surface, searched within 1 mm.
void BM_NearestTriangleQueries(benchmark::State &state)
{
    SphereMesh &mesh = millionTriangleSphere();
    std::mt19937 random(13);
    std::uniform_real_distribution<double> offset(-1, 1);
    std::vector<Point3d> points;
    for (int i = 0; i < QueryCount; ++i)
        points.push_back(randomDirection(random) * (Radius + offset(random)));
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Point3d &p : points) {
            double best = 1;
            StlTriangle *nearest = nullptr;
            mesh.octree().nearestTriangle(mesh.corner(), mesh.side(), p, best, nearest);
            found += nearest != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found_share"] = double(found) / QueryCount;
    state.SetItemsProcessed(std::int64_t(QueryCount) * state.iterations());
}
BENCHMARK(BM_NearestTriangleQueries)->Unit(benchmark::kMillisecond);

// The octree queries under a support surface alone: at 100,000 points under the lifted
// sphere's 60-degree bottom cap (stamped as one surface), the lowest height on the cap and the
// highest up-facing face below it, as the surface's height queries ask them
// (BM_CapHeightQueries in SupportSurfaceBench.cpp, whose target is 1.1 x this).
void BM_CapHeightQueriesOctreeAlone(benchmark::State &state)
{
    SphereMesh &mesh = liftedSphere();
    bottomCap(mesh, WideCapAngle, true);
    const std::vector<Point3d> points = pointsUnderCap(WideCapAngle, QueryCount);
    double sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (const Point3d &p : points) {
            double lowest = 999999999999;
            mesh.octree().lowestSurfaceHeightAt(mesh.corner(), mesh.side(), p, CapSurfaceId, lowest);
            const double h = lowest < 999999999999 ? lowest : -1;
            double below = -1;
            mesh.octree().upFacingHitBetween(mesh.corner(), mesh.side(), p, h, below);
            sum += h + below;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["height_sum"] = sum;
    state.SetItemsProcessed(std::int64_t(QueryCount) * state.iterations());
}
BENCHMARK(BM_CapHeightQueriesOctreeAlone)->Unit(benchmark::kMillisecond);

} // namespace
