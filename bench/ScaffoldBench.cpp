#include "AuxiliaryNode.h"
#include "BenchSupport.h"
#include "FacetBlocks.h"
#include "PlatformNode.h"
#include "SupportBlock.h"
#include "SupportFacet.h"

#include <benchmark/benchmark.h>


#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

using SupportGen::AuxiliaryNode;
using SupportGen::PlatformNode;
using SupportGen::SupportBlock;

// The scaffold's export and cell lookup against floors that do only what cannot be
// avoided:
// - 10,000 pillars and 100,000 panel triangles exported, against taking and filling as
//   many facet blocks (and the container's room), with the heap bytes per facet;
// - 100,000 platformNodeAt lookups on a 100 x 100 node grid, against reading the same
//   cells by their row and column;
// - the heap bytes of a platform node with empty panels.
// Ours and the floor run by turns in one benchmark, so that each meets the heap in the
// same state; the medians and their ratio are reported.

namespace {

constexpr std::uint32_t GridSize = 100;
constexpr double Width = 2.0;
constexpr int PanelNodes = 1000;
constexpr int QuadsPerPanel = 50;
constexpr int Lookups = 100000;

// A block whose box holds a 100 x 100 grid.
void sizeBlock(SupportBlock &block)
{
    block.setBaseDiamondWidth(Width);
    block.setBounds({0, 0, 0}, {(GridSize - 2) * Width, (GridSize - 2) * block.rowPitch(), 0});
    block.allocateGrids();
}

// An upright strip of quads along the node's up-right direction: 100 triangles.
void addPanelStrip(SupportBlock &block, PlatformNode *node)
{
    const Point3d p = node->position(), along{0.866025 * 0.02, 0.5 * 0.02, 0};
    node->setCurrentPanel(0);
    for (int q = 0; q < QuadsPerPanel; ++q) {
        const Point3d b0 = p + along * q, b1 = p + along * (q + 1);
        const Point3d t0 = b0 + Point3d{0, 0, 5}, t1 = b1 + Point3d{0, 0, 5};
        block.addTriangle(b0, b1, t1, node);
        block.addTriangle(b0, t1, t0, node);
    }
}

// Every auxiliary cell holds a node with a pillar; every tenth platform cell a node with
// a panel of 100 triangles.
std::unique_ptr<SupportBlock> exportBlock()
{
    auto block = std::make_unique<SupportBlock>();
    sizeBlock(*block);
    for (std::uint32_t r = 0; r < GridSize; ++r)
        for (std::uint32_t c = 0; c < GridSize; ++c) {
            auto auxiliary = std::make_unique<AuxiliaryNode>(block->auxiliaryNodePosition(r, c));
            auxiliary->buildPillar(auxiliary->position(), 0.25, 0, 10);
            block->setAuxiliaryNode(r, c, std::move(auxiliary));
            if ((r * GridSize + c) % 10 != 0)
                continue;
            block->setPlatformNode(r, c, std::make_unique<PlatformNode>(block->platformNodePosition(r, c)));
            addPanelStrip(*block, block->platformNode(r, c));
        }
    return block;
}

struct ExportMeasure
{
    double ms = 0;
    double bytesPerFacet = 0;
    std::size_t facets = 0;
};

ExportMeasure exportOnce(SupportBlock &block, std::size_t expectedFacets)
{
    std::vector<SupportFacet *> facets;
    ExportMeasure m;
    const double before = allocatedHeapBytes();
    const auto start = std::chrono::steady_clock::now();
    facets.reserve(expectedFacets);
    block.exportGeometry(facets);
    m.ms = millisecondsSince(start);
    m.facets = facets.size();
    m.bytesPerFacet = (allocatedHeapBytes() - before) / double(facets.size());
    SupportGen::releaseFacets(facets);
    return m;
}

double facetFloor(std::size_t count)
{
    std::vector<SupportFacet *> facets;
    const auto start = std::chrono::steady_clock::now();
    facets.reserve(count);
    appendFilledFacetBlocks(facets, count);
    benchmark::DoNotOptimize(facets.data());
    const double ms = millisecondsSince(start);
    SupportGen::releaseFacets(facets);
    return ms;
}

void BM_ExportAgainstFloor(benchmark::State &state)
{
    const std::unique_ptr<SupportBlock> block = exportBlock();
    const std::size_t facetCount = exportOnce(*block, 0).facets;
    std::vector<double> ours, floor;
    ExportMeasure last;
    for (auto _ : state) {
        last = exportOnce(*block, facetCount);
        ours.push_back(last.ms);
        floor.push_back(facetFloor(facetCount));
    }
    const double oursMedian = median(ours), floorMedian = median(floor);
    state.counters["export_ms"] = oursMedian;
    state.counters["floor_ms"] = floorMedian;
    state.counters["export_over_floor"] = oursMedian / floorMedian;
    state.counters["facets"] = double(last.facets);
    state.counters["bytes_per_facet"] = last.bytesPerFacet;
}
BENCHMARK(BM_ExportAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(9);

// --- cell lookup ---------------------------------------------------------------------------

struct Cell
{
    std::uint32_t row, column;
};

struct LookupInputs
{
    std::vector<Point3d> points;
    std::vector<Cell> cells; // the cell of each point
};

// Points spread over the box, each with the cell platformNodeAt answers for it.
LookupInputs lookupInputs(const SupportBlock &block)
{
    std::mt19937 random(45);
    std::uniform_real_distribution<double> x(0, (GridSize - 2) * Width), y(0, (GridSize - 2) * block.rowPitch());
    LookupInputs inputs;
    for (int i = 0; i < Lookups; ++i) {
        inputs.points.push_back({x(random), y(random), 0});
        const PlatformNode *node = block.platformNodeAt(inputs.points.back());
        for (std::uint32_t r = 0; r < GridSize; ++r)
            for (std::uint32_t c = 0; c < GridSize; ++c)
                if (block.platformNode(r, c) == node)
                    inputs.cells.push_back({r, c});
    }
    return inputs;
}

double lookUp(const SupportBlock &block, const LookupInputs &inputs)
{
    const auto start = std::chrono::steady_clock::now();
    std::uintptr_t sum = 0;
    for (const Point3d &p : inputs.points)
        sum += reinterpret_cast<std::uintptr_t>(block.platformNodeAt(p));
    benchmark::DoNotOptimize(sum);
    return millisecondsSince(start);
}

double readByIndex(const SupportBlock &block, const LookupInputs &inputs)
{
    const auto start = std::chrono::steady_clock::now();
    std::uintptr_t sum = 0;
    for (const Cell &cell : inputs.cells)
        sum += reinterpret_cast<std::uintptr_t>(block.platformNode(cell.row, cell.column));
    benchmark::DoNotOptimize(sum);
    return millisecondsSince(start);
}

void BM_PlatformNodeAtAgainstIndex(benchmark::State &state)
{
    SupportBlock block;
    sizeBlock(block);
    for (std::uint32_t r = 0; r < GridSize; ++r)
        for (std::uint32_t c = 0; c < GridSize; ++c)
            block.setPlatformNode(r, c, std::make_unique<PlatformNode>(block.platformNodePosition(r, c)));
    const LookupInputs inputs = lookupInputs(block);
    std::vector<double> ours, floor;
    for (auto _ : state) {
        ours.push_back(lookUp(block, inputs));
        floor.push_back(readByIndex(block, inputs));
    }
    const double oursMedian = median(ours), floorMedian = median(floor);
    state.counters["lookup_ms"] = oursMedian;
    state.counters["index_ms"] = floorMedian;
    state.counters["lookup_over_index"] = oursMedian / floorMedian;
}
BENCHMARK(BM_PlatformNodeAtAgainstIndex)->Unit(benchmark::kMillisecond)->Iterations(31);

// --- node size -------------------------------------------------------------------------------

void BM_PlatformNodeBytes(benchmark::State &state)
{
    constexpr int Nodes = 10000;
    double bytesPerNode = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<PlatformNode>> nodes;
        nodes.reserve(Nodes);
        const double before = allocatedHeapBytes();
        for (int i = 0; i < Nodes; ++i)
            nodes.push_back(std::make_unique<PlatformNode>(Point3d{double(i), 0, 0}));
        bytesPerNode = (allocatedHeapBytes() - before) / Nodes;
    }
    state.counters["bytes_per_empty_platform_node"] = bytesPerNode;
    state.counters["sizeof_platform_node"] = double(sizeof(PlatformNode));
}
BENCHMARK(BM_PlatformNodeBytes)->Iterations(3);

} // namespace
