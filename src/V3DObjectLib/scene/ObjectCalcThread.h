#pragma once

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <string>

class ObjectEx;

// How the calculation slots reach the main window: a callable that connects the sender's
// signal (text as SIGNAL() makes it) to the window's slot (as SLOT() makes it) with the
// connection type. The window installs it once; until then nothing is connected.
using CalcThreadConnector =
    std::function<void(QObject *sender, const char *signal, const char *slot, Qt::ConnectionType type)>;

// An empty connector removes the installed one. Any thread.
void setConnectionCallback(CalcThreadConnector connector);

// One of the eight calculation slots of a scene object: a thread that runs task `index`
// for its owner. The tasks, by index: 0 the checks after an import, 1 the repair wizard,
// 2 nothing, 3 the checks after a copy, 4 the box and octree after a transform, 5 the
// support set's clean-up, 6 the octree rebuild, 7 the checks after a slice-layer
// conversion.
//
// A start never waits for a running task. It raises the restart flag, which the mesh
// core's long passes poll (through the owner's isCalcTaskRestarting) to stop early, and
// the running task then runs once more from the start; an idle slot's thread is started.
// So a start is never lost and the flag never stays raised once the slot is idle. Tasks
// 0, 1, 3, 4, 6 and 7 of one object take the owner's task lock, one at a time: their
// passes share the mesh without the object mutex. A task waiting for the lock keeps its
// flag raised, so that the pass it waits for sees the request and stops early.
//
// The owner's busy and calculating flags are set by a start and cleared when the last run
// of the slot ends, when also selected takes the restore value. An exception that leaves a
// task is logged at error level and ends the run as a normal end does.
class ObjectCalcThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int TaskCount = 8;
    static constexpr int ImportChecksTask = 0;
    static constexpr int RepairTask = 1;
    static constexpr int CopyChecksTask = 3;
    static constexpr int TransformTask = 4;
    static constexpr int SupportCleanUpTask = 5;
    static constexpr int OctreeTask = 6;
    static constexpr int SliceConversionChecksTask = 7;

    ObjectCalcThread(ObjectEx *owner, int task, QMutex *objectMutex);
    // Stops and waits for the thread; the owner is forgotten.
    ~ObjectCalcThread() override;
    ObjectCalcThread(const ObjectCalcThread &) = delete;
    ObjectCalcThread &operator=(const ObjectCalcThread &) = delete;

    // On the calling thread: task 0 takes selectAfter, or else the owner's selection now,
    // as the selection to restore at its end; other tasks restore the selection (select
    // the object). Nothing once the slot is stopping or has no owner.
    void startTask(bool selectAfter);
    // The restart flag, raised by a start until the run it asks for begins. Any thread.
    bool isRestartRequested() const { return m_restartRequested.load(std::memory_order_relaxed); }
    // Started and not yet ended (a task still to run counts).
    bool isActive() const;
    // Raises the restart flag for good, so that the running passes stop early and no run
    // follows; no start is taken from then on.
    void requestStop();
    // requestStop, then waits for the thread.
    void stop();
    int task() const { return m_task; }
    ObjectEx *owner() const { return m_owner; }

signals:
    // Never by a task: the window refreshes its panels on it.
    void startUpdateProblem();
    // At every start, on the starting thread, and at the end of every run.
    void calcCompleted();
    // At the end of task 0: the owner's address.
    void importCalcCompleted(quintptr object);
    // During task 1 the wizard's progress (1 first, 99 last), at its end the owner's id.
    void repairCompleted(int value);
    void progressChanged(int value, std::string text);
    void progressChanged(int value, QString text);
    void progressChanged(int value);

protected:
    void run() override;

private:
    bool takesTaskLock() const;
    void connectToWindowOnce();
    // Under the flag mutex: true with the flag lowered when a run is due; otherwise the slot
    // becomes idle and the owner's flags take their end values.
    bool claimRun();
    void runTaskOnce();
    void runTaskSteps();
    // What a task leaves behind when a pass threw: no half-built octree, no running flag.
    void recoverFromFailure();
    void emitTaskEnd();

    ObjectEx *m_owner;
    bool m_restoreSelected = true;
    QMutex *m_objectMutex; // the owner's, not owned
    const int m_task;
    std::atomic<bool> m_restartRequested{false};
    mutable QMutex m_flagMutex; // guards the restart request, the run state and the restore value
    bool m_running = false;
    bool m_stopping = false;
    bool m_connected = false;
};
