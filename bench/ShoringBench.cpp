#include "BenchSupport.h"
#include "OutlineNode.h"
#include "SlaTriangle.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "SupportFacet.h"
#include "SupportGusset.h"
#include "SupportModels.h"
#include "SupportSurface.h"
#include "SurfaceOutline.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using SupportGen::SupportGusset;

// The shoring under the mushroom's cap (SupportModels.h): the cap's underside is the
// support surface, and its one wall chain runs round the top of the stem. Measured:
// - the shoring built and exported with the record's Shoring values, against its floor,
//   the two section traces of every gusset run alone: the walks over the mesh are what
//   no shoring can skip. Ours and the floor run by turns, and the medians and their
//   ratio are reported;
// - the resident bytes per support triangle with its vertices, at the peak, over many
//   shorings built side by side, so that the pools' chunks are filled.

namespace {

constexpr int ShoringsForMemory = 300;

// The mushroom with its edges, its cap's underside as surface 1 with the outline, and
// the outline's wall chains. Built once: the mesh takes seconds.
struct MushroomCap
{
    std::unique_ptr<StlObject> object;
    std::unique_ptr<SupportSurface> surface;

    const std::vector<SupportGen::OutlineNode *> *chains() const { return surface->outline()->wallChains(); }
};

const MushroomCap &mushroomCap()
{
    static const MushroomCap *cap = [] {
        auto *c = new MushroomCap;
        c->object.reset(SupportModels::objectOf(SupportModels::mushroomShape()));
        c->object->buildEdges(false);
        constexpr std::uint32_t SurfaceId = 1;
        std::vector<StlTriangle *> underside;
        for (std::uint32_t i = 0; i < c->object->triangleCount(); ++i) {
            StlTriangle *t = c->object->triangleAt(i);
            // The cap's underside faces straight down at 60 mm; the stem's foot lies at 0.
            if (t->normal() && t->normal()->z < -0.5 && t->vertex(0)->z > 30) {
                t->setSurfaceNumber(SurfaceId);
                underside.push_back(t);
            }
        }
        std::vector<StlEdge *> outline;
        StlEdge **edges = c->object->edgeArray();
        for (std::uint32_t e = 0; e < c->object->edgeCount(); ++e)
            if (edges[e] && !edges[e]->isNotSurfaceOutline(SurfaceId))
                outline.push_back(edges[e]);
        c->surface = std::make_unique<SupportSurface>();
        c->surface->setIndex(0);
        c->surface->addTriangles(underside);
        c->surface->setBoundaryEdges(outline);
        c->surface->outline()->buildWallChains();
        c->surface->outline()->joinWallChains();
        return c;
    }();
    return *cap;
}

struct Round
{
    double ms = 0;
    double buildMs = 0;
    std::size_t gussets = 0, triangles = 0, facets = 0;
};

Round buildAndExport(const MushroomCap &cap)
{
    SupportGusset shoring;
    shoring.setOutline(cap.chains());
    std::vector<SupportFacet *> facets;
    Round round;
    const auto start = std::chrono::steady_clock::now();
    shoring.build();
    round.buildMs = millisecondsSince(start);
    shoring.exportGeometry(facets);
    round.ms = millisecondsSince(start);
    round.gussets = shoring.gussets().size();
    for (const SupportGusset::Gusset &g : shoring.gussets())
        round.triangles += g.triangles.size();
    round.facets = facets.size();
    SupportGen::releaseFacets(facets);
    return round;
}

// The two traces at every place the shoring puts a gusset, into lists kept across places
// as the shoring keeps its own.
double tracesAlone(const std::vector<SupportGusset::Place> &places)
{
    std::vector<Point3d> surface, wall;
    std::size_t points = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const SupportGusset::Place &place : places) {
        surface.clear();
        wall.clear();
        const Point3d across = Point3d(place.direction.x, place.direction.y, 0).makeUnit();
        place.edge->traceSurfaceSection(place.point, across, surface);
        place.edge->traceDownwardSection(place.point, across, wall);
        points += surface.size() + wall.size();
    }
    benchmark::DoNotOptimize(points);
    return millisecondsSince(start);
}

std::vector<SupportGusset::Place> allPlaces(const MushroomCap &cap)
{
    const SupportGusset shoring;
    std::vector<SupportGusset::Place> places;
    for (const SupportGen::OutlineNode *chain : *cap.chains())
        for (const SupportGusset::Place &place : shoring.placesAlong(chain))
            places.push_back(place);
    return places;
}

void BM_MushroomShoringAgainstTraces(benchmark::State &state)
{
    const MushroomCap &cap = mushroomCap();
    const std::vector<SupportGusset::Place> places = allPlaces(cap);
    std::vector<double> ours, builds, floor;
    Round last;
    for (auto _ : state) {
        last = buildAndExport(cap);
        ours.push_back(last.ms);
        builds.push_back(last.buildMs);
        floor.push_back(tracesAlone(places));
    }
    const double oursMedian = median(ours), floorMedian = median(floor);
    state.counters["shoring_ms"] = oursMedian;
    state.counters["build_ms"] = median(builds);
    state.counters["traces_ms"] = floorMedian;
    state.counters["shoring_over_traces"] = oursMedian / floorMedian;
    state.counters["chains"] = double(cap.chains()->size());
    state.counters["gussets"] = double(last.gussets);
    state.counters["triangles"] = double(last.triangles);
    state.counters["facets"] = double(last.facets);
}
BENCHMARK(BM_MushroomShoringAgainstTraces)->Unit(benchmark::kMillisecond)->Iterations(31);

void BM_MushroomShoringBytesPerTriangle(benchmark::State &state)
{
    const MushroomCap &cap = mushroomCap();
    std::vector<double> ms, bytes;
    for (auto _ : state) {
        std::vector<std::unique_ptr<SupportGusset>> shorings;
        shorings.reserve(ShoringsForMemory);
        std::size_t triangles = 0;
        const auto buildAll = [&] {
            for (int i = 0; i < ShoringsForMemory; ++i) {
                shorings.push_back(std::make_unique<SupportGusset>());
                shorings.back()->setOutline(cap.chains());
                shorings.back()->build();
            }
        };
        measure(buildAll, ms, bytes, 1);
        for (const auto &shoring : shorings)
            for (const SupportGusset::Gusset &g : shoring->gussets())
                triangles += g.triangles.size();
        bytes.back() /= double(triangles);
    }
    state.counters["bytes_per_support_triangle"] = median(bytes);
    state.counters["build_ms"] = median(ms);
}
BENCHMARK(BM_MushroomShoringBytesPerTriangle)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
