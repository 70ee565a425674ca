#include "MemoryStream.h"
#include "MeshShapes.h"
#include "MeshSlices.h"
#include "SegmentContourList.h"
#include "SliceContour.h"
#include "SlicePoint.h"
#include "SliceSegment.h"
#include "SlicesCalculation.h"
#include "StlFixtureWriter.h"
#include "StlObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

std::unique_ptr<StlObject> readSphere(int slices, int stacks)
{
    auto object = std::make_unique<StlObject>();
    MemoryStream stream(binaryStl(MeshShapes::uvSphereFacets(slices, stacks)));
    if (object->readBinaryStl(stream) != 1)
        return nullptr;
    object->buildEdges(false);
    return object;
}

// One layer of 100,000 segments: the equator cut of a sphere with 100,000 slices and
// two stacks, in triangle order (each segment's successor next to it) or shuffled.
void BM_LinkSegments(benchmark::State &state)
{
    const auto sphere = readSphere(100000, 2);
    if (!sphere) {
        state.SkipWithError("the sphere was not read");
        return;
    }
    std::vector<SliceSegment *> cut;
    SlicesCalculation::intersectZPlane(sphere->triangleArray(), sphere->triangleCount(), 10.0, cut, nullptr, nullptr,
                                       double(1e-7f));
    std::vector<SliceSegment> layer;
    for (SliceSegment *s : cut) {
        layer.emplace_back(s->start, s->end);
        delete s;
    }
    if (state.range(0) == 1)
        std::shuffle(layer.begin(), layer.end(), std::mt19937(26));

    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SliceSegment *> segments;
        segments.reserve(layer.size());
        for (const SliceSegment &s : layer)
            segments.push_back(new SliceSegment(s.start, s.end));
        SegmentContourList chains(true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(SlicesCalculation::linkSegments(segments, 10.0, nullptr, chains));
        state.PauseTiming();
        chains.deleteContours();
        state.ResumeTiming();
    }
    state.counters["segments"] = double(layer.size());
}
BENCHMARK(BM_LinkSegments)->Arg(0)->Arg(1)->ArgName("shuffled")->Unit(benchmark::kMillisecond);

// The exact section of the benchmark sphere at z: a regular polygon of `slices` corners
// whose circumradius is linear in z between the two rings around it.
double sphereSectionArea(double z, int slices, int stacks)
{
    const double pi = 3.141592653589793;
    auto ringZ = [&](int i) { return double(float(i == 0 ? 50.0 : (i == stacks ? -50.0 : 50 * std::cos(pi * i / stacks)))); };
    auto ringRadius = [&](int i) { return (i == 0 || i == stacks) ? 0.0 : 50 * std::sin(pi * i / stacks); };
    for (int i = 0; i < stacks; ++i)
        if (z <= ringZ(i) && z >= ringZ(i + 1)) {
            const double t = (ringZ(i) - z) / (ringZ(i) - ringZ(i + 1));
            const double rho = ringRadius(i) + t * (ringRadius(i + 1) - ringRadius(i));
            return 0.5 * slices * rho * rho * std::sin(2 * pi / slices);
        }
    return 0;
}

// The bytes the layers hold: records, lists (by capacity) and the general heap's
// 16 bytes beside every block it hands out.
std::int64_t keptBytes(const SliceLayer &layer)
{
    constexpr std::int64_t HeapBlock = 16;
    std::int64_t bytes = std::int64_t(sizeof(SliceLayer) + layer.contours.capacity() * sizeof(void *)) + 2 * HeapBlock;
    for (const SliceContour *c : layer.contours)
        bytes += std::int64_t(sizeof(SliceContour) + c->points.capacity() * sizeof(void *) +
                              c->points.size() * SlicePoint::recordPool().blockSize()) +
                 2 * HeapBlock;
    return bytes;
}

// The slice stage on the million-facet sphere, 0.05 mm layers. Counters: the stage's
// figures, the worst layer's relative distance from its exact section, the relative
// distance of slice_area · layer from the mesh volume, and the bytes the kept layers
// hold per contour point.
void BM_SliceSphere(benchmark::State &state)
{
    constexpr int Slices = 1000, Stacks = 501;
    constexpr double Layer = 0.05;
    const auto sphere = readSphere(Slices, Stacks);
    if (!sphere) {
        state.SkipWithError("the sphere was not read");
        return;
    }
    MeshSliceStats stats;
    double worstSection = 0, bytesPerPoint = 0, sliceMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        MeshSlices slices = sliceMesh(*sphere, Layer);
        sliceMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        std::int64_t points = 0, bytes = 0;
        worstSection = 0;
        for (std::size_t k = 0; k < slices.layers.size(); ++k) {
            const SliceLayer &layer = *slices.layers[k];
            points += layer.pointCount();
            bytes += keptBytes(layer);
            const double exact = sphereSectionArea(-50 + (double(k) + 0.5) * Layer, Slices, Stacks);
            worstSection = std::max(worstSection, std::fabs(layer.area() - exact) / exact);
        }
        bytesPerPoint = double(bytes) / double(points);
        stats = slices.stats;
        slices.layers.clear();
        state.ResumeTiming();
    }
    state.counters["slice_ms"] = sliceMs;
    state.counters["layers"] = double(stats.layers);
    state.counters["contours"] = double(stats.contours);
    state.counters["open"] = double(stats.open);
    state.counters["slice_area"] = stats.sliceArea;
    state.counters["slice_moment"] = stats.sliceMoment;
    state.counters["worst_section_error"] = worstSection;
    state.counters["volume_error"] = std::fabs(stats.sliceArea * Layer - sphere->volume()) / sphere->volume();
    state.counters["kept_bytes_per_point"] = bytesPerPoint;
}
BENCHMARK(BM_SliceSphere)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
