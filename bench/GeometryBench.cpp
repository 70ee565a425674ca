// Costs of the point, matrix and rotation values on the per-vertex paths of the
// mesh passes.

#include "Matrix4d.h"
#include "Point3d.h"
#include "Quaterniond.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kPointCount = 1000000;

// The points are built on the first call and shared from then on by all the benchmarks here, each
// of which calls this before its timed loop, so the million random draws stay out of the figures.
// The fixed seed gives every run of the same build the same points.
const std::vector<Point3d> &cloud()
{
    static const std::vector<Point3d> points = [] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> coord(-100.0, 100.0);
        std::vector<Point3d> p(kPointCount);
        for (Point3d &q : p)
            q = {coord(rng), coord(rng), coord(rng)};
        return p;
    }();
    return points;
}

Matrix4d placement()
{
    Matrix4d m;
    m.translate({12, -4, 30});
    m.rotateXYZ({15, 30, 45});
    m.scale({1.5, 1.5, 0.8});
    return m;
}

void BM_MatrixMapMillionPoints(benchmark::State &state)
{
    const std::vector<Point3d> &in = cloud();
    // Sized before the loop, so the passes time the mapping and the writes but no allocation.
    std::vector<Point3d> out(in.size());
    const Matrix4d m = placement();
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); ++i)
            out[i] = m.map(in[i]);
        // A compiler barrier that counts as a read and write of visible memory, so stores to such
        // memory cannot be put off or merged from one pass to the next.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * in.size());
}
BENCHMARK(BM_MatrixMapMillionPoints)->Unit(benchmark::kMillisecond);

void BM_MatrixMapVectorMillionNormals(benchmark::State &state)
{
    const std::vector<Point3d> &in = cloud();
    std::vector<Point3d> out(in.size());
    const Matrix4d m = placement();
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); ++i) {
            out[i] = m.mapVector(in[i]);
            // The matrix scales, so a mapped unit vector need not keep its length; the reported
            // time covers the mapping and this step together.
            out[i].normalize();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * in.size());
}
BENCHMARK(BM_MatrixMapVectorMillionNormals)->Unit(benchmark::kMillisecond);

void BM_QuaternionRotateMillionPoints(benchmark::State &state)
{
    const std::vector<Point3d> &in = cloud();
    std::vector<Point3d> out(in.size());
    const Quaterniond q(0.7, {1, 2, 3});
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); ++i)
            q.rotate(out[i], in[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * in.size());
}
BENCHMARK(BM_QuaternionRotateMillionPoints)->Unit(benchmark::kMillisecond);

// The normal of each consecutive corner triple, as the facet loaders compute it.
void BM_TriangleNormals(benchmark::State &state)
{
    const std::vector<Point3d> &p = cloud();
    for (auto _ : state) {
        double sum = 0;
        // Triples do not overlap: with 1,000,000 points the last one starts at 999,996, which
        // makes 333,333 normals and leaves point 999,999 unused, in step with the size / 3
        // reported below.
        for (std::size_t i = 0; i + 2 < p.size(); i += 3) {
            Point3d n = (p[i + 1] - p[i]).cross(p[i + 2] - p[i]);
            // Adding up the returned value gives the work a result that is used; n itself is
            // dropped after each triple.
            sum += n.normalize();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (p.size() / 3));
}
BENCHMARK(BM_TriangleNormals)->Unit(benchmark::kMillisecond);

// Neighbour comparisons as the welding and splitting passes do them.
void BM_PointComparisons(benchmark::State &state)
{
    const std::vector<Point3d> &p = cloud();
    for (auto _ : state) {
        std::size_t same = 0, equal = 0;
        // Starts at 1 because each point is compared with the one before it, which gives 999,999
        // pairs.
        for (std::size_t i = 1; i < p.size(); ++i) {
            same += p[i].isSame(p[i - 1]);
            equal += p[i] == p[i - 1];
        }
        benchmark::DoNotOptimize(same);
        benchmark::DoNotOptimize(equal);
    }
    state.SetItemsProcessed(state.iterations() * (p.size() - 1));
}
BENCHMARK(BM_PointComparisons)->Unit(benchmark::kMillisecond);

void BM_BoundingBoxAndAxes(benchmark::State &state)
{
    const std::vector<Point3d> &p = cloud();
    for (auto _ : state) {
        // An inverted box: all coordinates lie within 100 of zero, so the first point replaces
        // both corners.
        Point3d lo(1e29, 1e29, 1e29), hi(-1e29, -1e29, -1e29);
        int axes = 0;
        for (const Point3d &q : p) {
            q.extendBox(lo, hi);
            axes += q.dominantAxis() + q.minorAxis();
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        benchmark::DoNotOptimize(axes);
    }
    state.SetItemsProcessed(state.iterations() * p.size());
}
BENCHMARK(BM_BoundingBoxAndAxes)->Unit(benchmark::kMillisecond);

void BM_SegmentDistances(benchmark::State &state)
{
    const std::vector<Point3d> &p = cloud();
    const Point3d a(-10, 5, 0), b(40, -20, 15);
    for (auto _ : state) {
        double sum = 0;
        for (const Point3d &q : p) {
            sum += q.squaredDistanceToSegment(a, b);
            Point3d foot;
            q.projectOntoPlane(a, {0, 0, 1}, foot);
            // Taking one coordinate of the projected point into the sum keeps the projection's
            // result in use.
            sum += foot.x;
        }
        benchmark::DoNotOptimize(sum);
    }
    // An item is one point with both its distance and its projection, not a single call.
    state.SetItemsProcessed(state.iterations() * p.size());
}
BENCHMARK(BM_SegmentDistances)->Unit(benchmark::kMillisecond);

} // namespace
