// The surface outline's triangulation and offsets.
//
// - Ear clipping: a wavy clockwise loop of 100,000 points (radius 50 ± 5 mm, 37 waves),
//   and the square [0, 200]² with a 40 × 25 field of square holes of side 2 mm (1,000
//   holes, 4,004 points). Reports heap bytes per loop point with the triangles, sides
//   and points the outline keeps.
// - Offsets: the 150 × 150 mm overhang of RasterGridBench (10,000 edges, 100 round
//   holes) as one edge group, XY Offset 0.1, computeOffsets plus rebuild; the argument
//   is the diamond width in mm (it bounds the raster cell). Reports heap bytes per raw
//   loop point held by the raw loops and their band index.
//
// bench/peers/outline_peer.py times the peers on the same loops: earcut, and shapely's
// buffer(-0.1) followed by earcut of its result.

#include "Contour3D.h"
#include "OutlineOwner.h"
#include "StlEdge.h"
#include "StlVertex.h"
#include "SurfaceOutline.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double Pi = 3.141592653589793;

using SupportGen::SurfaceOutline;

double heapBytes()
{
    return double(mallinfo2().uordblks);
}

std::unique_ptr<Contour3D> wavyLoop(int points)
{
    auto loop = std::make_unique<Contour3D>();
    for (int k = 0; k < points; ++k) {
        const double a = -2 * Pi * k / points; // clockwise
        const double r = 50 + 5 * std::sin(37 * a);
        loop->appendPoint({r * std::cos(a), r * std::sin(a), 0});
    }
    return loop;
}

struct HoledSquare {
    std::unique_ptr<Contour3D> outer = std::make_unique<Contour3D>();
    std::vector<std::unique_ptr<Contour3D>> holes;
    std::vector<const Contour3D *> holePointers;
    HoledSquare()
    {
        for (const auto &p : {Point3d(0, 0, 0), Point3d(0, 200, 0), Point3d(200, 200, 0), Point3d(200, 0, 0)})
            outer->appendPoint(p);
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 25; ++j) {
                auto hole = std::make_unique<Contour3D>();
                const double x = 5 * i + 1.5, y = 8 * j + 3; // counter-clockwise
                for (const auto &p : {Point3d(x, y, 0), Point3d(x + 2, y, 0), Point3d(x + 2, y + 2, 0), Point3d(x, y + 2, 0)})
                    hole->appendPoint(p);
                holePointers.push_back(hole.get());
                holes.push_back(std::move(hole));
            }
    }
};

void reportPerPoint(benchmark::State &state, double bytes, double points)
{
    state.counters["points"] = points;
    state.counters["bytes_per_point"] = bytes / points;
}

void BM_OutlineClipWavyLoop(benchmark::State &state)
{
    const auto loop = wavyLoop(100000);
    double bytes = 0;
    for (auto _ : state) {
        const double before = heapBytes();
        SurfaceOutline outline;
        outline.triangulateRegion(*loop, {});
        bytes = heapBytes() - before;
        benchmark::DoNotOptimize(outline.triangleCount());
    }
    reportPerPoint(state, bytes, 100000);
}
BENCHMARK(BM_OutlineClipWavyLoop)->Unit(benchmark::kMillisecond);

void BM_OutlineClipSquareWithHoles(benchmark::State &state)
{
    const HoledSquare region;
    double bytes = 0;
    for (auto _ : state) {
        const double before = heapBytes();
        SurfaceOutline outline;
        outline.triangulateRegion(*region.outer, region.holePointers);
        bytes = heapBytes() - before;
        benchmark::DoNotOptimize(outline.triangleCount());
    }
    reportPerPoint(state, bytes, 4004);
}
BENCHMARK(BM_OutlineClipSquareWithHoles)->Unit(benchmark::kMillisecond);

// The overhang's outline edges over vertices of their own (no triangles: nothing is a
// wall top), counter-clockwise outer side and clockwise holes, as mesh outlines run.
struct Overhang {
    std::vector<std::unique_ptr<StlVertex>> vertices;
    std::vector<std::unique_ptr<StlEdge>> edges;
    std::vector<StlEdge *> list;

    void addLoop(const std::vector<Point3d> &points)
    {
        const std::size_t first = vertices.size();
        for (const Point3d &p : points)
            vertices.push_back(std::make_unique<StlVertex>(p.x, p.y, p.z));
        for (std::size_t k = 0; k < points.size(); ++k) {
            edges.push_back(std::make_unique<StlEdge>(vertices[first + k].get(),
                                                      vertices[first + (k + 1) % points.size()].get()));
            list.push_back(edges.back().get());
        }
    }
    Overhang()
    {
        const double side = 150;
        std::vector<Point3d> outer;
        const double corners[5][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}};
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < 500; ++k) {
                const double t = k / 500.0;
                outer.push_back({corners[s][0] + t * (corners[s + 1][0] - corners[s][0]),
                                 corners[s][1] + t * (corners[s + 1][1] - corners[s][1]), 0});
            }
        addLoop(outer);
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                std::vector<Point3d> hole;
                for (int k = 0; k < 80; ++k) {
                    const double a = -2 * Pi * k / 80;
                    hole.push_back({7.5 + 15 * i + 4 * std::cos(a), 7.5 + 15 * j + 4 * std::sin(a), 0});
                }
                addLoop(hole);
            }
    }
};

struct FixedWidthOwner : SupportGen::OutlineOwner {
    double width;
    explicit FixedWidthOwner(double w) : width(w) {}
    Point3d upperReferencePoint() const override { return {}; }
    Point3d lowerReferencePoint() const override { return {}; }
    const StlVertex *lowestVertex() const override { return nullptr; }
    const StlTriangle *topDownTriangle() const override { return nullptr; }
    double baseDiamondWidth() const override { return width; }
};

void BM_OutlineOffsetsOverhang(benchmark::State &state)
{
    static const Overhang overhang;
    FixedWidthOwner owner(double(state.range(0)));
    double bytes = 0, points = 0;
    for (auto _ : state) {
        SurfaceOutline outline(&owner);
        outline.appendEdges(overhang.list);
        outline.buildEdgeTree({0, 0, 0}, {150, 150, 0});
        outline.setXYOffset(0.1, true);
        outline.setAverageWidth(150);
        outline.computeOffsets();
        outline.rebuild();
        points = double(outline.bandIndex()->pointCount());
        bytes = double(outline.bandIndex()->memoryBytes());
        benchmark::DoNotOptimize(outline.hasSkeleton());
    }
    reportPerPoint(state, bytes, points);
}
BENCHMARK(BM_OutlineOffsetsOverhang)->Arg(6)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
