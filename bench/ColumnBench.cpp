#include "BenchSupport.h"
#include "ColumnGround.h"
#include "FacetBlocks.h"
#include "HugePages.h"
#include "PointHelpers.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportFacet.h"
#include "SupportModels.h"
#include "SupportPoint.h"
#include "SupportTree.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using SupportGen::SlaTriangle;
using SupportGen::SupportPoint;

// Column and tree supports under the lifted sphere, each against a floor that does only
// what cannot be avoided:
// - 10,000 ringed Stars and 10,000 Cylinders built and exported, against their height
//   queries plus taking and filling as many vertex and triangle records and facet blocks;
// - 1,000 trees of 8 contacts placed and built, against writing as many vertex and
//   triangle records into arrays taken beforehand (fresh, and once more already
//   written, which leaves out the page faults that fresh memory costs).
// Ours and the floor run by turns in one benchmark, so that each meets the heap in the
// same state; the medians and their ratio are reported, with the heap bytes per support
// triangle (its vertices, records and lists) and per exported facet.

namespace {

constexpr int ColumnCount = 10000;
constexpr int TreeCount = 1000;
constexpr int TreeContacts = 8;
constexpr double GoldenAngle = 2.399963229728653;

// Heights under a column, from the object as its surface asks them.
class ObjectGround : public SupportGen::ColumnGround
{
public:
    explicit ObjectGround(const StlObject &object) : m_object(object) {}
    double objectHeightBelow(const Point3d &p, double startHeight) const override
    {
        return m_object.distanceToSurface(p, startHeight);
    }
    double baseHeight() const override { return 0; }

private:
    const StlObject &m_object;
};

// count points spread evenly over the disc of the radius under the lifted sphere, on its
// underside.
std::vector<Point3d> undersidePoints(int count, double radius)
{
    std::vector<Point3d> points;
    for (int i = 0; i < count; ++i) {
        const double r = radius * std::sqrt((i + 0.5) / count), a = i * GoldenAngle;
        const double x = r * std::cos(a), y = r * std::sin(a);
        points.push_back({x, y, SupportModels::liftedSphereUnderside(x, y)});
    }
    return points;
}

// The heap in use, with the support records counted by the blocks they take rather than
// by the pools' chunks (a pool keeps an empty chunk from an earlier round).
struct HeapProbe
{
    double heap = allocatedHeapBytes() - idlePoolBytes<SlaTriangle>() - idlePoolBytes<SlaVertex>();

    double bytesSince(const HeapProbe &before) const { return heap - before.heap; }
};

// What one support holds and asks: the floor makes as much.
struct SupportCounts
{
    std::size_t vertices = 0, triangles = 0, facets = 0;
    int queries = 0;
};

struct Measure
{
    double ms = 0;
    double buildMs = 0;
    double bytesPerTriangle = 0;
    double bytesPerFacet = 0;
};

// --- columns ---------------------------------------------------------------------------

std::size_t vertexCount(const std::vector<SlaTriangle *> &triangles)
{
    std::vector<const SlaVertex *> vertices;
    for (const SlaTriangle *t : triangles)
        for (int i = 0; i < 3; ++i)
            vertices.push_back(t->vertex(i));
    std::sort(vertices.begin(), vertices.end());
    return std::size_t(std::unique(vertices.begin(), vertices.end()) - vertices.begin());
}

Measure buildAndExportColumns(const std::vector<Point3d> &contacts, int type, SupportCounts &counts)
{
    const ObjectGround ground(SupportModels::liftedSphere());
    std::vector<std::unique_ptr<SupportPoint>> columns;
    std::vector<SupportFacet *> facets;
    Measure m;
    const HeapProbe before;
    const auto start = std::chrono::steady_clock::now();
    columns.reserve(contacts.size());
    for (const Point3d &contact : contacts) {
        columns.push_back(std::make_unique<SupportPoint>());
        SupportPoint &column = *columns.back();
        column.setSurface(&ground);
        column.setPointType(type);
        column.setCreateBoundary(true);
        column.setPosition(contact);
        column.build();
    }
    m.buildMs = millisecondsSince(start);
    const HeapProbe built;
    facets.reserve(contacts.size() * (type == 1 ? 180 : 72));
    for (const auto &column : columns)
        column->exportGeometry(facets);
    m.ms = millisecondsSince(start);
    const HeapProbe exported;
    std::size_t triangles = 0;
    for (const auto &column : columns)
        triangles += column->triangles()->size();
    m.bytesPerTriangle = built.bytesSince(before) / double(triangles);
    m.bytesPerFacet = exported.bytesSince(built) / double(facets.size());
    counts.triangles = columns.front()->triangles()->size();
    counts.vertices = vertexCount(*columns.front()->triangles());
    counts.facets = facets.size() / columns.size();
    counts.queries = type == 1 ? 1 : 2;
    SupportGen::releaseFacets(facets);
    return m;
}

// The same queries and as many records taken and filled, then as many blocks written.
struct FloorTimes
{
    double ms = 0;
    double recordsMs = 0;
};

FloorTimes columnFloor(const std::vector<Point3d> &contacts, const SupportCounts &counts)
{
    const StlObject &sphere = SupportModels::liftedSphere();
    std::vector<SlaVertex *> vertices;
    std::vector<SlaTriangle *> triangles;
    std::vector<SupportFacet *> facets;
    double heights = 0;
    FloorTimes times;
    const auto start = std::chrono::steady_clock::now();
    vertices.reserve(contacts.size() * counts.vertices);
    triangles.reserve(contacts.size() * counts.triangles);
    for (const Point3d &contact : contacts) {
        for (int q = 0; q < counts.queries; ++q)
            heights += sphere.distanceToSurface(contact, contact.z);
        const std::size_t first = vertices.size();
        for (std::size_t v = 0; v < counts.vertices; ++v)
            vertices.push_back(new SlaVertex({contact.x + 0.01 * double(v), contact.y, contact.z - 0.1 * double(v)}));
        for (std::size_t t = 0; t < counts.triangles; ++t)
            triangles.push_back(new SlaTriangle(vertices[first + t % counts.vertices],
                                                vertices[first + (t + 1) % counts.vertices],
                                                vertices[first + (t + 2) % counts.vertices]));
    }
    times.recordsMs = millisecondsSince(start);
    facets.reserve(contacts.size() * counts.facets);
    appendFilledFacetBlocks(facets, contacts.size() * counts.facets);
    benchmark::DoNotOptimize(heights);
    benchmark::DoNotOptimize(facets.data());
    times.ms = millisecondsSince(start);
    SupportGen::releaseFacets(facets);
    for (SlaTriangle *t : triangles)
        delete t;
    for (SlaVertex *v : vertices)
        delete v;
    return times;
}

void columnsAgainstFloor(benchmark::State &state, int type)
{
    const std::vector<Point3d> contacts = undersidePoints(ColumnCount, 40);
    SupportModels::liftedSphere();
    std::vector<double> ours, builds, floor, floorRecords;
    Measure last;
    for (auto _ : state) {
        SupportCounts counts;
        last = buildAndExportColumns(contacts, type, counts);
        ours.push_back(last.ms);
        builds.push_back(last.buildMs);
        const FloorTimes floorTimes = columnFloor(contacts, counts);
        floor.push_back(floorTimes.ms);
        floorRecords.push_back(floorTimes.recordsMs);
    }
    const double oursMedian = median(ours), floorMedian = median(floor);
    state.counters["kinds_ms"] = oursMedian;
    state.counters["build_ms"] = median(builds);
    state.counters["floor_ms"] = floorMedian;
    state.counters["floor_records_ms"] = median(floorRecords);
    state.counters["kinds_over_floor"] = oursMedian / floorMedian;
    state.counters["bytes_per_support_triangle"] = last.bytesPerTriangle;
    state.counters["bytes_per_facet"] = last.bytesPerFacet;
}

void BM_RingedStarsAgainstFloor(benchmark::State &state)
{
    columnsAgainstFloor(state, 0);
}
BENCHMARK(BM_RingedStarsAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_CylindersAgainstFloor(benchmark::State &state)
{
    columnsAgainstFloor(state, 1);
}
BENCHMARK(BM_CylindersAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(7);

// --- trees -------------------------------------------------------------------------------

// Eight contacts on a circle of radius 3 around each centre.
std::vector<std::vector<Point3d>> treeContacts()
{
    std::vector<std::vector<Point3d>> trees;
    for (const Point3d &centre : undersidePoints(TreeCount, 35)) {
        std::vector<Point3d> contacts;
        for (int k = 0; k < TreeContacts; ++k) {
            const double a = 2 * 3.141592653589793 * k / TreeContacts;
            const double x = centre.x + 3 * std::cos(a), y = centre.y + 3 * std::sin(a);
            contacts.push_back({x, y, SupportModels::liftedSphereUnderside(x, y)});
        }
        trees.push_back(contacts);
    }
    return trees;
}

Measure placeAndBuildTrees(const std::vector<std::vector<Point3d>> &contacts, SupportCounts &counts)
{
    std::vector<std::unique_ptr<SupportTree>> trees;
    const HeapProbe before;
    const auto start = std::chrono::steady_clock::now();
    trees.reserve(contacts.size());
    for (const auto &treeContacts : contacts) {
        trees.push_back(std::make_unique<SupportTree>());
        SupportTree &tree = *trees.back();
        tree.setObject(&SupportModels::liftedSphere());
        for (const Point3d &contact : treeContacts)
            tree.addContactPoint(contact);
        tree.placeMergePoint();
        tree.build();
    }
    Measure m;
    m.ms = millisecondsSince(start);
    std::size_t triangles = 0;
    for (const auto &group : trees.front()->groups())
        triangles += group.size();
    m.bytesPerTriangle = HeapProbe().bytesSince(before) / double(triangles * trees.size());
    counts.triangles = triangles;
    counts.vertices = (3 * TreeContacts + 2) * 30;
    return m;
}

// As many records written into arrays taken beforehand, advised to huge pages as the
// pools' chunks are; with `touched` the arrays have been written once already, so that
// no page fault is left in the timed loop.
double treeFloor(std::size_t treeCount, const SupportCounts &counts, bool touched)
{
    const std::size_t vertexCount = treeCount * counts.vertices, triangleCount = treeCount * counts.triangles;
    std::unique_ptr<unsigned char[]> vertexBytes(new unsigned char[vertexCount * sizeof(SlaVertex)]);
    std::unique_ptr<unsigned char[]> triangleBytes(new unsigned char[triangleCount * sizeof(SlaTriangle)]);
    Platform::adviseHugePages(vertexBytes.get(), vertexCount * sizeof(SlaVertex));
    Platform::adviseHugePages(triangleBytes.get(), triangleCount * sizeof(SlaTriangle));
    if (touched) {
        std::memset(vertexBytes.get(), 0, vertexCount * sizeof(SlaVertex));
        std::memset(triangleBytes.get(), 0, triangleCount * sizeof(SlaTriangle));
    }
    auto *vertices = reinterpret_cast<SlaVertex *>(vertexBytes.get());
    auto *triangles = reinterpret_cast<SlaTriangle *>(triangleBytes.get());
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t tree = 0; tree < treeCount; ++tree) {
        SlaVertex *first = vertices + tree * counts.vertices;
        for (std::size_t v = 0; v < counts.vertices; ++v)
            new (first + v) SlaVertex({double(tree), 0.01 * double(v), 0.1 * double(v % 30)});
        for (std::size_t t = 0; t < counts.triangles; ++t)
            new (triangles + tree * counts.triangles + t)
                SlaTriangle(first + t % counts.vertices, first + (t + 1) % counts.vertices,
                            first + (t + 31) % counts.vertices);
    }
    benchmark::DoNotOptimize(triangles);
    const double ms = millisecondsSince(start);
    for (std::size_t t = 0; t < triangleCount; ++t)
        triangles[t].~SlaTriangle();
    return ms;
}

void BM_TreesAgainstFloor(benchmark::State &state)
{
    const std::vector<std::vector<Point3d>> contacts = treeContacts();
    SupportModels::liftedSphere();
    std::vector<double> ours, floor, touchedFloor;
    Measure last;
    for (auto _ : state) {
        SupportCounts counts;
        last = placeAndBuildTrees(contacts, counts);
        ours.push_back(last.ms);
        floor.push_back(treeFloor(contacts.size(), counts, false));
        touchedFloor.push_back(treeFloor(contacts.size(), counts, true));
    }
    const double oursMedian = median(ours), floorMedian = median(floor), touchedMedian = median(touchedFloor);
    state.counters["trees_ms"] = oursMedian;
    state.counters["floor_ms"] = floorMedian;
    state.counters["touched_floor_ms"] = touchedMedian;
    state.counters["trees_over_floor"] = oursMedian / floorMedian;
    state.counters["trees_over_touched_floor"] = oursMedian / touchedMedian;
    state.counters["bytes_per_support_triangle"] = last.bytesPerTriangle;
}
BENCHMARK(BM_TreesAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
