/*
 * Moves the worker to a new thread, computes the command there and passes it on, by signal or to
 * discardFailed. finished is emitted last on either path; it ends the thread's event loop and
 * starts the deletion of worker and thread.
 */
#include "VCommandWorker.h"

#include "OperationGuard.h"
#include "ToolCommandRunner.h"
#include "VCommand.h"

#include <QThread>

VCommandWorker::VCommandWorker(VCommand *command)
    : m_command(command)
{
    qRegisterMetaType<VCommand *>("VCommand*");
}

void VCommandWorker::launch()
{
    auto *thread = new QThread;
    // Done before the thread starts, so process runs there.
    moveToThread(thread);
    connect(thread, &QThread::started, this, &VCommandWorker::process);
    connect(this, &VCommandWorker::finished, thread, &QThread::quit);
    connect(this, &VCommandWorker::finished, this, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void VCommandWorker::process()
{
    if (VCommand *command = m_command) {
        m_command = nullptr;
        if (runGuarded(VELMORA_GUARD_SITE("VCommandWorker exception"), [command] { command->runCompute(); }))
            ToolCommandRunner::discardFailed(command);
        else
            emit runCommandFinished(command);
    }
    emit finished();
}
