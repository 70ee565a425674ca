#include "HoleLoop.h"
#include "MeshShapes.h"
#include "StlObject.h"
#include "StlShell.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// The smooth fill of one picked hole: a flat ring of 1,000 border points (the inner rim of
// an annulus) filled with new interior vertices along its guide surface. The mesh is built
// and its holes traced outside the timing.

namespace {

constexpr int RimPoints = 1000;

// The annulus with edges and shells; the loop of its inner rim, which the caller owns.
HoleLoop *annulusWithInnerHole(StlObject &object)
{
    MeshShapes::addShape(object, MeshShapes::annulus(50, 55, RimPoints));
    object.buildEdges(false);
    object.buildShells(false);
    object.traceShellHoles();
    HoleLoop *inner = nullptr;
    for (StlShell *shell : object.shells()) {
        for (HoleLoop *loop : shell->holeLoops()) {
            if (!inner || std::fabs(loop->area()) < std::fabs(inner->area())) {
                delete inner;
                inner = loop;
            } else {
                delete loop;
            }
        }
        shell->clearHoleWork();
    }
    return inner;
}

void BM_FillHoleGuided(benchmark::State &state)
{
    std::size_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto object = std::make_unique<StlObject>();
        HoleLoop *loop = annulusWithInnerHole(*object);
        std::vector<StlVertex *> points;
        std::vector<StlTriangle *> added, removed;
        std::vector<StlShell *> newShells, removedShells;
        state.ResumeTiming();
        object->fillHole(loop, &points, &added, &removed, &newShells, &removedShells);
        state.PauseTiming();
        triangles = added.size();
        object.reset();
        state.ResumeTiming();
    }
    state.counters["added_triangles"] = double(triangles);
}

} // namespace

BENCHMARK(BM_FillHoleGuided)->Unit(benchmark::kMillisecond);
