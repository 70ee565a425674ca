/*
 * Runs table-driven GoogleTest cases that build small meshes, call one operation of ObjectEx on
 * them and compare the mesh, the checked flags, the progress reports and the log with what each
 * row expects. Background work is observed through TaskWatch, which has to exist before the
 * operation is called, because it counts only signals that arrive after its spies are connected.
 * The tests wait for the calculation threads before reading results, and mostly run the Qt event
 * loop once as well so that queued completion signals reach the spies. Many cases end with a mesh
 * consistency check, whose empty string means that nothing was found.
 */
#include "CalcSignalRelay.h"
#include "CalcTestObjects.h"

#include "MeshConsistency.h"
#include "ProgressRecorder.h"
#include "RepairFixtures.h"
#include "StlEdge.h"
#include "StlShell.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

// The diagnostics update and the mesh edits of a scene object: which checks and tasks run,
// what they leave, and the inputs they refuse.

namespace {

using RepairFixtures::CapturedLog;

// Returns only after the calculation threads have finished, so a caller can read border edges and
// checked flags straight away, or clear chosen flags without a running task setting them again.
void diagnose(ObjectEx &object)
{
    object.startCalcThread(0, true);
    object.waitForCalcThreads();
}

// No task was started on the object since the relay was made.
struct TaskWatch
{
    explicit TaskWatch(ObjectEx &object)
    {
        for (int task = 0; task < 8; ++task)
            relays.push_back(std::make_unique<CalcSignalRelay>(object.calcThread(task), true));
        // The spies come second because each one connects to a relay that must already exist.
        for (auto &relay : relays)
            spies.push_back(std::make_unique<QSignalSpy>(relay.get(), &CalcSignalRelay::calcCompleted));
    }
    // The tasks that completed a start or a run, in slot order.
    std::vector<int> started() const
    {
        std::vector<int> tasks;
        for (int task = 0; task < 8; ++task)
            if (spies[task]->count() > 0)
                tasks.push_back(task);
        return tasks;
    }
    // Declared before the spies, so it is destroyed after them: members go in reverse order, and
    // each spy still has its relay while it is torn down.
    std::vector<std::unique_ptr<CalcSignalRelay>> relays;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

} // namespace

TEST(ObjectExDiagnostics, UpdateRunsOnlyTheMissingChecks)
{
    struct Case
    {
        const char *name;
        bool shells, holes, badEdges, intersections;
        // Each pair is the reported value and then the task number. The value follows the place in
        // the run and not the check: task 26 is reported at 50 as the third step but at 16 when it
        // is the only one.
        std::vector<std::pair<int, unsigned>> reports; // the steps, before the closing -1
    };
    const Case cases[] = {
        {"every check done", true, true, true, true, {}},
        // The contour check classes the edges too: the near-bad-edge check is then done.
        {"nothing done", false, false, false, false, {{16, 28}, {33, 30}, {50, 26}}},
        {"only the crossings missing", true, true, true, false, {{16, 26}}},
        {"shells and near bad edges missing", false, true, false, true, {{16, 28}, {33, 31}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        auto object = importedObject(MeshShapes::cube(2));
        object->setName(QStringLiteral("cube"));
        // A full diagnosis first gives every row the same finished state; the setters below then
        // take back just the flags the row wants missing.
        diagnose(*object);
        object->setShellsChecked(c.shells);
        object->setHolesChecked(c.holes);
        object->setBadEdgesChecked(c.badEdges);
        object->m_intersectionsChecked = c.intersections;
        object->setNormalsChecked(false);
        object->setMeshReady(false);
        // A box that the update must take from the mesh again.
        object->setBoundingBox({-5, -5, -5}, {5, 5, 5});
        // Created after the setup, so the reports of diagnose() are not among those counted below.
        ProgressRecorder recorder;
        EXPECT_EQ(object->updateDiagnostics(), 0);

        // The checks report their own percentages as well; the steps carry the name.
        std::vector<ProgressRecorder::Report> steps;
        for (const ProgressRecorder::Report &r : recorder.reports)
            if (r.text1 == L"cube")
                steps.push_back(r);
        // Must stop the test on a mismatch, since the loop below indexes steps by the size of the
        // expected list.
        ASSERT_EQ(steps.size(), c.reports.size());
        for (std::size_t i = 0; i < c.reports.size(); ++i) {
            EXPECT_EQ(steps[i].value, c.reports[i].first);
            EXPECT_EQ(steps[i].task, c.reports[i].second);
        }
        // Holds for the row with no check due as well: its list of steps is empty, yet the closing
        // report still arrives.
        ASSERT_FALSE(recorder.reports.empty());
        EXPECT_EQ(recorder.reports.back().value, -1);
        EXPECT_EQ(log.linesWith("#### Diagnostics Update Started  ####"), 1);
        EXPECT_EQ(log.linesWith("#### Diagnostics Update Completed  ####"), 1);
        // The cube of side 2 spans 0 to 2 on each axis, so the false box from -5 to 5 must have
        // been replaced.
        expectNearPoint(*object->boundingBoxMin(), {0, 0, 0});
        expectNearPoint(*object->boundingBoxMax(), {2, 2, 2});
        EXPECT_TRUE(object->isMeshReady());
        EXPECT_TRUE(object->isNormalsChecked());
        EXPECT_TRUE(object->isShellsChecked());
        EXPECT_TRUE(object->isHolesChecked());
        EXPECT_TRUE(object->isIntersectionsChecked());
    }
}

TEST(ObjectExMeshEdits, ReductionRefusesWhatTheMeshCoreRefuses)
{
    struct Case
    {
        const char *name;
        float percent;
        bool startOctreeTask;
        int result;
        // Slots expected from TaskWatch::started(). A refused reduction starts no task even where
        // the row asks for one.
        std::vector<int> tasks;
    };
    const Case cases[] = {
        {"half, no task", 50, false, 1, {}},
        {"half, with the octree task", 50, true, 1, {6}},
        {"all of it", 100, true, 0, {}},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), true, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        auto object = importedObject(smallSphere());
        TaskWatch watch(*object);
        EXPECT_EQ(object->reduceTriangles(false, c.percent, c.startOctreeTask), c.result);
        object->waitForCalcThreads();
        QCoreApplication::processEvents();
        EXPECT_EQ(watch.started(), c.tasks);
        EXPECT_EQ(log.linesWith("Error: reduceTriangles()."), c.result ? 0 : 1);
        if (c.result) {
            // The sphere starts with 528 triangles, so the limit is 396. Halving aims near 264,
            // and the margin keeps the test from depending on the exact count the reduction
            // reaches.
            EXPECT_LT(object->liveTriangleCount(), 528u * 3 / 4);
            EXPECT_FALSE(object->isHolesChecked());
            // The reduced mesh has an octree only if the task was asked for; without it the object
            // is left with none.
            EXPECT_EQ(object->hasOctree(), c.startOctreeTask);
            EXPECT_EQ(checkMeshConsistency(*object), "");
        } else {
            EXPECT_EQ(object->liveTriangleCount(), 528u);
        }
        // The mutex is free again.
        EXPECT_TRUE(object->mutex().tryLock());
        // A successful tryLock takes the mutex, so it has to be given back before the object is
        // destroyed.
        object->mutex().unlock();
    }
}

TEST(ObjectExMeshEdits, SmoothingOutsideTheTableDoesNothing)
{
    struct Case
    {
        const char *name;
        int operation;
        int passes;
        bool result;
    };
    const Case cases[] = {
        {"entry 0 twice", 0, 2, true},
        {"no entry -1", -1, 1, false},
        {"no entry 7", 7, 1, false},
        {"negative passes", 0, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto object = importedObject(MeshShapes::subdividedCube(4, 4));
        const std::vector<Point3d> before = vertexPositions(*object);
        TaskWatch watch(*object);
        EXPECT_EQ(object->runMeshOperation(c.operation, c.passes, false), c.result);
        object->waitForCalcThreads();
        QCoreApplication::processEvents();
        // One comparison serves both kinds of row: vertices must move when the operation is
        // accepted and stay exactly as they were when it is refused.
        EXPECT_EQ(vertexPositions(*object) != before, c.result);
        EXPECT_EQ(watch.started(), c.result ? std::vector<int>{4} : std::vector<int>{});
        EXPECT_EQ(object->hasOctree(), c.result);
        EXPECT_EQ(checkMeshConsistency(*object), "");
    }
}

TEST(ObjectExMeshEdits, ANegativeSharpAngleMeansFiveDegrees)
{
    struct Case
    {
        double angle;
        double tiltDegrees;
        int result;
    };
    // With -1 the limit is 5 degrees: a fold of 6 exceeds it and one triangle goes, a fold of 4
    // does not. An explicit limit of 10 keeps the same fold of 6.
    const Case cases[] = {{-1, 6, 1}, {-1, 4, 0}, {10, 6, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " at a tilt of " << c.tiltDegrees);
        // A thin triangle and its neighbour across the long side, folded down by the tilt.
        const double tilt = c.tiltDegrees * 3.141592653 / 180;
        // The first triangle is 0.01 high over a side of length 1. The fourth vertex lies at
        // distance 1 from that side and would be in the plane z = 0 at no tilt. The second
        // triangle runs the shared edge as 1 to 0, against the first one's 0 to 1, so both face
        // the same way.
        auto object = importedObject(
            MeshShape{{{0, 0, 0}, {1, 0, 0}, {0.5, 0.01, 0}, {0.5, -std::cos(tilt), std::sin(tilt)}}, {{0, 1, 2}, {1, 0, 3}}});
        EXPECT_EQ(object->removeSharpTriangles(c.angle, 0.05, nullptr), c.result);
        EXPECT_EQ(checkMeshConsistency(*object), "");
    }
}

TEST(ObjectExMeshEdits, PassesOnAVirtualCopyConvertItFirst)
{
    struct Case
    {
        const char *name;
        std::function<int(ObjectEx &)> pass;
    };
    const Case cases[] = {
        {"noise shells", [](ObjectEx &o) { return o.removeNoiseShells(nullptr); }},
        {"sharp triangles", [](ObjectEx &o) { return o.removeSharpTriangles(-1, 0.05, nullptr); }},
        {"duplicates", [](ObjectEx &o) { return o.deleteTriangles(nullptr); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto source = importedObject(MeshShapes::subdividedCube(4, 2));
        std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
        Matrix4d moved;
        moved.translate({10, 0, 0});
        ASSERT_TRUE(copy->setTransformMatrix(moved.m));
        const std::vector<Point3d> sourceBefore = vertexPositions(*source);
        // The watches are made after the copy has been created and moved, so only tasks started
        // from the pass onwards count.
        TaskWatch copyWatch(*copy);
        TaskWatch sourceWatch(*source);
        c.pass(*copy);
        copy->waitForCalcThreads();
        QCoreApplication::processEvents();
        EXPECT_FALSE(copy->isVirtual());
        // The qualified name selects the base class's count, so the figure is that of the mesh the
        // copy itself holds after conversion.
        EXPECT_EQ(copy->StlObject::liveTriangleCount(), source->liveTriangleCount());
        // The source starts at the origin and the copy was moved by 10 along x, so the conversion
        // must have carried the transform into the copy's geometry.
        expectNearPoint(*copy->boundingBoxMin(), {10, 0, 0});
        EXPECT_EQ(copyWatch.started(), std::vector<int>{6});
        EXPECT_TRUE(octreeIsComplete(*copy));
        EXPECT_EQ(vertexPositions(*source), sourceBefore);
        EXPECT_TRUE(sourceWatch.started().empty());
        EXPECT_EQ(checkMeshConsistency(*copy), "");

        // On an actual object the pass alone runs.
        TaskWatch actualWatch(*source);
        c.pass(*source);
        source->waitForCalcThreads();
        EXPECT_TRUE(actualWatch.started().empty());
    }
}

TEST(ObjectExMeshEdits, ATriangleFromPickedPoints)
{
    auto object = importedObject(MeshShapes::cubeWithHole(1));
    diagnose(*object);
    ASSERT_EQ(object->badEdgeCount(), 3);
    // The hole's three vertices, in the order of its border edges.
    std::vector<StlVertex *> corners;
    // Three border edges have six ends and each corner occurs twice, so the search keeps the first
    // occurrence and leaves three distinct vertices.
    for (const StlEdge *e : object->borderEdges())
        for (int k = 0; k < 2; ++k)
            if (std::find(corners.begin(), corners.end(), e->vertex(k)) == corners.end())
                corners.push_back(e->vertex(k));
    ASSERT_EQ(corners.size(), 3u);
    ObjectEx other;
    MeshShapes::buildImported(other, MeshShapes::cube(1));

    struct Case
    {
        const char *name;
        std::vector<StlVertex *> points;
    };
    const Case refused[] = {
        {"two points", {corners[0], corners[1]}},
        {"a null point", {corners[0], nullptr, corners[2]}},
        {"a repeated point", {corners[0], corners[1], corners[0]}},
        {"a point of another object", {corners[0], corners[1], other.vertices()[0]}},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(object->createTriangleFromPoints(c.points), nullptr);
        EXPECT_EQ(object->liveTriangleCount(), 11u);
        // A refusal must leave the finished diagnosis valid; only a triangle really added makes
        // the checks due again.
        EXPECT_TRUE(object->isHolesChecked());
        EXPECT_TRUE(object->highlightPoints().empty());
    }

    StlTriangle *made = object->createTriangleFromPoints(corners);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(object->liveTriangleCount(), 12u);
    // It closes the hole: no border vertex is left to highlight, and the checks are due.
    EXPECT_TRUE(object->highlightPoints().empty());
    EXPECT_EQ(object->badEdgeCount(), 0);
    EXPECT_FALSE(object->isHolesChecked());
    EXPECT_FALSE(object->isIntersectionsChecked());
    EXPECT_EQ(object->pickedPointCount(), 0);
    ASSERT_EQ(object->shells().size(), 1u);
    EXPECT_EQ(checkMeshConsistency(*object), "");
    // Facing out as its neighbours do: the closed cube's volume.
    object->computeAreaAndVolume();
    EXPECT_NEAR(object->volume(), 1.0, 1e-9);
}

TEST(ObjectExMeshEdits, GeometryUnderTheMutex)
{
    auto object = std::make_unique<SceneTestObject>();
    MeshShapes::addShape(*object, MeshShapes::cube(2));
    object->updateBoundingBox(true);
    ProgressRecorder recorder;
    object->updateGeometryLocked(true);
    EXPECT_TRUE(object->isMeshReady());
    // Twelve triangles have 36 sides, and in a closed mesh two triangles share each edge, which
    // gives 18.
    EXPECT_EQ(object->edgeCount(), 18u);
    EXPECT_EQ(object->shells().size(), 1u);
    ASSERT_FALSE(recorder.reports.empty());
    EXPECT_EQ(recorder.reports.back().value, -1);
    EXPECT_EQ(checkMeshConsistency(*object), "");
    EXPECT_TRUE(object->mutex().tryLock());
    object->mutex().unlock();
}

TEST(ObjectExMeshEdits, WindowMarkingThroughAVirtualCopy)
{
    // The top of a cube seen from above, through the window over its left half.
    auto source = importedObject(MeshShapes::subdividedCube(4, 4));
    diagnose(*source);
    std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    Matrix4d moved;
    moved.translate({0, 10, 0});
    ASSERT_TRUE(copy->setTransformMatrix(moved.m));
    // Gives the four corners in order around a rectangle at z = 5, above the cube. It runs from y0
    // - 0.5 to y0 + 4.5, so y0 = 10 covers 9.5 to 14.5, where the copy was moved.
    const auto windowAt = [](double y0) {
        return std::vector<Point3d>{{-0.5, y0 - 0.5, 5}, {1.9, y0 - 0.5, 5}, {1.9, y0 + 4.5, 5}, {-0.5, y0 + 4.5, 5}};
    };

    std::vector<StlTriangle *> throughSource;
    // The vector returned by windowAt lives until the end of this statement, so the pointer from
    // data() is good for the call but must not be kept.
    source->markTrianglesInWindow(windowAt(0).data(), throughSource, {0, 0, 1}, 1);
    ASSERT_FALSE(throughSource.empty());
    // The marks sit on the source's triangles, which the copy also hands out, so they are cleared
    // to let the second call start from the same state.
    for (StlTriangle *t : throughSource)
        t->setMarked(false);
    std::vector<StlTriangle *> throughCopy;
    copy->markTrianglesInWindow(windowAt(10).data(), throughCopy, {0, 0, 1}, 1);
    // Compares pointers: marking through the copy yields the source's own triangles, in the same
    // order.
    EXPECT_EQ(throughCopy, throughSource);
    std::vector<StlTriangle *> missed;
    // The moved copy starts at y = 10 while this window ends at 4.5, so the window is matched
    // against the copy's place and not the source's.
    copy->markTrianglesInWindow(windowAt(0).data(), missed, {0, 0, 1}, 1);
    EXPECT_TRUE(missed.empty());
}
