// Auto-arrange: the footprints of the million-triangle sphere, through the square test of
// its octree and, for a copy turned 30 degrees, through the vertical line march; and the
// greedy decoding of 200 sample brackets, or spheres, on a 400 x 400 mm platform at step 1
// (798 x 798 cells). Each reports its cell counts: grids and footprints hold one byte a cell,
// and the decoding also the heap they take beside them (arrange_bytes, over_cells_bytes).

#include "ArrangeGrid.h"
#include "ArrangeStage.h"
#include "BenchSupport.h"
#include "FileHandling.h"
#include "FileHandlingFactory.h"
#include "SphereMesh.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <memory>

namespace {

constexpr double CellSize = 0.5; // grid step 1
constexpr int Copies = 200;

void reportCells(benchmark::State &state, const ArrangeFootprint &f)
{
    state.counters["cells"] = double(f.rows()) * f.columns();
    state.counters["occupied"] = f.occupiedCount();
    state.counters["best_angle"] = f.bestAngle();
}

void BM_SphereFootprintSquares(benchmark::State &state)
{
    SphereMesh &mesh = millionTriangleSphere();
    ArrangeFootprint f(&mesh, {-Radius, -Radius, -Radius}, {Radius, Radius, Radius});
    f.setCellSize(CellSize);
    for (auto _ : state)
        f.build();
    reportCells(state, f);
}
BENCHMARK(BM_SphereFootprintSquares)->Unit(benchmark::kMillisecond);

void BM_SphereFootprintTurnedCopy(benchmark::State &state)
{
    SphereMesh &mesh = millionTriangleSphere();
    Matrix4d turn;
    turn.rotateXYZ({0, 0, 30});
    // The turned sphere keeps its box.
    ArrangeFootprint f(&mesh, {-Radius, -Radius, -Radius}, {Radius, Radius, Radius}, &turn);
    f.setCellSize(CellSize);
    for (auto _ : state)
        f.build();
    reportCells(state, f);
}
BENCHMARK(BM_SphereFootprintTurnedCopy)->Unit(benchmark::kMillisecond);

// Null when the sample cannot be read.
StlObject *bracket()
{
    static StlObject *object = [] {
        auto *o = new StlObject;
        const std::unique_ptr<FileHandling> handler(
            FileHandlingFactory::create(QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/bracket.stl"), o));
        if (!handler || handler->load() != 1)
            return static_cast<StlObject *>(nullptr);
        o->rebuildOctree();
        return o;
    }();
    return object;
}

// Decoding and scoring of 200 copies of the object on 400 x 400 mm at step 1. The heap
// the grid, its parts and one decoded candidate hold is read once, before the timed
// rounds; what building a footprint takes for a moment beside its cells (each row's two
// ends, for the angle search) is freed before the next one starts.
void decodeCopies(benchmark::State &state, StlObject &object)
{
    Point3d min, max;
    object.getBoundingBox(min, max);
    const double heapBefore = allocatedHeapBytes();
    ArrangeGrid grid;
    grid.setPlatform(400, 400);
    grid.setSpacing(1);
    grid.setGridStep(2 * CellSize);
    for (int i = 0; i < Copies; ++i)
        grid.addPart(&object, min, max, nullptr);
    grid.build();
    const ArrangeCandidate start(2 * Copies);
    double arrangeBytes = 0;
    {
        std::unique_ptr<ArrangeCandidate> decoded = grid.decode(start);
        grid.evaluate(*decoded);
        arrangeBytes = allocatedHeapBytes() - heapBefore;
    }
    double score = 0;
    for (auto _ : state) {
        std::unique_ptr<ArrangeCandidate> decoded = grid.decode(start);
        score = grid.evaluate(*decoded);
        benchmark::DoNotOptimize(score);
    }
    int placed = 0;
    for (const ArrangeGrid::Placement &p : grid.placements())
        placed += p.fitted;
    double footprintCells = 0;
    for (int i = 0; i < grid.partCount(); ++i)
        footprintCells += double(grid.part(i).rows()) * grid.part(i).columns();
    state.counters["placed"] = placed;
    state.counters["score"] = score;
    state.counters["grid_cells"] = double(grid.rows()) * grid.columns();
    state.counters["footprint_cells"] = footprintCells;
    state.counters["arrange_bytes"] = arrangeBytes;
    state.counters["over_cells_bytes"] = arrangeBytes - double(grid.rows()) * grid.columns() - footprintCells;
}

void BM_DecodeBrackets(benchmark::State &state)
{
    if (!bracket()) {
        state.SkipWithError("the sample bracket was not read");
        return;
    }
    decodeCopies(state, *bracket());
}
BENCHMARK(BM_DecodeBrackets)->Unit(benchmark::kMillisecond);

void BM_DecodeSpheres(benchmark::State &state) { decodeCopies(state, millionTriangleSphere()); }
BENCHMARK(BM_DecodeSpheres)->Unit(benchmark::kMillisecond);

// The driver's stage as a whole, loading included: the bracket copied onto the peer's
// 250 x 210 mm bed, at the peer's largest count and at 200.
void BM_ArrangeStageBracket(benchmark::State &state)
{
    const ArrangeStageSettings settings{int(state.range(0)), 250, 210, 1, 1};
    ArrangeStageResult result;
    for (auto _ : state) {
        StlObject object;
        const std::unique_ptr<FileHandling> handler(
            FileHandlingFactory::create(QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/bracket.stl"), &object));
        if (!handler || handler->load() != 1) {
            state.SkipWithError("the sample bracket was not read");
            return;
        }
        prepareArrangeStage(object);
        result = arrangeCopies(object, settings);
    }
    state.counters["placed"] = result.placed;
}
BENCHMARK(BM_ArrangeStageBracket)->Arg(60)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
