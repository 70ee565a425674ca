#include "ObjectEx.h"

#include "ObjectCalcThread.h"

#include <QThread>

// The eight calculation slots of an object: made with it, started by task number, polled by
// the mesh core's long passes, and stopped before the object goes.

void ObjectEx::CalcThreadDeleter::operator()(ObjectCalcThread *slot) const { delete slot; }

ObjectEx::CalcThreadSlots ObjectEx::makeCalcThreads(ObjectEx *owner, QMutex *objectMutex)
{
    CalcThreadSlots made;
    for (int i = 0; i < ObjectCalcThread::TaskCount; ++i)
        made[i].reset(new ObjectCalcThread(owner, i, objectMutex));
    return made;
}

ObjectCalcThread *ObjectEx::calcThread(int index) const
{
    if (index < 0 || index >= ObjectCalcThread::TaskCount)
        return nullptr;
    return m_calcThreads[index].get();
}

int ObjectEx::startCalcThread(int task, bool selectAfter)
{
    if (ObjectCalcThread *slot = calcThread(task))
        slot->startTask(selectAfter);
    return 0;
}

bool ObjectEx::isCalcTaskRestarting(int task) const
{
    const ObjectCalcThread *slot = calcThread(task);
    return slot && slot->isRestartRequested();
}

void ObjectEx::waitForCalcThreads()
{
    // A start may come from another thread meanwhile; a slot counts as idle only once its
    // thread has left the loop with nothing more to run.
    for (;;) {
        bool active = false;
        for (const auto &slot : m_calcThreads) {
            slot->wait();
            active = active || slot->isActive();
        }
        if (!active)
            return;
        QThread::yieldCurrentThread();
    }
}

void ObjectEx::stopCalcThreads()
{
    // Every flag first, so that all running passes stop early at once; then the waits.
    for (const auto &slot : m_calcThreads)
        slot->requestStop();
    for (const auto &slot : m_calcThreads)
        slot->wait();
}
