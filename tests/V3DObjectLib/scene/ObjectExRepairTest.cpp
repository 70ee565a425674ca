#include "CalcSignalRelay.h"
#include "CalcTestObjects.h"

#include "MeshConsistency.h"
#include "ProgressRecorder.h"
#include "RepairFixtures.h"
#include "SliceStack.h"
#include "VLOG.h"

#include <QSignalSpy>
#include <QThread>

#include <algorithm>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

// The repair wizard and the two repair sequences of a scene object.

namespace {

using RepairFixtures::CapturedLog;

// The wizard's progress when it is run through slot 1 on the test's thread.
std::vector<int> wizardValues(ObjectEx &object, bool &modified)
{
    CalcSignalRelay relay(object.calcThread(1), true);
    QSignalSpy values(&relay, &CalcSignalRelay::repairCompleted);
    modified = object.wizardRepair(object.calcThread(1));
    return intArguments(values);
}

int reportsOfTask(const ProgressRecorder &recorder, unsigned task)
{
    return static_cast<int>(std::count_if(recorder.reports.begin(), recorder.reports.end(),
                                          [task](const ProgressRecorder::Report &r) { return r.task == task; }));
}

// The checks of the after-import task, on the test's thread.
void diagnose(ObjectEx &object)
{
    object.startCalcThread(0, true);
    object.waitForCalcThreads();
}

} // namespace

TEST(ObjectExWizard, PassesAndFullRepairsFollowTheTriangleArray)
{
    // Counts that stay open keep every pass unclean: the wizard runs all its passes, and
    // the full repair in the first of them. Run through the slot its progress shows the
    // passes; run without, the full repair's own progress shows how often it ran.
    struct Case
    {
        std::uint32_t entries;
        std::vector<int> values;
        int fullRepairs;
    };
    const Case cases[] = {
        {50000, {1, 0, 1, 2, 2, 3, 25, 26, 27, 27, 28, 50, 51, 52, 52, 53, 75, 76, 77, 77, 78, 99}, 4},
        {50001, {1, 0, 1, 2, 2, 3, 25, 26, 27, 27, 28, 50, 51, 52, 52, 53, 75, 76, 77, 77, 78, 99}, 3},
        {100001, {1, 0, 1, 1, 1, 2, 33, 34, 34, 34, 35, 66, 67, 67, 67, 68, 99}, 2},
        {500001, {1, 0, 0, 1, 1, 1, 50, 50, 51, 51, 51, 99}, 1},
    };
    auto object = importedAs<CountedObject>(MeshShapes::cube(2));
    object->force(CountedObject::NoiseShells, 1);
    object->force(CountedObject::Intersections, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries);
        padTriangleArray(*object, c.entries);
        ASSERT_EQ(object->triangleCount(), c.entries);
        bool modified = false;
        EXPECT_EQ(wizardValues(*object, modified), c.values);
        EXPECT_TRUE(modified);
        EXPECT_FALSE(object->isFixed());
        EXPECT_TRUE(object->isMeshReady());

        ProgressRecorder recorder;
        EXPECT_TRUE(object->wizardRepair(nullptr));
        EXPECT_EQ(reportsOfTask(recorder, 45), c.fullRepairs);
        EXPECT_FALSE(object->repairFailed());
        EXPECT_EQ(checkMeshConsistency(*object), "");
    }
}

TEST(ObjectExWizard, ACleanMeshTakesOnePassAndIsFixed)
{
    auto object = importedObject(MeshShapes::subdividedCube(4, 4));
    diagnose(*object);
    object->setFixed(false);
    bool modified = true;
    EXPECT_EQ(wizardValues(*object, modified), (std::vector<int>{1, 0, 1, 2, 2, 3, 99}));
    EXPECT_FALSE(modified);
    EXPECT_TRUE(object->isFixed());
    EXPECT_TRUE(object->isMeshReady());
}

TEST(ObjectExWizard, RepairsTheHolesItWasShown)
{
    // A cube without one bottom triangle: the hole is filled in the first pass, the second
    // finds nothing open; the fixed state then follows the counts afresh.
    auto object = importedObject(MeshShapes::cubeWithHole(1));
    diagnose(*object);
    ASSERT_EQ(object->validHoleCount(), 1);
    bool modified = false;
    const std::vector<int> values = wizardValues(*object, modified);
    EXPECT_TRUE(modified);
    EXPECT_EQ(values.size(), 12u) << "two passes";
    EXPECT_EQ(object->liveTriangleCount(), 12u);
    EXPECT_EQ(object->badEdgeCount(), 0);
    EXPECT_TRUE(object->borderPolylines().empty());
    EXPECT_EQ(checkMeshConsistency(*object), "");
    // Its open counts came from the diagnostics before the fill: step k set fixed from
    // the last pass, and the end looks at the counts as the fill left them.
    EXPECT_TRUE(object->isFixed());
}

TEST(ObjectExWizard, AFailureIsKeptAndTheRunEnds)
{
    struct Case
    {
        const char *name;
        std::function<void()> thrower;
        const char *alert;
        const char *text;
    };
    const Case cases[] = {
        {"memory", [] { throw std::bad_alloc(); }, "ALLOCATION ERROR", "std::bad_alloc"},
        {"run-time error", [] { throw std::runtime_error("no way on"); }, "RUN-TIME ERROR", "no way on"},
        {"other standard exception", [] { throw std::logic_error("confused"); }, "EXCEPTION ERROR", "confused"},
        {"anything else", [] { throw 3; }, "EXCEPTION ERROR", "wizardRepair exception"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        VLOG::Logger::instance().setLoggingLevel(VLOG::Trace);
        auto object = importedAs<CountedObject>(MeshShapes::cube(2));
        object->force(CountedObject::Inverted, 1);
        object->throwOnce(CountedObject::Inverted, c.thrower);
        ProgressRecorder recorder;
        bool modified = false;
        const std::vector<int> values = wizardValues(*object, modified);
        // Reported up to the noise shells, then the end.
        EXPECT_EQ(values, (std::vector<int>{1, 0, 1, 99}));
        EXPECT_TRUE(object->repairFailed());
        EXPECT_TRUE(object->isMeshReady());
        EXPECT_FALSE(object->isFixed()) << "the open count decides at the end";
        EXPECT_EQ(log.linesWith(c.alert), 1);
        EXPECT_EQ(log.linesWith("wizardRepair exception"), 1);
        EXPECT_EQ(log.linesWith(c.text), 1);
        EXPECT_EQ(log.linesWith("Source file: src/V3DObjectLib/scene/ObjectExRepair.cpp("), 1);
        EXPECT_EQ(log.linesWith("Calling func: bool ObjectEx::wizardRepair(ObjectCalcThread *)"), 1);
        ASSERT_FALSE(recorder.reports.empty());
        EXPECT_EQ(recorder.reports.back().value, -1) << "the progress display is closed";

        // The next run clears the failure.
        object->force(CountedObject::Inverted, 0);
        object->wizardRepair(nullptr);
        EXPECT_FALSE(object->repairFailed());
        VLOG::Logger::instance().setLoggingLevel(VLOG::Info);
    }
}

TEST(ObjectExRepairSequences, FullRepairReportsOnTheCurrentProgressAndLeavesReadyToTheCaller)
{
    auto object = importedObject(MeshShapes::cube(2));
    object->setName(QStringLiteral("part"));
    diagnose(*object);
    installProgressValueQuery([] { return 7; });
    ProgressRecorder recorder;
    object->setMeshReady(true);
    EXPECT_EQ(object->repairAll(true, true), 0);
    installProgressValueQuery(nullptr);
    EXPECT_FALSE(object->isMeshReady());
    EXPECT_FALSE(object->repairFailed());
    // The sequence's own steps, among the passes' percentages (task 0).
    std::vector<ProgressRecorder::Report> steps;
    for (const ProgressRecorder::Report &r : recorder.reports)
        if (r.task == 45 || r.task == 42 || r.task == 30)
            steps.push_back(r);
    ASSERT_EQ(steps.size(), 3u);
    const std::vector<std::pair<int, unsigned>> expected{{27, 45}, {47, 42}, {57, 30}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(steps[i].value, expected[i].first);
        EXPECT_EQ(steps[i].task, expected[i].second);
        EXPECT_EQ(steps[i].text1, L"part");
    }
    EXPECT_TRUE(object->isIntersectionsChecked());
    EXPECT_TRUE(object->isHolesChecked());
    EXPECT_EQ(checkMeshConsistency(*object), "");

    // Without progress no step is reported; the short sequence makes the mesh ready.
    recorder.reports.clear();
    object->repairAll(false, false);
    for (const ProgressRecorder::Report &r : recorder.reports)
        EXPECT_TRUE(r.task != 45 && r.task != 42 && r.task != 30) << r.value << " " << r.task;
    EXPECT_EQ(object->repairStep(false), 0);
    EXPECT_TRUE(object->isMeshReady());
    EXPECT_EQ(checkMeshConsistency(*object), "");
}

TEST(ObjectExRepairSequences, ASliceObjectIsLeftAlone)
{
    auto object = importedObject(MeshShapes::cube(2));
    object->setSliceStack(new SliceStack);
    for (bool ready : {true, false}) {
        object->setMeshReady(ready);
        ProgressRecorder recorder;
        EXPECT_EQ(object->repairAll(true, true), 0);
        EXPECT_EQ(object->isMeshReady(), ready);
        EXPECT_TRUE(recorder.reports.empty());
        EXPECT_FALSE(object->isIntersectionsChecked());
    }
}

TEST(ObjectExRepairSequences, AThrownTextIsLoggedAndKept)
{
    // The hole trace of an open mesh polls the restart flags: the gated poll throws.
    struct Case
    {
        const char *name;
        std::function<void()> thrower;
    };
    const Case cases[] = {
        {"a text", [] { throw "the trace broke"; }},
        {"a string", [] { throw std::string("the trace broke"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool fullRepair : {true, false}) {
            SCOPED_TRACE(fullRepair ? "repairAll" : "repairStep");
            CapturedLog log;
            auto object = importedAs<GatedObject>(MeshShapes::cubeWithHole(2));
            object->watchThread(QThread::currentThread());
            object->throwAtNextPoll(c.thrower);
            object->setMeshReady(false);
            fullRepair ? object->repairAll(false, false) : object->repairStep(false);
            EXPECT_TRUE(object->isMeshReady());
            EXPECT_TRUE(object->repairFailed());
            EXPECT_EQ(log.linesWith("the trace broke"), 1);
        }
    }
}
