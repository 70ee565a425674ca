#include "../diagnostics/DiagnosticsFixtures.h"
#include "../repair/RepairFixtures.h"

#include "HoleLoop.h"
#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "MeshTestSupport.h"
#include "ParallelLoop.h"
#include "SmallParallelBlocks.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using DiagnosticsFixtures::imported;
using DiagnosticsFixtures::importInto;
using DiagnosticsFixtures::joined;

double enclosedVolume(StlObject &object)
{
    object.computeAreaAndVolume();
    return object.volume();
}

// Once armed (after its import, which asks too), answers the restart questions of the
// hole tracing with yes, or fails on every question.
class ScriptedObject : public StlObject
{
public:
    enum class Answer { No, Restart, Fail };
    Answer answer = Answer::No;

    bool isCalcTaskRestarting(int task) const override
    {
        if (answer == Answer::Fail)
            throw std::runtime_error("injected failure");
        return answer == Answer::Restart && (task == 0 || task == 3);
    }
};

TEST(ShellUnionTest, MergingMarkedShells)
{
    struct Case
    {
        const char *name;
        MeshShape shape;
        bool markSecond;
        std::size_t shells;
        double volume;
        std::uint32_t liveTriangles; // 0: not checked
    };
    const MeshShape a = MeshShapes::cube(10);
    const Case cases[] = {
        {"disjoint cubes stay as they are", joined({a, MeshShapes::cube(10, {20, 0, 0})}), true, 2, 2000, 24},
        // 1000 + 1000 - 5^3 in common.
        {"cubes offset by 5 on each axis unite", joined({a, MeshShapes::cube(10, {5, 5, 5})}), true, 1, 1875, 0},
        {"an unmarked crossing cube keeps its triangles", joined({a, MeshShapes::cube(10, {5, 5, 5})}), false, 2,
         2000, 24},
        {"a cube inside another that it does not cross stays", joined({a, MeshShapes::cube(2, {4, 4, 4})}), true, 2,
         1008, 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(c.shape);
        ASSERT_EQ(o->shells().size(), 2u);
        o->shells().front()->setMarked(true);
        if (c.markSecond)
            o->shells().back()->setMarked(true);
        EXPECT_EQ(o->mergeShells(), 0);
        EXPECT_EQ(o->shells().size(), c.shells);
        EXPECT_EQ(o->collectBorderEdges(), 0);
        EXPECT_NEAR(enclosedVolume(*o), c.volume, 1e-6 * c.volume);
        if (c.liveTriangles) {
            EXPECT_EQ(o->liveTriangleCount(), c.liveTriangles);
        }
        for (const StlShell *shell : o->shells())
            EXPECT_EQ(shell->markedCount(), 0);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

// Where a shell that crosses another is open, the union is not done: the mesh stays as it
// was and a warning says why. An open shell that crosses nothing does not stop it.
TEST(ShellUnionTest, AnOpenCrossingShellStopsTheUnion)
{
    struct Case
    {
        const char *name;
        MeshShape shape;
        bool marked; // through mergeShells on marked shells, else the whole mesh
        int result;
        std::size_t shells;
    };
    // Two crossing spheres, each with its first triangle gone: a small hole apiece.
    MeshShape holed = MeshShapes::sphere({}, 5, 12, 24);
    holed.faces.erase(holed.faces.begin());
    const MeshShape cubes = joined({MeshShapes::cube(10), MeshShapes::cube(10, {5, 5, 5})});
    const Case cases[] = {
        {"crossing spheres with a hole each", joined({holed, MeshShapes::moved(holed, {6, 0, 0})}), false,
         StlObject::UnionRefusedOpenShell, 2},
        {"the same, marked and merged", joined({holed, MeshShapes::moved(holed, {6, 0, 0})}), true,
         StlObject::UnionRefusedOpenShell, 2},
        // No border edge, but each room ends at the wall's edges, which hold three triangles.
        {"walled boxes crossing", joined({MeshShapes::walledBox(), MeshShapes::moved(MeshShapes::walledBox(), {0.5, 0.5, 0.5})}),
         false, StlObject::UnionRefusedOpenShell, 6},
        {"an open cup aside of crossing cubes", joined({cubes, DiagnosticsFixtures::openCup({30, 0, 0}, {40, 10, 10})}),
         false, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RepairFixtures::CapturedLog log;
        auto o = imported(c.shape);
        o->computeAreaAndVolume();
        const double volume = o->volume();
        const RepairFixtures::MeshFigures before = RepairFixtures::MeshFigures::of(*o);
        if (c.marked)
            o->markAllShells();
        EXPECT_EQ(c.marked ? o->mergeShells() : o->uniteCrossingShells(false), c.result);
        const bool refused = c.result == StlObject::UnionRefusedOpenShell;
        EXPECT_EQ(log.linesWith("Shell union: not done"), refused ? 1 : 0) << log.text;
        if (refused) {
            EXPECT_TRUE(RepairFixtures::MeshFigures::of(*o) == before);
            EXPECT_DOUBLE_EQ(enclosedVolume(*o), volume);
            for (const StlShell *shell : o->shells()) {
                EXPECT_TRUE(shell->intersectingShells().empty());
                EXPECT_EQ(shell->markedCount(), c.marked ? int(shell->triangleCount()) : 0);
            }
        }
        if (!c.marked) {
            o->buildShells(false);
        }
        EXPECT_EQ(o->shells().size(), c.shells);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(ShellUnionTest, MergeBuildsTheMissingOctree)
{
    auto o = std::make_unique<StlObject>();
    importInto(*o, joined({MeshShapes::cube(10), MeshShapes::cube(10, {5, 5, 5})}), false);
    ASSERT_FALSE(o->hasOctree());
    o->markAllShells();
    EXPECT_EQ(o->mergeShells(), 0);
    EXPECT_EQ(o->shells().size(), 1u);
    EXPECT_NEAR(enclosedVolume(*o), 1875, 1e-3);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

TEST(ShellUnionTest, FailureInsideTheMergeIsReported)
{
    RepairFixtures::CapturedLog log;
    ScriptedObject o;
    importInto(o, joined({MeshShapes::cube(10), MeshShapes::cube(10, {5, 5, 5})}), false);
    o.markAllShells();
    // The octree build asks first.
    o.answer = ScriptedObject::Answer::Fail;
    EXPECT_EQ(o.mergeShells(), 1);
    EXPECT_EQ(log.linesWith("MERGE SHELLS-KO"), 1);
    EXPECT_EQ(log.linesWith("RUN-TIME ERROR: injected failure"), 1) << log.text;
    o.answer = ScriptedObject::Answer::No;
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ShellUnionTest, ShellOverlapsAreLeftWhileTheFlagIsClear)
{
    auto o = imported(MeshShapes::cube(10));
    StlTriangle *t = o->shells().front()->triangles().front();
    // A triangle flagged as lying on another shell, the object's flag left clear.
    t->setShellOverlap(true);
    EXPECT_EQ(o->removeShellOverlaps(false), 0);
    EXPECT_FALSE(t->isDeleted());
    EXPECT_EQ(o->liveTriangleCount(), 12u);
    t->setShellOverlap(false);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

TEST(ShellUnionTest, HoleLoopsOfTheRemovedFaces)
{
    struct Case
    {
        const char *name;
        int missing; // bottom triangles taken from the cube
        bool restarting;
        std::size_t loops;
        std::uint32_t nodes;
    };
    const Case cases[] = {
        // Three vertices walked round: four entries, the start counted twice.
        {"a triangular hole is too short", 1, false, 0, 0},
        {"a square hole", 2, false, 1, 4},
        {"a restart stops the tracing", 2, true, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = std::make_unique<ScriptedObject>();
        importInto(*o, MeshShapes::cubeWithHole(c.missing));
        if (c.restarting)
            o->answer = ScriptedObject::Answer::Restart;
        ASSERT_GT(o->collectBorderEdges(), 0);
        for (StlEdge *e : o->borderEdges())
            e->setFlag(2, true);
        std::vector<HoleLoop *> loops;
        EXPECT_EQ(o->collectCutHoleLoops(loops), 0);
        ASSERT_EQ(loops.size(), c.loops);
        if (!loops.empty()) {
            EXPECT_EQ(loops.front()->nodeCount(), c.nodes);
            ASSERT_EQ(loops.front()->shells().size(), 1u);
            EXPECT_EQ(loops.front()->shells().front(), o->shells().front());
        }
        for (StlEdge *e : o->borderEdges())
            EXPECT_FALSE(e->flag(1));
        // Only edges along removed faces start a trace.
        std::vector<HoleLoop *> unflagged;
        for (StlEdge *e : o->borderEdges())
            e->setFlag(2, false);
        o->collectCutHoleLoops(unflagged);
        EXPECT_TRUE(unflagged.empty());
        for (HoleLoop *loop : loops)
            delete loop;
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(ShellUnionTest, AWalkStuckAtADeadEndGoesOnBackward)
{
    // The open grid's border is one loop; cut at one edge by its flag, the forward walk
    // ends there and the backward walk collects the rest.
    auto o = imported(MeshShapes::grid(2));
    o->collectBorderEdges();
    ASSERT_EQ(o->borderEdges().size(), 8u);
    StlEdge *start = o->borderEdges().front();
    // The edge before start in the forward walk: flagged as walked already.
    StlEdge *blocked = nullptr;
    for (StlEdge *e : o->borderEdges())
        if (e != start && (e->hasVertex(start->vertex(0)) || e->hasVertex(start->vertex(1))))
            blocked = e;
    ASSERT_NE(blocked, nullptr);
    blocked->setFlag(1, true);
    HoleLoop *loop = o->traceHoleLoop(start);
    ASSERT_NE(loop, nullptr);
    // Seven border edges walked: eight vertices in a chain.
    EXPECT_EQ(loop->nodeCount(), 8u);
    delete loop;
    for (StlEdge *e : o->borderEdges())
        e->setFlag(1, false);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

TEST(ShellUnionTest, TheCrossingSearchOnTheCoresUnitesAsOneThreadDoes)
{
    // Under a lowered threshold the pair walk goes on the cores in many blocks of leaves;
    // the crossings are applied in the serial order, so both runs must make the same
    // triangles in the same order.
    const SmallParallelBlocks smallBlocks;
    const MeshShape spheres = MeshShapes::overlappingSpheres(5, 6, 16, 32);
    auto serial = imported(spheres), onCores = imported(spheres);
    for (auto *o : {serial.get(), onCores.get()}) {
        SCOPED_TRACE(o == serial.get() ? "one thread" : "on the cores");
        o->markAllShells();
        Parallel::forceSerial(o == serial.get());
        const int merged = o->mergeShells();
        Parallel::forceSerial(false);
        EXPECT_EQ(merged, 0);
    }
    const std::vector<Point3d> corners = liveCorners(*serial);
    EXPECT_FALSE(corners.empty());
    EXPECT_TRUE(corners == liveCorners(*onCores));
    EXPECT_EQ(checkMeshConsistency(*serial), "");
    EXPECT_EQ(checkMeshConsistency(*onCores), "");
}

TEST(ShellUnionTest, AwkwardInputEndsConsistent)
{
    struct Case
    {
        const char *name;
        MeshShape shape;
        int merged = 0;
    };
    const MeshShape a = MeshShapes::cube(10);
    const Case cases[] = {
        {"cubes touching at a face", joined({a, MeshShapes::cube(10, {10, 0, 0})})},
        {"cubes meeting at one vertex", joined({a, MeshShapes::cube(10, {10, 10, 10})})},
        {"coplanar bottoms and tops overlapping", joined({a, MeshShapes::cube(10, {5, 5, 0})})},
        // An open shell has no inside to remove.
        {"an open cup through a cube", joined({a, DiagnosticsFixtures::openCup({5, 5, 5}, {15, 15, 15})}),
         StlObject::UnionRefusedOpenShell},
        {"a reversed cube through a cube", joined({a, MeshShapes::reversed(MeshShapes::cube(10, {5, 5, 5}))})},
        {"a tiny cube across a face", joined({a, MeshShapes::cube(0.01, {9.995, 5, 5})})},
        {"nested cubes", MeshShapes::nestedCubes(10, 4, true)},
        {"two crossing spheres", MeshShapes::overlappingSpheres(5, 6, 12, 24)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(c.shape);
        o->markAllShells();
        EXPECT_EQ(o->mergeShells(), c.merged);
        EXPECT_GT(o->liveTriangleCount(), 0u);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

} // namespace
