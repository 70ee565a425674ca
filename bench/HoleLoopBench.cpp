#include "BenchSupport.h"
#include "HoleLoop.h"
#include "MeshShapes.h"
#include "RecordPool.h"
#include "StlObject.h"
#include "StlVertex.h"
#include "TorusMesh.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

// Hole loops in the two shapes the fills meet: the reduction makes one small loop per
// removed vertex (the ring of its fan), the hole fill one long loop per hole. Each round
// builds the loops, updates their nodes, measures centre, normal and box, and destroys
// them, timing every phase; the memory is what the live loops hold, nodes included.

namespace {

using Clock = std::chrono::steady_clock;

double nanosecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// The heap in use less the loop and node pools' idle room.
double heapBytesInUse()
{
    return allocatedHeapBytes() - idlePoolBytes<HoleLoop>() - idlePoolBytes<HoleNode>();
}

// Phase times of one round, in nanoseconds.
struct Phases
{
    double build = 0, update = 0, measure = 0, bounds = 0, destroy = 0;
    double total() const { return build + update + measure + bounds + destroy; }
};

template <typename Work>
void timePhase(double &into, Work work)
{
    const Clock::time_point start = Clock::now();
    work();
    into += nanosecondsSince(start);
}

void reportPhases(benchmark::State &state, const Phases &sum, double unitsPerRound, const char *unit)
{
    const double per = double(state.iterations()) * unitsPerRound;
    const std::string suffix = std::string("_ns_per_") + unit;
    state.counters["build" + suffix] = sum.build / per;
    state.counters["update" + suffix] = sum.update / per;
    state.counters["measure" + suffix] = sum.measure / per;
    state.counters["bounds" + suffix] = sum.bounds / per;
    state.counters["destroy" + suffix] = sum.destroy / per;
    state.counters["total" + suffix] = sum.total() / per;
}

// The six neighbours of torus vertex (i, j) counter-clockwise about the outward normal.
std::vector<StlVertex *> fanRing(const StlObject &torus, int rings, int segments, int i, int j)
{
    static const int steps[6][2] = {{1, 0}, {0, 1}, {-1, 1}, {-1, 0}, {0, -1}, {1, -1}};
    std::vector<StlVertex *> ring;
    for (const auto &s : steps) {
        const int ii = (i + s[0] + rings) % rings, jj = (j + s[1] + segments) % segments;
        ring.push_back(torus.vertexAt(std::uint32_t(ii * segments + jj)));
    }
    return ring;
}

// The 500,000 six-node loops of the vertex fans of a million-triangle torus, all alive at
// once as during a reduction pass.
void BM_HoleLoopVertexFans(benchmark::State &state)
{
    const int rings = 1000, segments = 500;
    std::unique_ptr<StlObject> torus = buildTorus<StlObject>(rings, segments);
    std::vector<std::vector<StlVertex *>> fans;
    fans.reserve(std::size_t(rings) * segments);
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j)
            fans.push_back(fanRing(*torus, rings, segments, i, j));

    std::vector<HoleLoop *> loops(fans.size());
    Phases sum;
    double bytesPerLoop = 0;
    double convex = 0;
    for (auto _ : state) {
        const double heapBefore = heapBytesInUse();
        timePhase(sum.build, [&] {
            for (std::size_t k = 0; k < fans.size(); ++k) {
                loops[k] = new HoleLoop(torus.get());
                loops[k]->buildFromEdges(fans[k]);
            }
        });
        bytesPerLoop = std::max(bytesPerLoop, (heapBytesInUse() - heapBefore) / double(loops.size()));
        timePhase(sum.update, [&] {
            for (HoleLoop *loop : loops)
                convex += loop->updateNodes();
        });
        timePhase(sum.measure, [&] {
            for (HoleLoop *loop : loops)
                loop->computeCenterAndNormal();
        });
        timePhase(sum.bounds, [&] {
            Point3d min, max;
            for (HoleLoop *loop : loops)
                loop->bounds(min, max);
        });
        timePhase(sum.destroy, [&] {
            for (HoleLoop *loop : loops)
                delete loop;
        });
        benchmark::DoNotOptimize(convex);
    }
    reportPhases(state, sum, double(loops.size()), "loop");
    state.counters["bytes_per_loop"] = bytesPerLoop;
    state.counters["convex_nodes_per_loop"] = convex / (double(state.iterations()) * double(loops.size()));
}
BENCHMARK(BM_HoleLoopVertexFans)->Unit(benchmark::kMillisecond)->Iterations(5);

// One loop of 100,000 nodes: the outer rim of a flat annulus.
void BM_HoleLoopLongRim(benchmark::State &state)
{
    const int segments = 100000;
    StlObject annulus;
    MeshShapes::addShape(annulus, MeshShapes::annulus(500, 510, segments));
    std::vector<StlVertex *> rim(annulus.vertices().begin(), annulus.vertices().begin() + segments);

    Phases sum;
    double bytesPerNode = 0;
    double convex = 0;
    for (auto _ : state) {
        const double heapBefore = heapBytesInUse();
        HoleLoop *loop = nullptr;
        timePhase(sum.build, [&] {
            loop = new HoleLoop(&annulus);
            loop->buildFromEdges(rim);
        });
        bytesPerNode = std::max(bytesPerNode, (heapBytesInUse() - heapBefore) / double(segments));
        timePhase(sum.update, [&] { convex += loop->updateNodes(); });
        timePhase(sum.measure, [&] { loop->computeCenterAndNormal(); });
        timePhase(sum.bounds, [&] {
            Point3d min, max;
            loop->bounds(min, max);
        });
        timePhase(sum.destroy, [&] { delete loop; });
        benchmark::DoNotOptimize(convex);
    }
    reportPhases(state, sum, double(segments), "node");
    state.counters["bytes_per_node"] = bytesPerNode;
    state.counters["convex_nodes"] = convex / double(state.iterations());
}
BENCHMARK(BM_HoleLoopLongRim)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
