#include "ObjectCalcThread.h"

#include "ObjectEx.h"
#include "ObjectTaskSettings.h"
#include "SlaSupport.h"
#include "VLOG.h"

#include <QMetaType>
#include <QMutexLocker>

#include <exception>
#include <memory>
#include <new>

// The calculation slots. A slot's state lives under its flag mutex: the restart request,
// whether the slot is active (started and not yet ended) and whether it stops for good.
// startTask and the end of run decide under that mutex, so a start either reaches the
// running loop, which then runs the task again, or finds the slot idle and starts the
// thread: no start is lost between the last check and the thread's end.

Q_DECLARE_METATYPE(std::string)

namespace {

// The tasks whose passes work on the mesh without the object mutex; the task lock keeps
// them from running side by side on one object.
constexpr bool TaskTakesTaskLock[ObjectCalcThread::TaskCount] = {true, true, false, true, true, false, true, true};


// Swapped as a whole so that a starting thread never sees a half-installed connector.
std::shared_ptr<const CalcThreadConnector> installedConnector;

void registerSignalTypesOnce()
{
    static const bool registered = [] {
        qRegisterMetaType<quintptr>("quintptr");
        qRegisterMetaType<std::string>("std::string");
        return true;
    }();
    (void)registered;
}

} // namespace

void setConnectionCallback(CalcThreadConnector connector)
{
    std::shared_ptr<const CalcThreadConnector> next;
    if (connector)
        next = std::make_shared<const CalcThreadConnector>(std::move(connector));
    std::atomic_store(&installedConnector, std::move(next));
}

ObjectCalcThread::ObjectCalcThread(ObjectEx *owner, int task, QMutex *objectMutex)
    : m_owner(owner), m_objectMutex(objectMutex), m_task(task)
{
    registerSignalTypesOnce();
}

ObjectCalcThread::~ObjectCalcThread()
{
    stop();
    m_owner = nullptr;
}

bool ObjectCalcThread::takesTaskLock() const { return m_task >= 0 && m_task < TaskCount && TaskTakesTaskLock[m_task]; }

void ObjectCalcThread::connectToWindowOnce()
{
    // The receivers only refresh the interface: one connection per slot is enough.
    if (m_connected)
        return;
    const std::shared_ptr<const CalcThreadConnector> connector = std::atomic_load(&installedConnector);
    if (!connector)
        return;
    (*connector)(this, "2calcCompleted()", "1updateAllUICrossThread()", Qt::AutoConnection);
    m_connected = true;
}

void ObjectCalcThread::startTask(bool selectAfter)
{
    if (!m_owner)
        return;
    bool startThread = false;
    {
        QMutexLocker lock(&m_flagMutex);
        if (m_stopping)
            return;
        if (m_task == ImportChecksTask)
            m_restoreSelected = selectAfter || m_owner->m_selected;
        m_restartRequested = true;
        startThread = !m_running;
        m_running = true;
        // Under the mutex, so that a run ending now cannot clear them after this start.
        m_owner->m_calculating = true;
        m_owner->m_busy = true;
    }
    connectToWindowOnce();
    emit calcCompleted();
    if (startThread) {
        // A thread that found nothing more to run is only leaving run().
        wait();
        start();
    }
}

bool ObjectCalcThread::isActive() const
{
    QMutexLocker lock(&m_flagMutex);
    return m_running;
}

void ObjectCalcThread::requestStop()
{
    QMutexLocker lock(&m_flagMutex);
    m_stopping = true;
    m_restartRequested = true;
}

void ObjectCalcThread::stop()
{
    requestStop();
    wait();
}

bool ObjectCalcThread::claimRun()
{
    QMutexLocker lock(&m_flagMutex);
    if (m_restartRequested && !m_stopping) {
        m_restartRequested = false;
        return true;
    }
    m_running = false;
    m_owner->m_selected = m_restoreSelected;
    m_owner->m_calculating = false;
    m_owner->m_busy = false;
    return false;
}

void ObjectCalcThread::run()
{
    QMutexLocker taskLock(takesTaskLock() ? &m_owner->m_calcTaskLock : nullptr);
    bool ran = false;
    while (claimRun()) {
        runTaskOnce();
        ran = true;
    }
    taskLock.unlock();
    if (ran)
        emitTaskEnd();
    emit calcCompleted();
}

void ObjectCalcThread::runTaskOnce()
{
    // An exception must not leave the thread: it would end the program.
    try {
        runTaskSteps();
        return;
    } catch (const std::bad_alloc &) {
        VLOG_AT(VLOG::Error) << "Calculation task" << m_task << "of" << m_owner->name() << "ran out of memory";
    } catch (const std::exception &e) {
        VLOG_AT(VLOG::Error) << "Calculation task" << m_task << "of" << m_owner->name() << "failed:" << e.what();
    } catch (...) {
        VLOG_AT(VLOG::Error) << "Calculation task" << m_task << "of" << m_owner->name() << "failed";
    }
    recoverFromFailure();
}

void ObjectCalcThread::recoverFromFailure()
{
    ObjectEx &o = *m_owner;
    if (o.isOctreeBusy()) {
        o.deleteOctree();
        o.setOctreeBusy(false);
    }
    o.m_diagnosticsRunning = false;
}

void ObjectCalcThread::runTaskSteps()
{
    ObjectEx &o = *m_owner;
    switch (m_task) {
    case ImportChecksTask:
        o.m_diagnosticsRunning = true;
        o.checkBadContours();
        // A tree left by an earlier build would take every item twice.
        o.buildOctree(true);
        o.buildTriangleOctree();
        o.checkIntersections(false);
        o.checkShells();
        o.checkNearBadEdges(UseDefaultTolerance);
        o.m_diagnosticsRunning = false;
        break;
    case RepairTask:
        o.wizardRepair(this);
        break;
    case CopyChecksTask:
        o.checkBadContours();
        o.checkNearBadEdges(UseDefaultTolerance);
        o.m_meshReady = true;
        break;
    case TransformTask:
        o.updateBoundingBox(false);
        o.rebuildOctree();
        break;
    case SupportCleanUpTask: {
        QMutexLocker lock(m_objectMutex);
        o.resetSupportParameters();
        VLOG_AT(VLOG::Info) << "SLA Support was cleaned!";
        break;
    }
    case OctreeTask:
        o.m_diagnosticsRunning = true;
        o.buildOctree(true);
        o.buildTriangleOctree();
        o.m_diagnosticsRunning = false;
        break;
    case SliceConversionChecksTask:
        o.checkBadContours();
        o.checkNearBadEdges(UseDefaultTolerance);
        break;
    default:
        break;
    }
}

void ObjectCalcThread::emitTaskEnd()
{
    if (m_task == ImportChecksTask)
        emit importCalcCompleted(reinterpret_cast<quintptr>(m_owner));
    else if (m_task == RepairTask)
        emit repairCompleted(m_owner->id());
}
