// The wall's bottom-link and link passes: over every span of a 100 mm base line under a
// support surface 100 mm up (WallPlate), once standing on the platform and once over a box
// 20 mm high under x 30...70, so that the middle spans stand on the object. The passes run as
// the lattice lays them (WallSpanDriver.h): the bottom link forward and backward by turns,
// and one rising link across each span.
//
// Targets:
// - the passes within 1.5 x the welding floor: the same triangles, recorded from the passes,
//   welded into the same columns through weldTriangle alone (passes_over_floor);
// - at most 160 bytes per sheet triangle with its vertices (bytes_per_sheet_triangle).
// Ours and the floor run by turns in one benchmark, on walls built afresh for each, so that
// each meets the heap in the same state; the medians of the rounds and their ratio are
// reported.

#include "BaseLinePoint.h"
#include "BenchSupport.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportLine.h"
#include "WallPlate.h"
#include "WallSpanDriver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

using SupportGen::BaseLinePoint;
using SupportGen::SlaTriangle;
using SupportGen::SupportLine;

namespace {

constexpr int WallCount = 200;
constexpr std::size_t EverySpan = 100000;
// Where the rising links of odd and even spans start, as a fraction of the body's height.
constexpr double OddLift = 0.35, EvenLift = 0.62;

WallPlate &platform()
{
    static WallPlate p;
    return p;
}

WallPlate &stepped()
{
    static WallPlate p({30, -2, 0}, {70, 2, 20});
    return p;
}

std::vector<std::unique_ptr<SupportLine>> builtWalls(WallPlate &plate)
{
    std::vector<std::unique_ptr<SupportLine>> walls;
    for (int i = 0; i < WallCount; ++i) {
        walls.push_back(std::make_unique<SupportLine>());
        walls.back()->setSurface(&plate.ground);
        walls.back()->validateParameters();
        walls.back()->addBaseLines({{0, 0}, {100, 0}});
        // The base-line passes alone: the link passes are what is timed.
        walls.back()->resampleBaseLines();
        walls.back()->computeSideDirections();
        walls.back()->computePointHeights();
    }
    return walls;
}

double timePasses(std::vector<std::unique_ptr<SupportLine>> &walls)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto &wall : walls)
        driveSpans(*wall, EverySpan, OddLift, EvenLift);
    return millisecondsSince(start);
}

// A triangle of the passes: its corners, the line point each is welded to and its flags.
struct RecordedTriangle
{
    Point3d corners[3];
    std::uint32_t columns[3];
    bool edges[3];
};

std::vector<RecordedTriangle> record(SupportLine &wall)
{
    std::map<const BaseLinePoint *, std::uint32_t> index;
    std::uint32_t next = 0;
    for (const SupportLine::Node *node = wall.baseLines().front(); node; node = node->next())
        index[node->item()] = next++;
    std::vector<RecordedTriangle> recorded;
    for (const SlaTriangle *t : *wall.triangles()) {
        RecordedTriangle r{};
        for (int i = 0; i < 3; ++i) {
            r.corners[i] = *t->vertexPosition(i);
            r.columns[i] = index.at(t->vertex(i)->column());
        }
        r.edges[0] = t->flag0();
        r.edges[1] = t->flag1();
        r.edges[2] = t->flag2();
        recorded.push_back(r);
    }
    return recorded;
}

// The floor: the recorded triangles welded into the fresh walls' columns, with their flags.
double timeFloor(std::vector<std::unique_ptr<SupportLine>> &walls, const std::vector<RecordedTriangle> &recorded)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto &wall : walls) {
        std::vector<BaseLinePoint *> columns;
        for (const SupportLine::Node *node = wall->baseLines().front(); node; node = node->next())
            columns.push_back(node->item());
        std::vector<SlaTriangle *> &out = *wall->triangles();
        for (const RecordedTriangle &r : recorded) {
            SlaTriangle *t = SupportLine::weldTriangle(r.corners[0], r.corners[1], r.corners[2], columns[r.columns[0]],
                                                       columns[r.columns[1]], columns[r.columns[2]]);
            if (!t)
                continue;
            t->setFlag0(r.edges[0]);
            t->setFlag1(r.edges[1]);
            t->setFlag2(r.edges[2]);
            out.push_back(t);
        }
    }
    return millisecondsSince(start);
}

void passesAgainstFloor(benchmark::State &state, WallPlate &plate)
{
    std::vector<double> passes, floor;
    double bytes = 0;
    std::size_t triangles = 0, floorTriangles = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<SupportLine>> walls = builtWalls(plate);
        passes.push_back(timePasses(walls));
        const std::vector<RecordedTriangle> recorded = record(*walls.front());
        triangles = recorded.size();
        bytes = bytesPerSheetTriangle(*walls.front());
        walls = builtWalls(plate);
        floor.push_back(timeFloor(walls, recorded));
        floorTriangles = walls.front()->triangles()->size();
    }
    state.counters["passes_ms"] = median(passes);
    state.counters["floor_ms"] = median(floor);
    state.counters["passes_over_floor"] = median(passes) / median(floor);
    state.counters["triangles_per_wall"] = double(triangles);
    state.counters["same_triangles"] = triangles == floorTriangles ? 1 : 0;
    state.counters["bytes_per_sheet_triangle"] = bytes;
}

void BM_WallLinkPassesPlatform(benchmark::State &state)
{
    passesAgainstFloor(state, platform());
}
BENCHMARK(BM_WallLinkPassesPlatform)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_WallLinkPassesStepped(benchmark::State &state)
{
    passesAgainstFloor(state, stepped());
}
BENCHMARK(BM_WallLinkPassesStepped)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
