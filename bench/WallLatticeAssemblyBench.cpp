// Wall lattice assembly under a plate: buildLattice for a 100 mm line under the 100 x 3 mm
// support surface 100 mm up, with the record's Wall set (base diamond width 6, diamond height
// 3.5, slope 45, link 1, beam 1.5) and with base diamond width 1.
//
// Targets:
// - buildLattice within 1.5 x the welding floor: the same triangles welded by weldTriangle
//   alone into fresh columns at the same points (lattice_over_floor);
// - at most 160 bytes per sheet triangle with its vertices (bytes_per_sheet_triangle).
// Ours and the floor run by turns in one benchmark; the medians of the rounds and their
// ratio are reported.

#include "BaseLinePoint.h"
#include "BenchSupport.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportLine.h"
#include "WallBenchPlate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

using SupportGen::BaseLinePoint;
using SupportGen::SlaTriangle;
using SupportGen::SupportLine;

namespace {

constexpr int WallCount = 20;

struct WallSet
{
    double baseDiamondWidth, diamondHeight, slope, link, beam;
};

std::unique_ptr<SupportLine> wallWith(const WallSet &set)
{
    auto wall = std::make_unique<SupportLine>();
    wall->setSurface(&WallBench::plate().ground);
    wall->setBaseDiamondWidth(set.baseDiamondWidth);
    wall->setDiamondHeight(set.diamondHeight);
    wall->setSlopeAngle(set.slope);
    wall->setLinkWidth(set.link);
    wall->setBeamWidth(set.beam);
    wall->validateParameters();
    wall->addBaseLines({{0, 0}, {100, 0}});
    wall->build();
    return wall;
}

// One triangle of a built sheet: its corners and the indices of their columns.
struct WeldedTriangle
{
    Point3d corners[3];
    std::size_t columns[3];
};

std::vector<WeldedTriangle> weldsOf(SupportLine &wall)
{
    std::map<const BaseLinePoint *, std::size_t> index;
    for (const SupportLine::Node *node = wall.baseLines().front(); node; node = node->next())
        index.emplace(node->item(), index.size());
    std::vector<WeldedTriangle> welds;
    for (const SlaTriangle *t : *wall.triangles()) {
        WeldedTriangle w{};
        for (int i = 0; i < 3; ++i) {
            w.corners[i] = *t->vertexPosition(i);
            w.columns[i] = index.at(t->vertex(i)->column());
        }
        welds.push_back(w);
    }
    return welds;
}

// The floor: the same triangles through weldTriangle alone, into fresh columns.
double timeFloor(const SupportLine &wall, const std::vector<WeldedTriangle> &welds)
{
    std::vector<std::vector<std::unique_ptr<BaseLinePoint>>> columns(WallCount);
    for (auto &wallColumns : columns)
        for (const SupportLine::Node *node = wall.baseLines().front(); node; node = node->next())
            wallColumns.push_back(std::make_unique<BaseLinePoint>(*node->item()->position()));
    std::vector<SlaTriangle *> out;
    out.reserve(welds.size() * WallCount);
    const auto start = std::chrono::steady_clock::now();
    for (auto &wallColumns : columns)
        for (const WeldedTriangle &w : welds)
            if (SlaTriangle *t = SupportLine::weldTriangle(w.corners[0], w.corners[1], w.corners[2],
                                                           wallColumns[w.columns[0]].get(),
                                                           wallColumns[w.columns[1]].get(),
                                                           wallColumns[w.columns[2]].get()))
                out.push_back(t);
    const double ms = millisecondsSince(start);
    for (SlaTriangle *t : out)
        delete t;
    return ms;
}

void latticeAgainstFloor(benchmark::State &state, const WallSet &set)
{
    WallBench::plate();
    std::vector<double> lattice, floor;
    double bytes = 0;
    std::size_t triangles = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<SupportLine>> walls;
        for (int i = 0; i < WallCount; ++i)
            walls.push_back(wallWith(set));
        const auto start = std::chrono::steady_clock::now();
        for (auto &wall : walls)
            wall->buildLattice();
        lattice.push_back(millisecondsSince(start));
        triangles = walls.front()->triangles()->size();
        bytes = WallBench::bytesPerSheetTriangle(*walls.front());
        const std::vector<WeldedTriangle> welds = weldsOf(*walls.front());
        floor.push_back(timeFloor(*walls.front(), welds));
    }
    state.counters["lattice_ms"] = median(lattice);
    state.counters["floor_ms"] = median(floor);
    state.counters["lattice_over_floor"] = median(lattice) / median(floor);
    state.counters["triangles_per_wall"] = double(triangles);
    state.counters["bytes_per_sheet_triangle"] = bytes;
}

void BM_WallLatticeRecordSet(benchmark::State &state)
{
    latticeAgainstFloor(state, {6, 3.5, 45, 1, 1.5});
}
BENCHMARK(BM_WallLatticeRecordSet)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_WallLatticeNarrowDiamonds(benchmark::State &state)
{
    latticeAgainstFloor(state, {1, 3.5, 45, 1, 1.5});
}
BENCHMARK(BM_WallLatticeNarrowDiamonds)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
