#include "CoarseWrapCells.h"
#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "OffsetGrid.h"
#include "OffsetGridRun.h"
#include "OffsetRay.h"
#include "OffsetProgress.h"
#include "ProgressRecorder.h"
#include "ScopedMemoryCheck.h"
#include "ShrinkWrapCellSize.h"
#include "ShrinkWrapGaps.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "TriangleIndices.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

int edgesOfKind(const StlObject &object, EdgeKind kind)
{
    int count = 0;
    for (std::uint32_t i = 0; i < object.edgeCount(); ++i)
        if (object.edgeArray()[i]->kind() == kind)
            ++count;
    return count;
}

double enclosedVolume(StlObject &object)
{
    object.computeAreaAndVolume();
    return object.volume();
}

// What the wrap must leave of its source, and of a target it refused.
struct Snapshot
{
    std::uint32_t triangles, vertices, edges;
    std::size_t shells;
    double volume;

    explicit Snapshot(StlObject &object)
        : triangles(object.triangleCount()), vertices(object.vertexCount()), edges(object.edgeCount()),
          shells(object.shells().size()), volume(enclosedVolume(object))
    {
    }

    void expectSameAs(StlObject &object) const
    {
        EXPECT_EQ(object.triangleCount(), triangles);
        EXPECT_EQ(object.vertexCount(), vertices);
        EXPECT_EQ(object.edgeCount(), edges);
        EXPECT_EQ(object.shells().size(), shells);
        EXPECT_DOUBLE_EQ(enclosedVolume(object), volume);
        for (const StlShell *s : object.shells())
            EXPECT_TRUE(s->holeLoops().empty());
    }
};

bool isEmpty(const StlObject &object)
{
    return object.triangleCount() == 0 && object.vertices().empty() && object.edgeCount() == 0 &&
           object.shells().empty();
}

// A wrap that must be made: 1, the source as it was, and the target one closed,
// outward, consistent shell enclosing about the expected volume.
void expectOneClosedShell(StlObject &source, int speed, double volume, double tolerance)
{
    const Snapshot before(source);
    StlObject target;
    ScopedMemoryCheck check([](std::uint64_t) { return true; });
    ASSERT_EQ(source.shrinkWrap(target, speed), 1);
    EXPECT_EQ(activeOffsetGrid(), nullptr);
    before.expectSameAs(source);
    ASSERT_EQ(target.shells().size(), 1u);
    EXPECT_GT(target.liveTriangleCount(), 12u);
    EXPECT_EQ(edgesOfKind(target, EdgeKind::Border), 0);
    EXPECT_EQ(edgesOfKind(target, EdgeKind::NonManifold), 0);
    EXPECT_NEAR(enclosedVolume(target), volume, tolerance);
    Point3d min, max, sourceMin, sourceMax;
    target.getBoundingBox(min, max);
    source.getBoundingBox(sourceMin, sourceMax);
    EXPECT_EQ(min.x, sourceMin.x);
    EXPECT_EQ(max.z, sourceMax.z);
    EXPECT_EQ(checkMeshConsistency(target), "");
    EXPECT_EQ(checkMeshConsistency(source), "");
}

} // namespace

// The cell follows the square root of the box's surface: h at speed 100, 3.97 h at speed
// 1, speeds clamped to 1..100; a box that is no box, or flat in two axes, gives none.
TEST(ShrinkWrapCellSizeTest, SpeedRunsFromThreeNinetySevenHToH)
{
    // A 100 mm cube: h = sqrt(4 · 30000 / 3,000,000) = 0.2.
    const double h = 0.2;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        Point3d extent;
        int speed;
        double cell;
    };
    const Case cases[] = {
        {"speed 100", {100, 100, 100}, 100, h},
        {"speed 1", {100, 100, 100}, 1, 3.97 * h},
        {"speed 50", {100, 100, 100}, 50, 2.5 * h},
        {"speed 0 taken as 1", {100, 100, 100}, 0, 3.97 * h},
        {"speed 500 taken as 100", {100, 100, 100}, 500, h},
        {"flat in one axis", {100, 100, 0}, 100, std::sqrt(4 * 10000 / 3e6)},
        {"flat in two axes", {100, 0, 0}, 100, 0},
        {"inverted box of an empty object", {-2e29, -2e29, -2e29}, 100, 0},
        {"infinite extent", {inf, 1, 1}, 100, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(shrinkWrapCellSize(c.extent, c.speed), c.cell, 1e-12);
    }
}

// A 20 mm cube wraps into one closed outward shell of about its own volume; the source
// is only read. Progress runs on task 48 from 0 (naming the object) to 100.
TEST(ShrinkWrapTest, CubeWrapsIntoOneClosedShell)
{
    const CoarseWrapCells coarse;
    // A bare object has no name; the scene object's is its own.
    struct NamedObject : StlObject
    {
        std::wstring nameW() const override { return L"cube"; }
    };
    NamedObject source;
    MeshShapes::buildImported(source, MeshShapes::cube(20));
    ProgressRecorder progress;
    expectOneClosedShell(source, 1, 8000, 0.03 * 8000);
    // The passes it calls report under tasks of their own, or under task 0 (the message
    // kept); the wrap's own reports, on task 48, open with the name at 0 and end at 100.
    std::vector<ProgressRecorder::Report> own;
    for (const ProgressRecorder::Report &r : progress.reports)
        if (r.task == ShrinkWrapProgressTask)
            own.push_back(r);
    ASSERT_GT(own.size(), 10u);
    EXPECT_EQ(own.front().value, 0);
    EXPECT_EQ(own.front().text1, L"cube");
    EXPECT_EQ(own.back().value, 100);
    for (const ProgressRecorder::Report &r : own)
        EXPECT_TRUE(r.value >= 0 && r.value <= 100) << r.value;
}

// A gap between intervals of a ray closes when no grid line lies in it, and stays when one
// does (the crossing rays there see it).
TEST(ShrinkWrapGapsTest, ClosesOnlyGapsThatHoldNoGridLine)
{
    OffsetGrid grid;
    grid.setCellSize(1);
    grid.setOffset(0.4); // margin 1: lines at -1, 0, 1 …
    grid.setMin({0, 0, 0});
    grid.setMax({4, 4, 4});
    ASSERT_TRUE(grid.prepare());
    OffsetRay &ray = grid.ray(0, 2, 2);
    ray.addInterval(0.1, 1.2);
    ray.addInterval(1.4, 2.5); // the gap 1.2 … 1.4 holds no line
    ray.addInterval(3.2, 3.6); // the gap 2.5 … 3.2 holds the line at 3
    grid.mergeIntervals();
    EXPECT_EQ(closeGapsBetweenNodes(grid), 1u);
    ASSERT_EQ(ray.count(), 2u);
    EXPECT_EQ(ray.interval(0)->from(), 0.1);
    EXPECT_EQ(ray.interval(0)->to(), 2.5);
    EXPECT_EQ(ray.interval(1)->from(), 3.2);
}

// Two 20 mm cubes along x half a cell apart, the first one's x side set so that the gap
// holds no grid line (the lines stand 1.25 cells below the box and then every cell).
MeshShape twoCubesHalfACellApart(int speed, double &cell)
{
    double side = 20;
    cell = shrinkWrapCellSize({40, 20, 20}, speed);
    for (int round = 0; round < 10; ++round) {
        side = (std::floor(20 / cell + 1.25) - 1.25 + 0.2) * cell;
        cell = shrinkWrapCellSize({side + cell / 2 + 20, 20, 20}, speed);
    }
    MeshShape shape = MeshShapes::box({0, 0, 0}, {side, 20, 20});
    MeshShapes::append(shape, MeshShapes::cube(20, {side + cell / 2, 0, 0}));
    return shape;
}

// Each cast shell stands for all it encloses: two cubes half a cell apart (a gap no grid
// node sees) are wrapped into one surface, and a cube with a cavity gives a wrap without
// the cavity, whether the cavity's shell is known as reversed (not cast) or not (cast,
// filling it).
TEST(ShrinkWrapTest, NearPartsJoinAndCavitiesGo)
{
    const CoarseWrapCells coarse;
    const int speed = 1;
    double cell = 0;
    const MeshShape twoCubes = twoCubesHalfACellApart(speed, cell);
    Point3d twoMin, twoMax;
    {
        StlObject probe;
        MeshShapes::buildImported(probe, twoCubes);
        probe.getBoundingBox(twoMin, twoMax);
    }
    ASSERT_NEAR(shrinkWrapCellSize(twoMax - twoMin, speed), cell, 1e-12);
    const double gapStart = twoMax.x - 20 - cell / 2;
    const double gridMin = twoMin.x - 1.25 * cell;
    const double lastLineBelowGap = gridMin + std::floor((gapStart - gridMin) / cell) * cell;
    ASSERT_GT(lastLineBelowGap + cell, gapStart + cell / 2); // no grid line within the gap
    struct Case
    {
        const char *name;
        MeshShape shape;
        bool reverseInner;
        double volume;
    };
    const Case cases[] = {
        {"two cubes half a cell apart", twoCubes, false, 400 * (twoMax.x - twoMin.x)},
        {"cube with a cavity", MeshShapes::nestedCubes(20, 10, true), false, 8000},
        {"cube with a reversed cavity", MeshShapes::nestedCubes(20, 10, true), true, 8000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject source;
        MeshShapes::buildImported(source, c.shape);
        ASSERT_EQ(source.shells().size(), 2u);
        if (c.reverseInner)
            for (StlShell *s : source.shells())
                if (s->volume() < 0)
                    s->setReversed(true);
        expectOneClosedShell(source, speed, c.volume, 0.03 * c.volume);
    }
}

// Refusals leave the target untouched and no grid behind: a target that is not empty or
// is the source, a source without a box, one of only reversed or noise shells (none cast,
// nothing made), and a memory check that is missing or refuses the grid or the mesh. The
// grid's request comes before anything is allocated, the mesh's is 330 bytes a triangle.
TEST(ShrinkWrapTest, RefusalsLeaveTheTargetUntouched)
{
    const CoarseWrapCells coarse;
    MeshShape noise;
    noise.positions = {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}};
    noise.faces = {{0, 2, 1}, {0, 1, 3}};
    enum class Source { Cube, Empty, Noise, Reversed };
    enum class Target { Fresh, Filled, Itself };
    struct Case
    {
        const char *name;
        Source source;
        Target target;
        int grantedRequests; // then refused; -1: no memory check installed
        int expectedRequests;
    };
    const Case cases[] = {
        {"target not empty", Source::Cube, Target::Filled, 3, 0},
        {"target is the source", Source::Cube, Target::Itself, 3, 0},
        {"source without a box", Source::Empty, Target::Fresh, 3, 0},
        {"only a noise shell", Source::Noise, Target::Fresh, 3, 0},
        {"only a reversed shell", Source::Reversed, Target::Fresh, 3, 0},
        {"no memory check", Source::Cube, Target::Fresh, -1, 0},
        {"grid refused", Source::Cube, Target::Fresh, 0, 1},
        {"mesh refused", Source::Cube, Target::Fresh, 2, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject source;
        if (c.source == Source::Noise)
            MeshShapes::buildImported(source, noise);
        else if (c.source != Source::Empty)
            MeshShapes::buildImported(source, MeshShapes::cube(20));
        if (c.source == Source::Reversed)
            source.shells().front()->setReversed(true);
        if (c.source == Source::Noise) {
            ASSERT_TRUE(source.shells().front()->isNoise());
        }
        StlObject other;
        if (c.target == Target::Filled)
            MeshShapes::buildImported(other, MeshShapes::cube(1));
        StlObject &target = c.target == Target::Itself ? source : other;
        const Snapshot sourceBefore(source);
        const Snapshot targetBefore(target);

        std::vector<std::uint64_t> requests;
        bool gridAtFirstRequest = false;
        std::unique_ptr<ScopedMemoryCheck> check;
        if (c.grantedRequests >= 0)
            check = std::make_unique<ScopedMemoryCheck>([&](std::uint64_t bytes) {
                if (requests.empty())
                    gridAtFirstRequest = activeOffsetGrid() != nullptr;
                requests.push_back(bytes);
                return int(requests.size()) <= c.grantedRequests;
            });
        EXPECT_EQ(source.shrinkWrap(target, 100), 0);

        EXPECT_EQ(activeOffsetGrid(), nullptr);
        EXPECT_FALSE(gridAtFirstRequest);
        sourceBefore.expectSameAs(source);
        targetBefore.expectSameAs(target);
        if (c.target == Target::Fresh) {
            EXPECT_TRUE(isEmpty(target));
        }
        // The grid sizes its rays with a request of its own between the two.
        ASSERT_EQ(int(requests.size()), c.expectedRequests);
        if (c.expectedRequests > 0) {
            EXPECT_EQ(requests.front(), 1188000000u);
        }
        if (c.expectedRequests > 2) {
            EXPECT_EQ(requests.back() % 330, 0u);
            EXPECT_GT(requests.back(), 330u * 12);
        }
        EXPECT_EQ(checkMeshConsistency(source), "");
        EXPECT_EQ(checkMeshConsistency(target), "");
    }
}

// The mesh from the grid's triples: corners swapped so that the inward triples face out,
// triples without area or naming no vertex skipped, then edges and shells; the triples are
// freed. Without vertices nothing is built.
TEST(ShrinkWrapMeshTest, TriplesBecomeAnOutwardClosedMesh)
{
    const MeshShape cube = MeshShapes::cube(1);
    StlObject target;
    std::vector<StlVertex *> vertices;
    for (const Point3d &p : cube.positions)
        vertices.push_back(new StlVertex(p));
    vertices.push_back(new StlVertex(Point3d(0.5, 0, 0))); // on edge 0-1: a triple without area
    target.setVertices(vertices);
    target.setBoundingBox({0, 0, 0}, {1, 1, 1});
    std::vector<TriangleIndices> triples;
    for (const auto &f : cube.faces)
        triples.push_back({f[0], f[2], f[1]}); // facing in, as the grid gives them
    triples.push_back({0, 8, 1});
    triples.push_back({0, 1, 9});
    int progress = 10;
    target.buildShrinkWrapMesh(triples, &progress, 90);
    EXPECT_TRUE(triples.empty());
    EXPECT_EQ(progress, 100);
    EXPECT_EQ(target.liveTriangleCount(), 12u);
    ASSERT_EQ(target.shells().size(), 1u);
    EXPECT_EQ(edgesOfKind(target, EdgeKind::Border), 0);
    EXPECT_NEAR(enclosedVolume(target), 1, 1e-9);
    EXPECT_EQ(checkMeshConsistency(target), "");

    StlObject empty;
    std::vector<TriangleIndices> more{{0, 1, 2}};
    empty.buildShrinkWrapMesh(more, nullptr, 100);
    EXPECT_TRUE(more.empty());
    EXPECT_TRUE(isEmpty(empty));
    EXPECT_EQ(checkMeshConsistency(empty), "");
}

// Only shells whose volume figure lies below -0.001 go: an inside-out cavity wall, not the
// outer cube nor a tiny inside-out cube whose figure stays above the bound.
TEST(ShrinkWrapMeshTest, RemovesOnlyClearlyInsideOutShells)
{
    MeshShape shape = MeshShapes::nestedCubes(3, 1, true);
    // Side 0.05: a figure of 3 · -0.000125, above -0.001.
    MeshShapes::append(shape, MeshShapes::reversed(MeshShapes::cube(0.05, {10, 10, 10})));
    StlObject object;
    MeshShapes::buildImported(object, shape);
    ASSERT_EQ(object.shells().size(), 3u);
    EXPECT_EQ(object.removeNegativeShells(), 1);
    ASSERT_EQ(object.shells().size(), 2u);
    for (const StlShell *s : object.shells())
        EXPECT_GT(s->volume(), -0.001);
    EXPECT_EQ(object.liveTriangleCount(), 24u);
    EXPECT_EQ(checkMeshConsistency(object), "");
}
