// Before any Qt header, whose `slots` keyword would rewrite the outline's headers.
#include "SupportSurface.h"
#include "SurfaceOutline.h"

#include "AuxiliaryNode.h"
#include "BenchSupport.h"
#include "FacetBlocks.h"
#include "PlatformNode.h"
#include "ScaffoldGround.h"
#include "SupportBlock.h"
#include "SupportFacet.h"
#include "SupportModels.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportParameter.h"

#include <benchmark/benchmark.h>


#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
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
// - the heap bytes of a platform node with empty panels;
// - the whole scaffold (rebuildLattice and build) under a 150 x 150 mm overhang 100 mm up
//   at w = 2 (about 13,000 columns) and under the lifted sphere with the record's
//   Scaffold values, against the height and contact queries it asks, replayed alone;
//   with the heap bytes per node of the lattice and per triangle (with its vertices) of
//   the build; and against the least any build of those triangles does: a pool record
//   for each of its vertices and triangles, written, with a pointer to each in one list.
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

// --- whole scaffold -------------------------------------------------------------------------

// A support surface whose base height the bench sets, as the surface's owner does.
class BenchSurface : public SupportSurface
{
public:
    using SupportSurface::m_baseHeight;
};

// A model with its edges, its downward faces above `above` as surface 1 with the outline
// prepared. Built once: the sphere takes seconds.
struct Overhang
{
    std::unique_ptr<StlObject> ownObject;
    const StlObject *object = nullptr;
    std::unique_ptr<BenchSurface> surface;
};

Overhang *overhangOf(StlObject *object, bool owned, double above)
{
    auto *o = new Overhang;
    if (owned)
        o->ownObject.reset(object);
    o->object = object;
    // The surface reaches its mesh object, and so the height queries, through a shell.
    object->buildEdges(false);
    if (object->shells().empty())
        object->buildShells(false);
    constexpr std::uint32_t SurfaceId = 1;
    std::vector<StlTriangle *> underside;
    for (std::uint32_t i = 0; i < object->triangleCount(); ++i) {
        StlTriangle *t = object->triangleAt(i);
        // Faces more than 30 degrees from upright downward, as detection takes them.
        if (t->normal() && t->normal()->z < -0.866 && t->vertex(0)->z > above) {
            t->setSurfaceNumber(SurfaceId);
            underside.push_back(t);
        }
    }
    std::vector<StlEdge *> outline;
    StlEdge **edges = object->edgeArray();
    for (std::uint32_t e = 0; e < object->edgeCount(); ++e)
        if (edges[e] && !edges[e]->isNotSurfaceOutline(SurfaceId))
            outline.push_back(edges[e]);
    o->surface = std::make_unique<BenchSurface>();
    o->surface->setIndex(0);
    o->surface->addTriangles(underside);
    o->surface->setBoundaryEdges(outline);
    o->surface->prepareOutline();
    return o;
}

const Overhang &plateOverhang()
{
    static const Overhang *o =
        overhangOf(SupportModels::objectOf(MeshShapes::box({0, 0, 100}, {150, 150, 102})), true, 50);
    return *o;
}

const Overhang &sphereOverhang()
{
    static const Overhang *o = overhangOf(const_cast<StlObject *>(&SupportModels::liftedSphere()), false, 0);
    return *o;
}

// The surface's answers, each question kept, so that they can be asked again alone.
class RecordingGround : public SupportGen::ScaffoldGround
{
public:
    explicit RecordingGround(const SupportSurface &surface) : m_surface(surface) {}
    double surfaceHeightAt(const Point3d &p) const override
    {
        m_heights.push_back(p);
        return m_surface.surfaceHeightAt(p);
    }
    double objectHeightBelow(const Point3d &p, double reference, double offset) const override
    {
        m_below.push_back({p, reference, offset});
        return m_surface.objectHeightBelow(p, reference, offset);
    }
    bool intersectObject(const Point3d &a, const Point3d &b, Point3d &out) const override
    {
        m_contacts.push_back({a, b});
        return m_surface.intersectObject(a, b, out);
    }

    // The questions of one run, asked again.
    double replayMs() const
    {
        const auto start = std::chrono::steady_clock::now();
        double sum = 0;
        for (const Point3d &p : m_heights)
            sum += m_surface.surfaceHeightAt(p);
        for (const Below &q : m_below)
            sum += m_surface.objectHeightBelow(q.p, q.reference, q.offset);
        Point3d out;
        for (const Contact &c : m_contacts)
            sum += m_surface.intersectObject(c.a, c.b, out) ? out.z : 0;
        benchmark::DoNotOptimize(sum);
        return millisecondsSince(start);
    }
    std::size_t questions() const { return m_heights.size() + m_below.size() + m_contacts.size(); }
    void clear() const
    {
        m_heights.clear();
        m_below.clear();
        m_contacts.clear();
    }

private:
    struct Below
    {
        Point3d p;
        double reference, offset;
    };
    struct Contact
    {
        Point3d a, b;
    };
    const SupportSurface &m_surface;
    mutable std::vector<Point3d> m_heights;
    mutable std::vector<Below> m_below;
    mutable std::vector<Contact> m_contacts;
};

struct ScaffoldRound
{
    double ms = 0;
    double latticeBytes = 0, buildBytes = 0;
    std::size_t nodes = 0, triangles = 0;
};

// Every node the lattice made: columns, their joints, boundary and contact nodes.
std::size_t latticeNodes(const SupportBlock &block)
{
    std::size_t nodes = block.adoptedNodeCount();
    for (std::uint32_t r = 0; r < block.gridRows(); ++r)
        for (std::uint32_t c = 0; c < block.gridColumns(); ++c) {
            if (const PlatformNode *p = block.platformNode(r, c))
                nodes += 1 + p->columnNodeCount();
            if (const AuxiliaryNode *a = block.auxiliaryNode(r, c))
                nodes += 1 + a->columnNodeCount();
        }
    return nodes;
}

// The heap the scaffold holds: the allocator's bytes less the room the triangle and vertex
// pools keep free for later records.
double heapInUse()
{
    return allocatedHeapBytes() - idlePoolBytes<SupportGen::SlaTriangle>() - idlePoolBytes<SlaVertex>();
}

ScaffoldRound scaffoldOnce(SupportBlock &block, const Overhang &overhang, const RecordingGround &ground)
{
    ScaffoldRound round;
    block.clearGeometry();
    block.setOutline(overhang.surface->outline());
    block.setBounds(overhang.surface->boundsMin(), overhang.surface->boundsMax());
    ground.clear();
    const double before = heapInUse();
    const auto start = std::chrono::steady_clock::now();
    block.rebuildLattice();
    const double latticeHeap = heapInUse();
    block.build();
    round.ms = millisecondsSince(start);
    round.latticeBytes = latticeHeap - before;
    round.buildBytes = heapInUse() - latticeHeap;
    round.nodes = latticeNodes(block);
    std::vector<SupportGen::SlaTriangle *> triangles;
    block.collectVisibleTriangles(triangles);
    round.triangles = triangles.size();
    return round;
}

// The records a build made, as plain data: each vertex's position once, in the order the
// triangles first use it, and each triangle's three vertex numbers.
struct RecordPlan
{
    std::vector<Point3d> positions;
    std::vector<std::uint32_t> corners;
};

RecordPlan recordPlanOf(SupportBlock &block)
{
    std::vector<SupportGen::SlaTriangle *> triangles;
    block.collectVisibleTriangles(triangles);
    std::unordered_map<const SlaVertex *, std::uint32_t> numbers;
    RecordPlan plan;
    for (const SupportGen::SlaTriangle *t : triangles)
        for (int i = 0; i < 3; ++i) {
            const auto found = numbers.emplace(t->vertex(i), std::uint32_t(plan.positions.size()));
            if (found.second)
                plan.positions.push_back(*t->vertexPosition(i));
            plan.corners.push_back(found.first->second);
        }
    return plan;
}

// The plan's records made and written, as few steps as they allow.
double recordsMs(const RecordPlan &plan)
{
    std::vector<SlaVertex *> vertices;
    std::vector<SupportGen::SlaTriangle *> triangles;
    const auto start = std::chrono::steady_clock::now();
    vertices.reserve(plan.positions.size());
    triangles.reserve(plan.corners.size() / 3);
    for (const Point3d &p : plan.positions)
        vertices.push_back(new SlaVertex(p));
    for (std::size_t c = 0; c + 2 < plan.corners.size(); c += 3)
        triangles.push_back(new SupportGen::SlaTriangle(vertices[plan.corners[c]], vertices[plan.corners[c + 1]],
                                                        vertices[plan.corners[c + 2]]));
    benchmark::DoNotOptimize(triangles.data());
    const double ms = millisecondsSince(start);
    for (SupportGen::SlaTriangle *t : triangles)
        delete t;
    for (SlaVertex *v : vertices)
        delete v;
    return ms;
}

void runScaffold(benchmark::State &state, const Overhang &overhang, double width)
{
    SupportBlock block;
    block.setSurface(overhang.surface.get());
    RecordingGround ground(*overhang.surface);
    block.setGround(&ground);
    block.setBaseDiamondWidth(width);
    block.validateParameters();
    overhang.surface->m_baseHeight = block.computeBaseHeight();
    std::vector<double> ours, queries, records;
    ScaffoldRound last;
    RecordPlan plan;
    for (auto _ : state) {
        last = scaffoldOnce(block, overhang, ground);
        ours.push_back(last.ms);
        queries.push_back(ground.replayMs());
        if (plan.corners.empty())
            plan = recordPlanOf(block);
        // Freed first, so that the records reuse the pool's pages as the next build does.
        block.clearGeometry();
        records.push_back(recordsMs(plan));
    }
    const double oursMedian = median(ours), queriesMedian = median(queries), recordsMedian = median(records);
    state.counters["scaffold_ms"] = oursMedian;
    state.counters["queries_ms"] = queriesMedian;
    state.counters["scaffold_over_queries"] = oursMedian / queriesMedian;
    state.counters["records_ms"] = recordsMedian;
    state.counters["records_over_queries"] = recordsMedian / queriesMedian;
    state.counters["questions"] = double(ground.questions());
    state.counters["nodes"] = double(last.nodes);
    state.counters["triangles"] = double(last.triangles);
    state.counters["bytes_per_node"] = last.latticeBytes / double(last.nodes);
    state.counters["bytes_per_triangle"] = last.buildBytes / double(last.triangles);
}

void BM_ScaffoldUnderPlate(benchmark::State &state) { runScaffold(state, plateOverhang(), 2.0); }
BENCHMARK(BM_ScaffoldUnderPlate)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScaffoldUnderSphere(benchmark::State &state)
{
    runScaffold(state, sphereOverhang(),
                SupportGen::parameterInfo(SupportGen::Parameter::ScaffoldSetBaseDiamondWidth).defaultValue);
}
BENCHMARK(BM_ScaffoldUnderSphere)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
