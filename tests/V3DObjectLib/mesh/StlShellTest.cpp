/*
 * Builds meshes from cubes, spheres and hand-made triangles, groups them into shells with
 * buildShells, and checks the lists, counts, flags, statistics and boxes that result. The usual
 * path is to add triangles, connect their edges, then build, since the fill spreads from triangle
 * to triangle across edges. Within a shell the fill sorts triangles into a main and an inverted
 * list by whether their winding agrees with the starting triangle. Further tests compare serial
 * with parallel passes and the two ways of filling, and cover the object's shell list, its display
 * queue, progress reports and the noise rule.
 */
#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "MeshTestSupport.h"
#include "ParallelLoop.h"
#include "Progress.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// An object whose shell list, border edges and display queue the tests may read.
class ShellObject : public TestObject
{
public:
    using StlObject::m_displayItems;
    using StlObject::m_intersectionsChecked;
};

// The cube [corner, corner + size]^3 (MeshShapes::cube) as 12 triangles facing outward,
// or inward, outside any shell. Call connectEdges once all triangles are in.
void addCube(StlObject &object, const Point3d &corner, double size, bool inward = false)
{
    const MeshShape cube = MeshShapes::cube(size, corner);
    MeshShapes::addShape(object, inward ? MeshShapes::reversed(cube) : cube);
}

// Reverses the corners and then recomputes the normal, which would otherwise still point to the
// old side. The tests flip before the edges are built, so the edges see the final winding.
void flipTriangle(StlTriangle *t)
{
    t->reverseWinding();
    t->computeNormal();
}

// Copies the pointers into a plain vector, so the order can be compared with a written-out list.
std::vector<StlShell *> shellsOf(ShellObject &o) { return {o.m_shells.begin(), o.m_shells.end()}; }

// A 24,000-triangle sphere built into one shell, large enough for the passes on the cores;
// null when the build gave another count of shells.
StlShell *buildLargeSphereShell(ShellObject &o)
{
    MeshShapes::addShape(o, MeshShapes::sphere(Point3d(1, -2, 3), 5, 60, 200));
    connectEdges(o);
    o.buildShells(false);
    // The pointer is borrowed from the object and holds until the next buildShells, which replaces
    // the shells. Callers check it for null first.
    return o.m_shells.size() == 1 ? o.m_shells.front() : nullptr;
}

// After a build the mesh is consistent, each triangle's inverted bit names the list
// that holds it, and no scratch state is left.
void expectConsistentShells(ShellObject &o)
{
    EXPECT_EQ(checkMeshConsistency(o), "");
    for (StlShell *shell : o.m_shells)
        for (const StlTriangle *t : shell->invertedTriangles())
            EXPECT_TRUE(t->isInverted());
    for (StlShell *shell : o.m_shells)
        for (const StlTriangle *t : shell->triangles())
            EXPECT_FALSE(t->isInverted());
    // Runs over the whole array and not the shell lists, so a deleted triangle with leftover state
    // is caught too.
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
        EXPECT_EQ(o.triangleAt(i)->passState(), 0);
}

TEST(StlShellTest, CopyTakesTheSummaryButNoListsOrOwner)
{
    StlShell source(nullptr);
    StlTriangle t;
    source.setMainMisoriented(true);
    source.setOpen(true);
    source.setVisible(false);
    source.setIndex(4);
    source.setMarkedCount(2);
    // Negative on purpose, to show that the copy stores 6.
    source.setArea(-6);
    source.setVolume(3);
    source.setBoxMax(Point3d(1, 2, 3));
    source.setTriangleCount(12);
    source.triangles().push_back(&t);
    source.setListId(2, 77);

    const StlShell copy(source);
    EXPECT_TRUE(copy.mainMisoriented());
    EXPECT_TRUE(copy.isOpen());
    EXPECT_FALSE(copy.isVisible());
    EXPECT_TRUE(copy.isDirty());
    EXPECT_EQ(copy.index(), 4u);
    EXPECT_EQ(copy.markedCount(), 2);
    EXPECT_EQ(copy.area(), 6); // the absolute value
    EXPECT_EQ(copy.volume(), 3);
    EXPECT_EQ(copy.boxMax().y, 2);
    EXPECT_EQ(copy.object(), nullptr);
    // The count of 12 is not copied: it would contradict the copy's empty lists.
    EXPECT_EQ(copy.triangleCount(), 0u);
    EXPECT_TRUE(copy.triangles().empty());
    // List ids stay with the source, so two shells do not both name the same display list.
    EXPECT_EQ(copy.listId(2), 0u);
}

TEST(StlShellTest, MarkTestsCompareTheCounts)
{
    StlShell shell;
    EXPECT_TRUE(shell.isEmpty());
    EXPECT_TRUE(shell.isNoise());
    // 99 and 100 pin both sides of the limit for a small shell.
    shell.setTriangleCount(99);
    EXPECT_TRUE(shell.isSmall());
    shell.setTriangleCount(100);
    EXPECT_FALSE(shell.isSmall());
    EXPECT_FALSE(shell.hasMarked());
    // All marked means that the marked count equals the triangle count: 100 of 100 passes, 99 of
    // 100 only counts as having marks.
    shell.setMarkedCount(100);
    EXPECT_TRUE(shell.allMarked());
    shell.addToMarkedCount(-1);
    EXPECT_FALSE(shell.allMarked());
    EXPECT_TRUE(shell.hasMarked());
    // Taking 500 from 100 stops at 0. The count is unsigned, so a plain subtraction would wrap to
    // a huge number.
    shell.decreaseTriangleCount(500);
    EXPECT_EQ(shell.triangleCount(), 0u);
}

// --- statistics --------------------------------------------------------------------

TEST(StlShellTest, ClosedOutwardCubeIsOneRightlyOrientedShell)
{
    ShellObject o;
    addCube(o, Point3d(1, 1, 1), 2);
    // Edges have to be connected before the build: the fill reaches a neighbour through the shared
    // edge.
    connectEdges(o);
    EXPECT_EQ(o.buildShells(false), 0);

    ASSERT_EQ(o.m_shells.size(), 1u);
    const StlShell *shell = o.m_shells.front();
    EXPECT_EQ(shell->triangles().size(), 12u);
    EXPECT_TRUE(shell->invertedTriangles().empty());
    EXPECT_EQ(shell->triangleCount(), 12u);
    EXPECT_FALSE(shell->mainMisoriented());
    EXPECT_EQ(shell->invertedCount(), 0u);
    EXPECT_FALSE(shell->isOpen());
    EXPECT_NEAR(shell->area(), 6 * 4.0, 1e-12);
    EXPECT_NEAR(shell->volume(), 3 * 8.0, 1e-12); // three times the enclosed volume
    EXPECT_EQ(shell->boxMin().x, 1);
    EXPECT_EQ(shell->boxMax().z, 3);
    EXPECT_EQ(shell->object(), &o);
    EXPECT_TRUE(shell->isDirty());
    EXPECT_TRUE(o.isShellsChecked());
    EXPECT_TRUE(o.isNormalsChecked());
    expectConsistentShells(o);
}

// The fill takes its first triangle as the reference, so the larger list is not always the right
// one. With triangle 5 flipped the lists hold 11 and 1. With triangle 0 flipped they hold 1 and
// 11, and mainMisoriented then says that the main list is the wrong one. invertedCount is 1 either
// way, because it counts whichever list is wrong.
TEST(StlShellTest, OneFlippedTriangleIsTheWrongOneWhereverTheFillStarts)
{
    for (int odd : {5, 0}) {
        SCOPED_TRACE(odd);
        ShellObject o;
        addCube(o, Point3d(), 1);
        flipTriangle(o.triangleAt(odd));
        connectEdges(o);
        o.buildShells(false);

        ASSERT_EQ(o.m_shells.size(), 1u);
        const StlShell *shell = o.m_shells.front();
        EXPECT_EQ(shell->invertedCount(), 1u);
        if (odd == 0) { // the fill starts at the odd one
            EXPECT_EQ(shell->triangles().size(), 1u);
            EXPECT_EQ(shell->invertedTriangles().size(), 11u);
            EXPECT_TRUE(shell->mainMisoriented());
        } else {
            EXPECT_EQ(shell->triangles().size(), 11u);
            ASSERT_EQ(shell->invertedTriangles().size(), 1u);
            EXPECT_EQ(shell->invertedTriangles().front(), o.triangleAt(odd));
            EXPECT_FALSE(shell->mainMisoriented());
        }
        expectConsistentShells(o);
    }
}

TEST(StlShellTest, InwardCubeIsWhollyWrongUntilItIsACavity)
{
    ShellObject o;
    addCube(o, Point3d(), 1, true);
    connectEdges(o);
    o.buildShells(false);
    ASSERT_EQ(o.m_shells.size(), 1u);
    StlShell *shell = o.m_shells.front();
    EXPECT_TRUE(shell->mainMisoriented());
    EXPECT_EQ(shell->invertedCount(), 12u);
    // Shell volumes are signed and tripled: an inward unit cube gives 3 * -1.
    EXPECT_NEAR(shell->volume(), -3, 1e-12);

    // Declaring the shell a cavity flips the verdict without touching a triangle: the same 12
    // inward faces now count as right.
    shell->setReversed(true);
    EXPECT_TRUE(shell->isReversed());
    EXPECT_FALSE(shell->mainMisoriented());
    EXPECT_EQ(shell->invertedCount(), 0u);
    shell->setReversed(true); // no change: no toggle
    EXPECT_FALSE(shell->mainMisoriented());

    // A recount keeps the cavity's view.
    shell->updateStatistics();
    // The volume is still negative after the recount, so updateStatistics has to take the reversed
    // flag into account when it sets mainMisoriented.
    EXPECT_FALSE(shell->mainMisoriented());
}

TEST(StlShellTest, ExactAreaAndVolumeUseTheTrueVolume)
{
    ShellObject o;
    addCube(o, Point3d(), 2);
    connectEdges(o);
    o.buildShells(false);
    StlShell *shell = o.m_shells.front();
    // Replaces the tripled volume: the build left 3 * 8 = 24, and this call stores 8.
    shell->computeExactAreaVolume();
    EXPECT_NEAR(shell->area(), 24, 1e-12);
    EXPECT_NEAR(shell->volume(), 8, 1e-12);

    StlShell empty;
    // Throws for a shell with empty lists, where updateStatistics and updateBoundingBox return
    // normally.
    EXPECT_THROW(empty.computeExactAreaVolume(), std::out_of_range);
}

TEST(StlShellTest, LargeListsGetTheBoxOfOnePass)
{
    ShellObject o;
    StlShell *shell = buildLargeSphereShell(o);
    ASSERT_NE(shell, nullptr);
    // Far corners on deleted triangles, and a few triangles moved to the inverted list.
    StlVertex far(100, -100, 100);
    // Remembers each replaced corner so that it can be put back. `far` is a local that is
    // destroyed before the object, whose triangles must not keep pointing at it.
    std::vector<std::pair<StlTriangle *, StlVertex *>> moved;
    // Picks triangles 500, 5499, 10498, 15497 and 20496, spread over the list so that different
    // parts of a divided pass meet one.
    for (std::uint32_t i = 500; i < o.triangleCount(); i += 4999) {
        StlTriangle *t = o.triangleAt(i);
        moved.push_back({t, t->vertex(1)});
        t->setVertex(1, &far);
        t->setDeleted(true);
    }
    // These ten are appended to the inverted list and stay on the main list as well, so the
    // expected box does not change. They are cut off again below.
    for (std::uint32_t i = 3000; i < 3010; ++i)
        shell->invertedTriangles().push_back(o.triangleAt(i));
    // Triangle 0 is a valid start for the reference box, since the first deleted one is number
    // 500.
    Point3d lo = o.triangleAt(0)->vertex(0)->position();
    Point3d hi = lo;
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
        const StlTriangle *t = o.triangleAt(i);
        // The deleted test sits in the loop condition, so a deleted triangle adds none of its
        // corners.
        for (int k = 0; k < 3 && !t->isDeleted(); ++k) {
            const Point3d p = t->vertex(k)->position();
            lo = Point3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Point3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    }
    for (const bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "serial" : "on the cores");
        Parallel::forceSerial(serial);
        shell->updateBoundingBox();
        // Switched back right after the call, so the setting does not leak into the checks or into
        // later tests.
        Parallel::forceSerial(false);
        // Exact equality is fair here: minimum and maximum do not round, so dividing the list
        // cannot change them.
        EXPECT_EQ(shell->boxMin(), lo);
        EXPECT_EQ(shell->boxMax(), hi);
    }
    shell->invertedTriangles().resize(shell->invertedTriangles().size() - 10);
    for (const auto &m : moved) {
        m.first->setVertex(1, m.second);
        m.first->setDeleted(false);
    }
    shell->updateBoundingBox();
    EXPECT_EQ(checkMeshConsistency(o), "");
}

// A fill's closing pass reads the corners once for both: its statistics are
// updateStatistics' to the bit and its box that of every corner, on the cores as on one.
TEST(StlShellTest, StatisticsWithTheBoxMatchTheSeparatePasses)
{
    ShellObject o;
    StlShell *shell = buildLargeSphereShell(o);
    ASSERT_NE(shell, nullptr);
    // Guards the comparison: if the list were too short for the cores, both rounds below would run
    // serially and prove nothing about the parallel pass.
    ASSERT_TRUE(Parallel::runsOnCores(shell->triangles().size(), 8));
    // Some triangles also on the inverted list, so that both lists count.
    for (std::uint32_t i = 3000; i < 3010; ++i)
        shell->invertedTriangles().push_back(o.triangleAt(i));
    // The two separate passes, run serially, supply the reference values.
    Parallel::forceSerial(true);
    shell->updateStatistics();
    shell->updateBoundingBox();
    Parallel::forceSerial(false);
    const double area = shell->area(), volume = shell->volume();
    const std::uint32_t count = shell->triangleCount();
    const bool misoriented = shell->mainMisoriented();
    const Point3d lo = shell->boxMin(), hi = shell->boxMax();

    for (const bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "serial" : "on the cores");
        // Box and orientation are spoiled before each round, so values left by the previous pass
        // cannot satisfy the checks.
        shell->setBoxMin(Point3d());
        shell->setBoxMax(Point3d());
        shell->setMainMisoriented(!misoriented);
        Parallel::forceSerial(serial);
        shell->updateStatisticsAndBox();
        Parallel::forceSerial(false);
        // Floating-point sums depend on the order of adding. For these to match to the bit, the
        // parallel pass has to group its partial sums as the serial one does.
        EXPECT_EQ(shell->area(), area);
        EXPECT_EQ(shell->volume(), volume);
        EXPECT_EQ(shell->triangleCount(), count);
        EXPECT_EQ(shell->mainMisoriented(), misoriented);
        EXPECT_EQ(shell->boxMin(), lo);
        EXPECT_EQ(shell->boxMax(), hi);
    }
    shell->invertedTriangles().resize(shell->invertedTriangles().size() - 10);
    // Run again after the ten extra entries are gone, so the stored statistics fit the lists when
    // consistency is checked.
    shell->updateStatisticsAndBox();

    StlShell empty;
    empty.updateStatisticsAndBox();
    // An empty shell's box is inside out, minimum above maximum, which tells it apart from a box
    // around a single point.
    EXPECT_GT(empty.boxMin().x, empty.boxMax().x);
    EXPECT_EQ(empty.area(), 0);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(StlShellTest, StatisticsAndBoxSkipDeletedTriangles)
{
    ShellObject o;
    addCube(o, Point3d(), 1);
    connectEdges(o);
    o.buildShells(false);
    StlShell *shell = o.m_shells.front();

    // A far corner on a deleted triangle neither counts nor widens the box.
    StlVertex far(10, 10, 10);
    StlTriangle *t = o.triangleAt(3);
    StlVertex *kept = t->vertex(2);
    t->setVertex(2, &far);
    t->setDeleted(true);
    shell->updateStatistics();
    shell->updateBoundingBox();
    // Puts the mesh's own corner back before the local `far` goes away; the statistics and box are
    // already stored.
    t->setVertex(2, kept);
    EXPECT_EQ(shell->triangleCount(), 11u);
    // Each triangle of the unit cube has area 0.5, so the 11 live ones make 5.5.
    EXPECT_NEAR(shell->area(), 5.5, 1e-12);
    EXPECT_EQ(shell->boxMax().x, 1);
    EXPECT_EQ(shell->boxMin().y, 0);

    // The box [0, 1]^3 moves to x [1, 2], y [2, 3], z [3, 4]. Scaling then gives a maximum x of 4
    // and a minimum y of 4. scaleBox multiplies each corner as it stands and does not swap them
    // for a negative factor, so the maximum z is 4 * -1 = -4.
    shell->translateBox(Point3d(1, 2, 3));
    shell->scaleBox(Point3d(2, 2, -1));
    EXPECT_EQ(shell->boxMax().x, 4);
    EXPECT_EQ(shell->boxMin().y, 4);
    EXPECT_EQ(shell->boxMax().z, -4);

    StlShell empty;
    empty.updateBoundingBox();
    EXPECT_GT(empty.boxMin().x, empty.boxMax().x);
    empty.updateStatistics(); // nothing to count: the fields stay
    EXPECT_EQ(empty.area(), 0);
}

// --- building the shells of an object ----------------------------------------------

TEST(StlShellTest, TwoDisjointCubesGiveTwoShellsNewestFirst)
{
    ShellObject o;
    addCube(o, Point3d(), 1);
    addCube(o, Point3d(5, 0, 0), 1);
    connectEdges(o);
    o.buildShells(false);

    ASSERT_EQ(o.m_shells.size(), 2u);
    // Non-noise shells go to the front: the second cube's shell comes first.
    EXPECT_EQ(o.triangleAt(12)->shell(), o.m_shells[0]);
    EXPECT_EQ(o.triangleAt(0)->shell(), o.m_shells[1]);
    for (const StlShell *shell : o.m_shells) {
        EXPECT_EQ(shell->triangleCount(), 12u);
        EXPECT_FALSE(shell->mainMisoriented());
        EXPECT_NEAR(shell->volume(), 3, 1e-12);
    }
    EXPECT_EQ(o.m_shells[0]->boxMin().x, 5);
    expectConsistentShells(o);

    o.sumShellStatistics();
    EXPECT_NEAR(o.area(), 12, 1e-12);
    // The object's volume is the sum of the tripled shell volumes, 3 + 3, although the cubes
    // enclose 2.
    EXPECT_NEAR(o.volume(), 6, 1e-12);
    EXPECT_EQ(o.countShellTriangles(), 24u);
}

TEST(StlShellTest, CubeInsideACubeGivesAWrongInnerShellUntilItIsReversed)
{
    ShellObject o;
    // The cube [1, 2]^3 inside [0, 3]^3, the cavity's faces pointing into it.
    MeshShapes::addShape(o, MeshShapes::nestedCubes(3, 1, true));
    connectEdges(o);
    o.buildShells(false);

    ASSERT_EQ(o.m_shells.size(), 2u);
    // The outer cube's triangles come first, 0 to 11, and the inner cube's start at 12.
    StlShell *outer = o.triangleAt(0)->shell();
    StlShell *inner = o.triangleAt(12)->shell();
    ASSERT_NE(outer, inner);
    EXPECT_FALSE(outer->mainMisoriented());
    EXPECT_EQ(outer->invertedCount(), 0u);
    EXPECT_TRUE(inner->mainMisoriented());
    EXPECT_EQ(inner->invertedCount(), 12u);
    EXPECT_EQ(o.invertedTriangleCount(), 12);

    // Only the inner shell is declared a cavity. The object's count of inverted triangles follows
    // from 12 to 0 without a new build.
    inner->setReversed(true);
    EXPECT_EQ(inner->invertedCount(), 0u);
    EXPECT_EQ(o.invertedTriangleCount(), 0);

    o.sumShellStatistics();
    // The inner shell's volume is negative, so plain summing subtracts the cavity: 27 - 1,
    // tripled. Areas add: 6 * 9 + 6.
    EXPECT_NEAR(o.volume(), 3 * (27 - 1), 1e-9);
    EXPECT_NEAR(o.area(), 54 + 6, 1e-9);
    expectConsistentShells(o);
}

TEST(StlShellTest, FillStopsAtNonManifoldEdgesAndMarksOpenShells)
{
    // Three triangles share the edge a-b and nothing else.
    ShellObject o;
    auto *a = new StlVertex(0, 0, 0);
    auto *b = new StlVertex(1, 0, 0);
    auto *c = new StlVertex(0, 1, 0);
    auto *d = new StlVertex(0, 0, 1);
    auto *e = new StlVertex(0, -1, 0);
    o.setVertices({a, b, c, d, e});
    o.appendTriangle(new StlTriangle(nullptr, a, b, c));
    o.appendTriangle(new StlTriangle(nullptr, b, a, d));
    o.appendTriangle(new StlTriangle(nullptr, b, a, e));
    connectEdges(o);
    // The rest of the test depends on this: with three triangles on the edge it joins no pair, so
    // the fill cannot cross it and each triangle becomes a shell.
    ASSERT_EQ(o.triangleAt(0)->edge(0)->kind(), EdgeKind::NonManifold);
    o.buildShells(false);

    ASSERT_EQ(o.m_shells.size(), 3u);
    // One triangle each is noise: those go to the back in the order found.
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Had these been put at the front, as larger shells are, the order would be reversed.
        EXPECT_EQ(o.m_shells[i], o.triangleAt(i)->shell());
        EXPECT_TRUE(o.m_shells[i]->isOpen());
        EXPECT_TRUE(o.m_shells[i]->isNoise());
    }
    EXPECT_EQ(o.noiseShellCount(), 3);
    expectConsistentShells(o);
}

namespace {

// What a shell build leaves, shell by shell in list order: the lists as triangle
// indices, the open flag, the marked count and the volume.
struct ShellBuild
{
    // Triangles are kept as indices and the shells by list position, because each build replaces
    // the shell objects and their pointers could not be compared.
    std::vector<std::vector<int>> mainLists, invertedLists;
    std::vector<bool> open;
    std::vector<int> marked;
    std::vector<double> volumes;

    // Volumes are compared exactly, so both ways of filling have to add up the triangles in the
    // same order.
    bool operator==(const ShellBuild &o) const
    {
        return mainLists == o.mainLists && invertedLists == o.invertedLists && open == o.open && marked == o.marked
               && volumes == o.volumes;
    }
};

ShellBuild shellBuildOf(const ShellObject &o)
{
    ShellBuild build;
    const auto indices = [](const StlShell::TriangleList &list) {
        std::vector<int> out;
        for (const StlTriangle *t : list)
            out.push_back(t->index());
        return out;
    };
    for (const StlShell *shell : o.m_shells) {
        build.mainLists.push_back(indices(shell->triangles()));
        build.invertedLists.push_back(indices(shell->invertedTriangles()));
        build.open.push_back(shell->isOpen());
        build.marked.push_back(shell->markedCount());
        build.volumes.push_back(shell->volume());
    }
    return build;
}

// The shells built through the records, then on the side array: triangle 0 numbered out
// of place turns the build to the record fill.
std::pair<ShellBuild, ShellBuild> buildsByRecordsAndSideArray(ShellObject &o)
{
    // The index goes back to 0 before shellBuildOf reads it; otherwise the first result would list
    // -1 where the second lists 0. It must also be 0 again for the second build to take the side
    // array.
    o.triangleAt(0)->setIndex(-1);
    o.buildShells(false);
    o.triangleAt(0)->setIndex(0);
    ShellBuild byRecords = shellBuildOf(o);
    // This build replaces the shells of the first one, which is why their contents were copied out
    // beforehand.
    o.buildShells(false);
    return {std::move(byRecords), shellBuildOf(o)};
}

} // namespace

// A whole-mesh build fills on a side array when every triangle is numbered by its
// position, and through the records otherwise: both give the same shells, lists and
// orders. The mesh mixes what steers a fill: flipped, deleted and marked triangles, a fin
// on a non-manifold edge, an open sheet, and enough triangles for the cores.
TEST(StlShellTest, SideArrayFillMatchesTheRecordFill)
{
    ShellObject o;
    MeshShapes::addShape(o, MeshShapes::sphere({0, 0, 0}, 5, 96, 128));
    // Also the index of the cube's first triangle, used for the fin below.
    const std::uint32_t sphere = o.triangleCount();
    addCube(o, Point3d(10, 0, 0), 2, true);
    // The sheet is shifted by -20 in x, so it shares no position with the sphere or the cube.
    MeshShape grid = MeshShapes::grid(6);
    for (Point3d &p : grid.positions)
        p = {p.x - 20, p.y, p.z};
    MeshShapes::addShape(o, grid);
    // The three remainders use different prime divisors, so the states also occur together:
    // triangle 38 is both flipped (38 % 7 = 3) and marked (38 % 11 = 5).
    for (std::uint32_t i = 0; i < sphere; ++i) {
        StlTriangle *t = o.triangleAt(i);
        if (i % 7 == 3)
            flipTriangle(t);
        if (i % 11 == 5)
            t->setMarked(true);
        if (i % 97 == 40) {
            t->setDeleted(true);
            // The live count is lowered by hand to go with each deleted flag.
            o.addLiveTriangles(-1);
        }
    }
    // A fin on the cube's first edge.
    StlTriangle *cubeFirst = o.triangleAt(sphere);
    auto *tip = new StlVertex(13, 5, 5);
    o.addVertex(tip);
    // Uses two corners of the cube's first triangle, so their common edge gets a third triangle
    // and becomes non-manifold. The fill must stop there and leave the fin in a shell of its own.
    o.appendTriangle(new StlTriangle(nullptr, cubeFirst->vertex(0), cubeFirst->vertex(1), tip));
    // Comes after the last flip, deletion and triangle, so the edges describe the finished mesh.
    o.buildEdges(false);
    // Without enough triangles the side-array build would not be tested on the cores.
    ASSERT_TRUE(Parallel::runsOnCores(3 * o.triangleCount()));

    const auto [byRecords, bySideArray] = buildsByRecordsAndSideArray(o);

    // Sphere, cube, sheet and fin give at least four shells. This and the next two checks make
    // sure the mesh really has inverted lists and open shells, since two equal but plain results
    // would show little.
    ASSERT_GE(byRecords.mainLists.size(), 4u);
    EXPECT_TRUE(std::any_of(byRecords.invertedLists.begin(), byRecords.invertedLists.end(),
                            [](const std::vector<int> &list) { return !list.empty(); }));
    EXPECT_TRUE(std::count(byRecords.open.begin(), byRecords.open.end(), true) >= 2);
    EXPECT_TRUE(bySideArray == byRecords);
    expectConsistentShells(o);
}

// The side array's fills are all made before any shell is listed, each shell's lists a
// stretch of two shared ones: later shells, with inverted triangles and a border of their
// own, keep exactly their own triangles, as the record fill gives them.
TEST(StlShellTest, SideArrayFillListsEveryShellFromItsOwnStretch)
{
    ShellObject o;
    // The cubes have edge 1 and start at x = 0, 3 and 6, so they do not touch.
    for (int k = 0; k < 3; ++k)
        addCube(o, Point3d(3 * k, 0, 0), 1);
    // Numbers count from each cube's first triangle: one flip in the second cube, two flips and
    // one deletion in the third. Triangle 0 of each cube stays as it was, so the main list holds
    // the majority.
    flipTriangle(o.triangleAt(12 + 5));
    flipTriangle(o.triangleAt(24 + 4));
    flipTriangle(o.triangleAt(24 + 7));
    o.triangleAt(24 + 9)->setDeleted(true);
    o.addLiveTriangles(-1);
    auto *a = new StlVertex(20, 0, 0), *b = new StlVertex(21, 0, 0), *c = new StlVertex(20, 1, 0);
    for (StlVertex *v : {a, b, c})
        o.addVertex(v);
    o.appendTriangle(new StlTriangle(nullptr, a, b, c));
    o.buildEdges(false);

    const auto [byRecords, bySideArray] = buildsByRecordsAndSideArray(o);

    // Listed front first: the cubes in reverse order of their fills, the noise at the back.
    ASSERT_EQ(bySideArray.mainLists.size(), 4u);
    // Third cube: 12 less 1 deleted and 2 flipped leaves 9, with 2 inverted. Second: 11 and 1.
    // First: 12 and 0. Last comes the lone triangle. The third cube is open because of the hole
    // left by its deleted triangle.
    const std::vector<std::size_t> mainSizes{9, 11, 12, 1}, invertedSizes{2, 1, 0, 0};
    const std::vector<bool> open{true, false, false, true};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(bySideArray.mainLists[k].size(), mainSizes[k]);
        EXPECT_EQ(bySideArray.invertedLists[k].size(), invertedSizes[k]);
        EXPECT_EQ(bySideArray.open[k], open[k]);
    }
    EXPECT_TRUE(bySideArray == byRecords);
    expectConsistentShells(o);
}

TEST(StlShellTest, RebuildReplacesTheOldShellsAndForgetsThemInDeletedTriangles)
{
    ShellObject o;
    addCube(o, Point3d(), 1);
    connectEdges(o);
    o.buildShells(false);
    // Not to be used after the second build, which destroys this shell.
    StlShell *old = o.m_shells.front();
    old->setListId(0, 7);
    old->setListId(5, 9);

    // A deleted triangle and a state left over from another pass.
    o.triangleAt(4)->setDeleted(true);
    o.addLiveTriangles(-1);
    // A leftover state could make the fill take this triangle for one already visited, so the
    // build has to clear it first.
    o.triangleAt(7)->setPassState(3);
    o.buildShells(false);

    ASSERT_EQ(o.m_shells.size(), 1u);
    // The destroyed shell's list ids move to the object's queue in slot order, and slots without
    // an id add nothing.
    EXPECT_EQ(o.m_displayItems, (std::vector<std::uint32_t>{7, 9}));
    EXPECT_EQ(o.m_shells.front()->triangleCount(), 11u);
    EXPECT_EQ(o.triangleAt(4)->shell(), nullptr); // no pointer into the destroyed shell
    EXPECT_EQ(o.triangleAt(7)->shell(), o.m_shells.front());
    expectConsistentShells(o);
}

TEST(StlShellTest, FillCountsTheMarkedTriangles)
{
    ShellObject o;
    addCube(o, Point3d(), 1);
    connectEdges(o);
    // Marked before the build, because the fill is what counts them into the shell.
    o.triangleAt(0)->setMarked(true);
    o.triangleAt(9)->setMarked(true);
    o.buildShells(false);
    StlShell *shell = o.m_shells.front();
    EXPECT_EQ(shell->markedCount(), 2);

    o.markAllShells();
    EXPECT_TRUE(shell->allMarked());
    // Each mark is inverted, so a fully marked shell ends with none.
    o.toggleAllMarks();
    EXPECT_EQ(shell->markedCount(), 0);
    // Set on the triangle itself: unmarkAllShells has to clear the triangles' own flags as well as
    // the shell's count.
    o.triangleAt(3)->setMarked(true);
    o.unmarkAllShells();
    EXPECT_FALSE(o.triangleAt(3)->isMarked());
    EXPECT_FALSE(shell->hasMarked());

    StlShell::TriangleList some{o.triangleAt(1), o.triangleAt(2)};
    // Raises the count along with the flags: from 0 by two triangles to 2.
    shell->setMarkedTriangles(some, true);
    EXPECT_EQ(shell->markedCount(), 2);
}

TEST(StlShellTest, BuildReportsThroughTheProgressSink)
{
    std::vector<int> values;
    std::vector<unsigned> tasks;
    installProgressSink([&](int value, unsigned task, const std::wstring &, const std::wstring &,
                            const std::wstring &) {
        values.push_back(value);
        tasks.push_back(task);
    });
    ShellObject o;
    addCube(o, Point3d(), 1);
    connectEdges(o);
    o.buildShells(true);
    // The sink refers to the two local vectors, so it must be removed before they go out of scope.
    installProgressSink(nullptr);

    // An ASSERT, because the fixed positions below would read past the end of a shorter list.
    ASSERT_EQ(values.size(), 14u); // start, one per triangle, close
    EXPECT_EQ(values.front(), -2);
    EXPECT_EQ(tasks.front(), 28u);
    EXPECT_EQ(values[1], 0);
    // The twelfth triangle reports 11 * 100 / 12 = 91.67, cut to 91; the first reports 0.
    EXPECT_EQ(values[12], 91);
    EXPECT_EQ(values.back(), -1);
}

// --- the shell list -------------------------------------------------------------------

TEST(StlShellTest, AddShellPlacesNoiseLastAndRefusesDuplicates)
{
    ShellObject o;
    // Shells that addShell accepts pass to the object; the test does not delete them.
    auto *big = new StlShell(&o);
    big->setTriangleCount(500);
    auto *noise = new StlShell(&o);
    noise->setTriangleCount(3);
    auto *other = new StlShell(&o);
    other->setTriangleCount(500);

    EXPECT_TRUE(o.addShell(big, true));
    EXPECT_TRUE(o.addShell(noise, true));
    EXPECT_TRUE(o.addShell(other, true));
    // `big` goes to the front, the three-triangle shell to the back, and `other` in front of
    // `big`.
    EXPECT_EQ(shellsOf(o), (std::vector<StlShell *>{other, big, noise}));

    // Raised first, so the refused duplicate can be seen to leave the flags alone and the accepted
    // shell to clear them.
    o.setBadEdgesChecked(true);
    o.setHolesChecked(true);
    EXPECT_FALSE(o.addShell(big, true)); // listed already: nothing changes
    EXPECT_TRUE(o.isBadEdgesChecked());
    EXPECT_EQ(o.m_shells.size(), 3u);

    auto *last = new StlShell(&o);
    last->setTriangleCount(500);
    o.m_intersectionsChecked = true;
    // addShellBack puts the shell last whatever its size, here behind the noise. The new shell
    // makes earlier check results stale, so all three flags are cleared.
    EXPECT_TRUE(o.addShellBack(last, true));
    EXPECT_EQ(o.m_shells.back(), last);
    EXPECT_FALSE(o.isBadEdgesChecked());
    EXPECT_FALSE(o.isHolesChecked());
    EXPECT_FALSE(o.isIntersectionsChecked());
    EXPECT_FALSE(o.addShell(nullptr, false));
}

TEST(StlShellTest, ReleasingListsQueuesTheIds)
{
    ShellObject o;
    StlShell kept(&o);
    kept.setListId(1, 11);
    kept.setListId(3, 33);
    // With true the shell survives and its ids are reset after being queued, so they cannot be
    // queued a second time. This shell lives on the stack and must not be destroyed by the call.
    o.releaseShellLists(&kept, true);
    EXPECT_EQ(o.m_displayItems, (std::vector<std::uint32_t>{11, 33}));
    EXPECT_EQ(kept.listId(1), 0u);

    auto *gone = new StlShell(&o);
    gone->setListId(0, 5);
    // With false the shell itself is destroyed, so it has to come from new and must not be touched
    // afterwards.
    o.releaseShellLists(gone, false); // destroyed; ASan would report a leak otherwise
    EXPECT_EQ(o.m_displayItems.back(), 5u);
}

TEST(StlShellTest, DirtyFlagsReachTheOwner)
{
    ShellObject o;
    addCube(o, Point3d(), 1);
    addCube(o, Point3d(3, 0, 0), 1);
    connectEdges(o);
    o.buildShells(false);
    o.invalidateShells();
    for (const StlShell *shell : o.m_shells)
        EXPECT_TRUE(shell->isDirty());
}

TEST(StlShellTest, OpenFlagFollowsTheBorderEdgeList)
{
    ShellObject o;
    addCube(o, Point3d(), 1);
    addCube(o, Point3d(3, 0, 0), 1);
    connectEdges(o);
    o.buildShells(false);
    StlShell *first = o.triangleAt(0)->shell();
    StlShell *second = o.triangleAt(12)->shell();

    // Both cubes are closed, so the list is filled by hand with an edge of the second one. The
    // first gets a wrong open flag, which shows that the call clears flags as well as setting
    // them.
    o.m_borderEdges.push_back(o.triangleAt(13)->edge(0));
    first->setOpen(true);
    o.flagShellsWithBadEdges();
    EXPECT_FALSE(first->isOpen());
    EXPECT_TRUE(second->isOpen());
}

TEST(StlShellTest, TriangleArrayIsRebuiltFromTheShellLists)
{
    ShellObject o;
    addCube(o, Point3d(), 1);
    addCube(o, Point3d(3, 0, 0), 1);
    // Gives one shell an inverted list, so the order of main list before inverted list is tested
    // too.
    flipTriangle(o.triangleAt(12 + 4));
    connectEdges(o);
    o.buildShells(false);
    // Follows the shell list, newest first, so the second cube's triangles move to the start of
    // the array and are renumbered.
    std::vector<StlTriangle *> expected;
    for (StlShell *shell : o.m_shells) {
        expected.insert(expected.end(), shell->triangles().begin(), shell->triangles().end());
        expected.insert(expected.end(), shell->invertedTriangles().begin(), shell->invertedTriangles().end());
    }
    o.triangleAt(2)->setDeleted(true); // listed triangles come back whether deleted or not
    // Zeroed to show that the rebuild counts the live triangles itself instead of keeping the old
    // number.
    o.setLiveTriangleCount(0);

    o.rebuildTriangleArrayFromShells();
    EXPECT_EQ(o.triangleCount(), 24u);
    EXPECT_EQ(o.liveTriangleCount(), 24u);
    // The new array has room for 100 triangles more than the 24 it holds.
    EXPECT_EQ(o.triangleCapacity(), 124u);
    for (std::uint32_t i = 0; i < 24; ++i) {
        EXPECT_EQ(o.triangleAt(i), expected[i]);
        // Index and position must agree again: buildShells takes its side-array way only when they
        // do.
        EXPECT_EQ(o.triangleAt(i)->index(), static_cast<int>(i));
    }
}

TEST(StlShellTest, ReassignPointsTrianglesAtTheirShell)
{
    ShellObject o;
    addCube(o, Point3d(), 1);
    connectEdges(o);
    o.buildShells(false);
    // Only the triangles' pointers to the shell are cleared. The shell's lists still hold the
    // triangles, and reassignShellTriangles restores the pointers from them.
    for (std::uint32_t i = 0; i < 12; ++i)
        o.triangleAt(i)->setShell(nullptr);
    o.reassignShellTriangles();
    for (std::uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(o.triangleAt(i)->shell(), o.m_shells.front());
}

// --- noise --------------------------------------------------------------------------

TEST(StlShellTest, NoiseComparesTheShellWithItsObject)
{
    struct Case
    {
        const char *name;
        std::uint32_t triangles;
        double area;
        double volume;
        bool open;
        double objectVolume;
        std::uint32_t objectTriangles;
        bool noise;
    };
    // The object: area 1000, 100,000 live triangles unless said otherwise.
    const Case cases[] = {
        {"three triangles whatever their size", 3, 900, 900, false, 3000, 100000, true},
        {"19 tiny triangles", 19, 0.5, 0.5, false, 3000, 100000, true},
        {"19 triangles, area not tiny", 19, 1.5, 0.5, false, 3000, 100000, false},
        {"19 triangles, volume not tiny", 19, 0.5, 3.5, false, 3000, 100000, false},
        {"20 tiny closed triangles of a thick object", 20, 0.5, 0.5, false, 3000, 100000, false},
        {"20 tiny open triangles, few for the object", 20, 0.5, 0.5, true, 3000, 100000, true},
        {"20 tiny closed triangles of a thin object", 20, 0.5, 0.1, false, 500, 100000, true},
        {"20 tiny open triangles, many for the object", 20, 0.5, 0.5, true, 3000, 20000, false},
        {"negative object volume", 19, 0.5, -0.5, false, -3000, 100000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShellObject o;
        // Summary values are set directly, without triangles, because the verdict is drawn from
        // these fields and the owner's.
        o.setArea(1000);
        o.setVolume(c.objectVolume);
        o.setLiveTriangleCount(c.objectTriangles);
        StlShell shell(&o);
        shell.setTriangleCount(c.triangles);
        shell.setArea(c.area);
        shell.setVolume(c.volume);
        shell.setOpen(c.open);
        EXPECT_EQ(shell.isNoise(), c.noise);
    }
}

} // namespace
