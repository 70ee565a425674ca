#include "CalcSignalRelay.h"
#include "CalcTestObjects.h"

#include "Progress.h"
#include "RepairFixtures.h"
#include "VLOG.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

// The calculation slots: starts that restart a running task, the end of every run, the
// task lock, failures of a pass and the object's destruction while a task runs. Tasks are
// held at a known point by a gate in the restart poll, so that nothing depends on timing.

namespace {

using RepairFixtures::CapturedLog;

// After a slot went idle: nothing is left raised or set.
void expectIdle(ObjectEx &object, int task)
{
    EXPECT_FALSE(object.calcThread(task)->isActive());
    EXPECT_FALSE(object.isCalcTaskRestarting(task));
    EXPECT_FALSE(object.isBusy());
    EXPECT_FALSE(object.isSourceCalculating());
    EXPECT_FALSE(object.isSelected(true) && !object.isSelected(false));
}

} // namespace

TEST(ObjectCalcThread, AStartDuringTheOctreeBuildStopsItAndBuildsAgain)
{
    auto object = importedAs<GatedObject>(smallSphere());
    CalcSignalRelay relay(object->calcThread(6));
    QSignalSpy completed(&relay, &CalcSignalRelay::calcCompleted);

    object->gateTask(6);
    object->startCalcThread(6, true);
    ASSERT_TRUE(object->gate().waitEntered());
    EXPECT_TRUE(object->isBusy());
    // The second start neither waits for the running build nor is lost.
    object->startCalcThread(6, true);
    EXPECT_TRUE(object->isCalcTaskRestarting(6));
    object->gate().release();
    object->waitForCalcThreads();

    EXPECT_GT(object->restartsSeen(), 0) << "the first build did not see the restart";
    EXPECT_TRUE(octreeIsComplete(*object));
    expectIdle(*object, 6);
    // Two starts, one end: the running loop ran the task again instead of ending.
    EXPECT_TRUE(waitForSignals(completed, 3));

    // A later start on a built octree builds it afresh rather than adding to it.
    object->startCalcThread(6, true);
    object->waitForCalcThreads();
    EXPECT_TRUE(octreeIsComplete(*object));
}

TEST(ObjectCalcThread, AStartDuringTheImportChecksIsNotLost)
{
    auto object = importedAs<GatedObject>(smallSphere());
    CalcSignalRelay relay(object->calcThread(0));
    QSignalSpy imported(&relay, &CalcSignalRelay::importCalcCompleted);

    object->gateTask(0);
    object->startCalcThread(0, true);
    ASSERT_TRUE(object->gate().waitEntered());
    // Held in its octree build; the start asks for the checks again.
    object->startCalcThread(0, true);
    object->gate().release();
    ASSERT_TRUE(waitForSignals(imported, 1));
    object->waitForCalcThreads();
    QCoreApplication::processEvents();

    // Without the second run the octree would be gone and the crossings unchecked.
    EXPECT_GT(object->restartsSeen(), 0);
    EXPECT_TRUE(octreeIsComplete(*object));
    EXPECT_TRUE(object->isIntersectionsChecked());
    EXPECT_TRUE(object->isHolesChecked());
    EXPECT_TRUE(object->isShellsChecked());
    ASSERT_EQ(imported.count(), 1);
    EXPECT_EQ(imported.at(0).at(0).value<quintptr>(), reinterpret_cast<quintptr>(object.get()));
    expectIdle(*object, 0);
}

TEST(ObjectCalcThread, TheSelectionAtTheEnd)
{
    struct Case
    {
        const char *name;
        int task;
        bool selectedBefore;
        bool selectAfter;
        bool selectedAfter;
    };
    const Case cases[] = {
        {"task 0 keeps an unselected object unselected", 0, false, false, false},
        {"task 0 selects with selectAfter", 0, false, true, true},
        {"task 0 keeps a selected object selected", 0, true, false, true},
        {"task 2 selects whatever was before", 2, false, false, true},
        {"task 3 selects whatever was before", 3, false, false, true},
        {"task 7 selects whatever was before", 7, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto object = importedObject(MeshShapes::cube(2));
        object->setSelected(c.selectedBefore);
        object->startCalcThread(c.task, c.selectAfter);
        object->waitForCalcThreads();
        EXPECT_EQ(object->isSelected(false), c.selectedAfter);
        expectIdle(*object, c.task);
    }
}

TEST(ObjectCalcThread, TaskTwoOnlyTogglesTheFlagsAndCompletesTwice)
{
    auto object = importedObject(MeshShapes::cube(2));
    CalcSignalRelay relay(object->calcThread(2));
    QSignalSpy completed(&relay, &CalcSignalRelay::calcCompleted);
    object->startCalcThread(2, false);
    // The start's own signal arrives at once, before the thread runs.
    EXPECT_EQ(completed.count(), 1);
    ASSERT_TRUE(waitForSignals(completed, 2));
    object->waitForCalcThreads();
    QCoreApplication::processEvents();
    EXPECT_EQ(completed.count(), 2);
    EXPECT_FALSE(object->hasOctree());
    expectIdle(*object, 2);

    // Outside the eight slots nothing starts.
    for (int task : {-1, 8}) {
        EXPECT_EQ(object->startCalcThread(task, true), 0);
        EXPECT_EQ(object->calcThread(task), nullptr);
        EXPECT_FALSE(object->isCalcTaskRestarting(task));
    }
    EXPECT_FALSE(object->isBusy());
}

TEST(ObjectCalcThread, TheRepairTaskReportsItsProgressThenTheId)
{
    auto object = importedObject(MeshShapes::cube(2));
    object->setId(17);
    object->startCalcThread(0, true);
    object->waitForCalcThreads();
    CalcSignalRelay relay(object->calcThread(1));
    QSignalSpy repaired(&relay, &CalcSignalRelay::repairCompleted);
    object->startCalcThread(1, true);
    ASSERT_TRUE(waitForSignals(repaired, 8));
    EXPECT_EQ(intArguments(repaired), (std::vector<int>{1, 0, 1, 2, 2, 3, 99, 17}));
    object->waitForCalcThreads();
    EXPECT_TRUE(object->isFixed());
    expectIdle(*object, 1);
}

TEST(ObjectCalcThread, TasksOfOneObjectRunOneAtATime)
{
    auto object = importedAs<GatedObject>(smallSphere());
    object->gateTask(0);
    object->startCalcThread(0, true);
    ASSERT_TRUE(object->gate().waitEntered());
    // The pass runs under the task lock.
    EXPECT_FALSE(object->m_calcTaskLock.tryLock());
    object->startCalcThread(6, true);
    EXPECT_TRUE(object->isCalcTaskRestarting(6));
    object->gate().release();
    object->waitForCalcThreads();
    // Task 6 kept its request raised while it waited for the lock, so task 0's octree
    // build, which polls for it, stopped early; task 6 then built the octree.
    EXPECT_GT(object->restartsSeen(), 0) << "task 0's build did not see task 6's request";
    EXPECT_TRUE(octreeIsComplete(*object));
    expectIdle(*object, 0);
    expectIdle(*object, 6);
}

TEST(ObjectCalcThread, AThrowingPassLeavesTheObjectIdle)
{
    struct Case
    {
        const char *name;
        int task;
        std::function<void()> thrower;
        const char *logged;
    };
    const Case cases[] = {
        {"memory runs out in the import checks", 0, [] { throw std::bad_alloc(); }, "ran out of memory"},
        {"a run-time error in the transform task", 4, [] { throw std::runtime_error("broken"); }, "broken"},
        {"memory runs out in the octree rebuild", 6, [] { throw std::bad_alloc(); }, "ran out of memory"},
        {"something else in the octree rebuild", 6, [] { throw 7; }, "failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        auto object = importedAs<GatedObject>(smallSphere());
        CalcSignalRelay relay(object->calcThread(c.task));
        QSignalSpy completed(&relay, &CalcSignalRelay::calcCompleted);
        object->gateTask(c.task);
        object->throwAtNextPoll(c.thrower);
        object->startCalcThread(c.task, true);
        ASSERT_TRUE(object->gate().waitEntered());
        object->gate().release();
        ASSERT_TRUE(waitForSignals(completed, 2));
        object->waitForCalcThreads();
        expectIdle(*object, c.task);
        // No half-built octree is left to answer queries.
        EXPECT_FALSE(object->hasOctree());
        EXPECT_FALSE(object->isOctreeBusy());
        EXPECT_EQ(log.linesWith("Calculation task " + std::to_string(c.task)), 1);
        EXPECT_EQ(log.linesWith(c.logged), 1);

        // The slot still works.
        object->startCalcThread(c.task, true);
        object->waitForCalcThreads();
        EXPECT_TRUE(octreeIsComplete(*object));
    }
}

TEST(ObjectCalcThread, DestructionDuringTheImportChecks)
{
    // A plain object, held where its crossing check closes the progress display until its
    // destructor raises the restart flags.
    auto *object = new ObjectEx;
    MeshShapes::buildImported(*object, smallSphere());
    QSemaphore entered;
    std::atomic<bool> held{false};
    std::atomic<bool> stopSeen{false};
    QThread *testThread = QThread::currentThread();
    installProgressSink([&](int, unsigned, const std::wstring &, const std::wstring &, const std::wstring &) {
        if (QThread::currentThread() == testThread || held.exchange(true))
            return;
        entered.release();
        while (!object->isCalcTaskRestarting(0))
            QThread::yieldCurrentThread();
        stopSeen = true;
    });
    object->startCalcThread(0, true);
    ASSERT_TRUE(entered.tryAcquire(1, 10000));
    delete object;
    installProgressSink(nullptr);
    EXPECT_TRUE(stopSeen);
}

TEST(ObjectCalcThread, TheWindowIsConnectedOncePerSlot)
{
    struct Connection
    {
        QObject *sender;
        std::string signal;
        std::string slot;
        Qt::ConnectionType type;
    };
    std::vector<Connection> connections;
    setConnectionCallback([&](QObject *sender, const char *signal, const char *slot, Qt::ConnectionType type) {
        connections.push_back({sender, signal, slot, type});
    });
    auto object = importedObject(MeshShapes::cube(2));
    for (int task : {2, 2, 3, 2}) {
        object->startCalcThread(task, true);
        object->waitForCalcThreads();
    }
    setConnectionCallback(nullptr);
    object->startCalcThread(5, true);
    object->waitForCalcThreads();

    ASSERT_EQ(connections.size(), 2u);
    EXPECT_EQ(connections[0].sender, object->calcThread(2));
    EXPECT_EQ(connections[1].sender, object->calcThread(3));
    for (const Connection &c : connections) {
        EXPECT_EQ(c.signal, "2calcCompleted()");
        EXPECT_EQ(c.slot, "1updateAllUICrossThread()");
        EXPECT_EQ(c.type, Qt::AutoConnection);
    }
}
