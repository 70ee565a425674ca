// The whole wall under the plate of WallPlate.h (a 100 x 3 mm surface 100 mm up), on a
// 100 mm straight base line and on one that bends at every 10 mm: every step of the build,
// then the export.
//
// Targets:
// - the build within 1.5 x its floor (build_over_floor): the floor asks the surface every
//   question the build asked (recorded in a first build and replayed) and welds the same
//   triangles into as many fresh columns;
// - the export within 1.5 x taking and filling the same number of facet blocks
//   (export_over_blocks);
// - at most 160 bytes per sheet triangle with its vertices, the columns' vertex arrays and
//   the lists (bytes_per_sheet_triangle), at most 72 per exported facet with the container's
//   room once the export is done (bytes_per_facet).
// Ours and the floor run by turns in one benchmark, so that each meets the heap in the same
// state; the medians of the rounds and their ratio are reported.

#include "BaseLinePoint.h"
#include "BenchSupport.h"
#include "FacetBlocks.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportFacet.h"
#include "SupportLine.h"
#include "WallPlate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

using SupportGen::BaseLinePoint;
using SupportGen::SlaTriangle;
using SupportGen::SupportLine;
using SupportGen::WallGround;

namespace {

constexpr int WallCount = 50;

WallPlate &plate()
{
    static WallPlate p;
    return p;
}

std::vector<Point2D> straightLine()
{
    return {{0, 0}, {100, 0}};
}

// Ten segments of 10 mm along x, turning across by 1 mm at every point.
std::vector<Point2D> bentLine()
{
    std::vector<Point2D> line;
    for (int i = 0; i <= 10; ++i)
        line.push_back({10.0 * i, i % 2 ? 0.5 : -0.5});
    return line;
}

// One question a wall asked of its surface, with its arguments.
struct Question
{
    enum Kind { Surface, Object, ObjectNear, Crossing, OutlineHit } kind;
    Point3d p, d;
    double a, b;
};

// The plate's answers, with every question written down.
class RecordingGround : public WallGround
{
public:
    explicit RecordingGround(const WallGround &ground) : m_ground(ground) {}
    double surfaceHeightAt(const Point3d &p) const override
    {
        questions.push_back({Question::Surface, p, {}, 0, 0});
        return m_ground.surfaceHeightAt(p);
    }
    double objectHeightBelow(const Point3d &p, double reference, double offset) const override
    {
        questions.push_back({Question::Object, p, {}, reference, offset});
        return m_ground.objectHeightBelow(p, reference, offset);
    }
    double objectHeightBelowAt(const Point3d &p, double radius, double reference) const override
    {
        questions.push_back({Question::ObjectNear, p, {}, radius, reference});
        return m_ground.objectHeightBelowAt(p, radius, reference);
    }
    bool outlineSegmentIntersection(const Point3d &point, const Point3d &direction, Point3d &out) const override
    {
        questions.push_back({Question::Crossing, point, direction, 0, 0});
        return m_ground.outlineSegmentIntersection(point, direction, out);
    }
    Point3d boundsMin() const override { return m_ground.boundsMin(); }
    void setBaseHeight(double) override {}
    bool outlineSegmentHit(const Point2D &point, const Point2D &direction, double (&out)[4]) const override
    {
        questions.push_back({Question::OutlineHit, {point.x, point.y, 0}, {direction.x, direction.y, 0}, 0, 0});
        return m_ground.outlineSegmentHit(point, direction, out);
    }

    mutable std::vector<Question> questions;

private:
    const WallGround &m_ground;
};

double ask(const WallGround &ground, const Question &q)
{
    Point3d crossing;
    double hit[4] = {};
    switch (q.kind) {
    case Question::Surface:
        return ground.surfaceHeightAt(q.p);
    case Question::Object:
        return ground.objectHeightBelow(q.p, q.a, q.b);
    case Question::ObjectNear:
        return ground.objectHeightBelowAt(q.p, q.a, q.b);
    case Question::Crossing:
        return ground.outlineSegmentIntersection(q.p, q.d, crossing) ? crossing.z : 0;
    case Question::OutlineHit:
        break;
    }
    return ground.outlineSegmentHit({q.p.x, q.p.y}, {q.d.x, q.d.y}, hit) ? hit[0] : 0;
}

std::unique_ptr<SupportLine> wallOn(const std::vector<Point2D> &line, WallGround &ground)
{
    auto wall = std::make_unique<SupportLine>();
    wall->setSurface(&ground);
    wall->validateParameters();
    wall->addBaseLines(line);
    return wall;
}

// Every triangle a wall holds: body, cross-line groups and step plates.
std::vector<const SlaTriangle *> allTriangles(const SupportLine &wall, const std::vector<SlaTriangle *> &body)
{
    std::vector<const SlaTriangle *> all(body.begin(), body.end());
    for (const auto &group : wall.crossLineGroups())
        if (group)
            all.insert(all.end(), group->begin(), group->end());
    all.insert(all.end(), wall.stepPlates().begin(), wall.stepPlates().end());
    return all;
}

// The welds of a built wall: each triangle's corners and the columns they went to.
struct Welds
{
    std::vector<Point2D> columns;
    std::vector<Point3d> corners;        // three per triangle
    std::vector<std::uint32_t> columnOf; // per corner
};

Welds weldsOf(SupportLine &wall)
{
    Welds welds;
    std::unordered_map<const BaseLinePoint *, std::uint32_t> index;
    for (const SlaTriangle *t : allTriangles(wall, *wall.triangles()))
        for (int i = 0; i < 3; ++i) {
            const BaseLinePoint *column = t->vertex(i)->column();
            const auto found = index.emplace(column, std::uint32_t(welds.columns.size()));
            if (found.second)
                welds.columns.push_back(*column->position());
            welds.corners.push_back(*t->vertexPosition(i));
            welds.columnOf.push_back(found.first->second);
        }
    return welds;
}

// The welding floor: the same triangles welded into fresh columns.
double timeWelding(const Welds &welds)
{
    const auto start = std::chrono::steady_clock::now();
    for (int w = 0; w < WallCount; ++w) {
        std::vector<std::unique_ptr<BaseLinePoint>> columns;
        for (const Point2D &xy : welds.columns)
            columns.push_back(std::make_unique<BaseLinePoint>(xy));
        std::vector<SlaTriangle *> triangles;
        for (std::size_t c = 0; c < welds.corners.size(); c += 3) {
            BaseLinePoint *p = columns[welds.columnOf[c]].get(), *q = columns[welds.columnOf[c + 1]].get(),
                          *r = columns[welds.columnOf[c + 2]].get();
            if (SlaTriangle *t = SupportLine::weldTriangle(welds.corners[c], welds.corners[c + 1],
                                                           welds.corners[c + 2], p, q, r))
                triangles.push_back(t);
        }
        for (SlaTriangle *t : triangles)
            delete t;
    }
    return millisecondsSince(start);
}

double timeQuestions(const std::vector<Question> &questions)
{
    const WallGround &ground = plate().ground;
    double sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int w = 0; w < WallCount; ++w)
        for (const Question &q : questions)
            sum += ask(ground, q);
    benchmark::DoNotOptimize(sum);
    return millisecondsSince(start);
}

double timeBuilds(const std::vector<Point2D> &line)
{
    std::vector<std::unique_ptr<SupportLine>> walls;
    for (int w = 0; w < WallCount; ++w)
        walls.push_back(wallOn(line, plate().ground));
    const auto start = std::chrono::steady_clock::now();
    for (auto &wall : walls)
        wall->build();
    return millisecondsSince(start);
}

// What one wall's sheet holds per triangle, over the body, the cross lines and the step
// plates: triangle and vertex records, the columns' vertex arrays and the triangle lists.
double bytesPerWallTriangle(SupportLine &wall)
{
    const std::vector<const SlaTriangle *> all = allTriangles(wall, *wall.triangles());
    double bytes = double(wall.triangles()->capacity() + wall.stepPlates().capacity()) * sizeof(SlaTriangle *);
    for (const auto &group : wall.crossLineGroups())
        if (group)
            bytes += double(sizeof(*group) + group->capacity() * sizeof(SlaTriangle *));
    bytes += double(wall.crossLineGroups().capacity() * sizeof(void *));
    std::size_t vertices = 0;
    for (const SupportLine::Node *first : wall.baseLines())
        for (const SupportLine::Node *node = first; node; node = node->next()) {
            vertices += node->item()->count();
            bytes += double(node->item()->capacity() * sizeof(SlaVertex *));
        }
    bytes += double(all.size() * SlaTriangle::recordPool().blockSize());
    bytes += double(vertices * SlaVertex::recordPool().blockSize());
    return bytes / double(all.size());
}

void buildAgainstFloor(benchmark::State &state, const std::vector<Point2D> &line)
{
    WallPlate &wallPlate = plate();
    RecordingGround recording(wallPlate.ground);
    std::unique_ptr<SupportLine> sample = wallOn(line, recording);
    sample->build();
    sample->setSurface(&wallPlate.ground);
    const Welds welds = weldsOf(*sample);
    std::vector<double> builds, floors;
    for (auto _ : state) {
        builds.push_back(timeBuilds(line));
        floors.push_back(timeQuestions(recording.questions) + timeWelding(welds));
    }
    state.counters["build_ms"] = median(builds);
    state.counters["floor_ms"] = median(floors);
    state.counters["build_over_floor"] = median(builds) / median(floors);
    state.counters["questions_per_wall"] = double(recording.questions.size());
    state.counters["triangles_per_wall"] = double(welds.corners.size() / 3);
    state.counters["bytes_per_sheet_triangle"] = bytesPerWallTriangle(*sample);
}

void BM_WallBuildStraight(benchmark::State &state)
{
    buildAgainstFloor(state, straightLine());
}
BENCHMARK(BM_WallBuildStraight)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_WallBuildBent(benchmark::State &state)
{
    buildAgainstFloor(state, bentLine());
}
BENCHMARK(BM_WallBuildBent)->Unit(benchmark::kMillisecond)->Iterations(15);

// --- export -----------------------------------------------------------------------------

void exportAgainstBlocks(benchmark::State &state, const std::vector<Point2D> &line)
{
    std::vector<std::unique_ptr<SupportLine>> walls;
    for (int w = 0; w < WallCount; ++w) {
        walls.push_back(wallOn(line, plate().ground));
        walls.back()->build();
    }
    std::vector<double> exports, blocks;
    double bytesPerFacet = 0;
    std::size_t facetCount = 0;
    for (auto _ : state) {
        std::vector<SupportFacet *> facets;
        const double before = allocatedHeapBytes();
        auto start = std::chrono::steady_clock::now();
        for (auto &wall : walls)
            wall->exportGeometry(facets);
        // Once every support is written, the export's owner gives the container's growth
        // room back: one copy instead of up to twice the room held.
        facets.shrink_to_fit();
        exports.push_back(millisecondsSince(start));
        bytesPerFacet = (allocatedHeapBytes() - before) / double(facets.size());
        facetCount = facets.size();
        SupportGen::releaseFacets(facets);
        std::vector<SupportFacet *>().swap(facets);

        start = std::chrono::steady_clock::now();
        appendFilledFacetBlocks(facets, facetCount);
        blocks.push_back(millisecondsSince(start));
        SupportGen::releaseFacets(facets);
    }
    state.counters["export_ms"] = median(exports);
    state.counters["blocks_ms"] = median(blocks);
    state.counters["export_over_blocks"] = median(exports) / median(blocks);
    state.counters["facets_per_wall"] = double(facetCount) / WallCount;
    state.counters["bytes_per_facet"] = bytesPerFacet;
}

void BM_WallExportStraight(benchmark::State &state)
{
    exportAgainstBlocks(state, straightLine());
}
BENCHMARK(BM_WallExportStraight)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_WallExportBent(benchmark::State &state)
{
    exportAgainstBlocks(state, bentLine());
}
BENCHMARK(BM_WallExportBent)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
