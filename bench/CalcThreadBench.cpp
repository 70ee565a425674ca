// The scene object's calculation threads against the event loop of the thread that starts
// them: while the after-import task runs on the bench sphere and the octree task is
// started twice behind it, a heartbeat timer on the loop notes the longest time it had to
// wait between two ticks.

#include "MeshShapes.h"
#include "ObjectCalcThread.h"
#include "ObjectEx.h"
#include "SupportDetectInputs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int HeartbeatMs = 10;

QCoreApplication &eventLoopApplication()
{
    static int argc = 1;
    static char name[] = "velmora_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

bool anySlotActive(const ObjectEx &object)
{
    for (int i = 0; i < ObjectCalcThread::TaskCount; ++i)
        if (object.calcThread(i)->isActive())
            return true;
    return false;
}

// longest_gap_ms: the longest wait between two heartbeats (10 ms apart when the loop is
// free); task_ms: from the first start until every slot is idle.
void BM_HeartbeatWhileTheTasksRun(benchmark::State &state)
{
    eventLoopApplication();
    const MeshShape sphere = SupportDetectInputs::benchSphere();
    double longestGap = 0;
    double taskMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto object = std::make_unique<ObjectEx>();
        MeshShapes::buildImported(*object, sphere);
        state.ResumeTiming();

        QEventLoop loop;
        QElapsedTimer sinceTick;
        QElapsedTimer sinceStart;
        qint64 gap = 0;
        QTimer heartbeat;
        heartbeat.setInterval(HeartbeatMs);
        QObject::connect(&heartbeat, &QTimer::timeout, &loop, [&] {
            gap = std::max(gap, sinceTick.restart());
            if (!anySlotActive(*object))
                loop.quit();
        });
        sinceStart.start();
        sinceTick.start();
        heartbeat.start();
        object->startCalcThread(ObjectCalcThread::ImportChecksTask, false);
        object->startCalcThread(ObjectCalcThread::OctreeTask, true);
        object->startCalcThread(ObjectCalcThread::OctreeTask, true);
        loop.exec();
        object->waitForCalcThreads();
        taskMs = double(sinceStart.elapsed());
        longestGap = std::max(longestGap, double(gap));

        state.PauseTiming();
        object.reset();
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = longestGap;
    state.counters["task_ms"] = taskMs;
}
BENCHMARK(BM_HeartbeatWhileTheTasksRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
