/*
 * Admits one command at a time to the thread manager and keeps the creator's continuation until
 * that command is back. start stores the command's address as a number and completed compares it,
 * so the key stays usable after the command is deleted. The two waiting fields have no lock, which
 * is why discardFailed queues its work to the application object's thread instead of touching them
 * itself.
 */
#include "ToolCommandRunner.h"

#include "ThreadManager.h"
#include "VCommand.h"
#include "VLOG.h"
#include "WindowServices.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

const int BusyMessageMilliseconds = 1000;

QString anotherOperationRunningText()
{
    return QCoreApplication::translate("ToolCommandRunner", "Another operation is still running.");
}

quintptr commandKey(const VCommand *command)
{
    return reinterpret_cast<quintptr>(command);
}

} // namespace

ToolCommandRunner &ToolCommandRunner::instance()
{
    static ToolCommandRunner runner;
    return runner;
}

bool ToolCommandRunner::start(VCommand *command, unsigned task, const std::wstring &taskArgument,
                              Continuation continuation)
{
    if (!command)
        return refuse(command, continuation);
    WindowServices &window = WindowServices::current();
    ThreadManager *threads = window.threadManager();
    if (!threads) {
        VLOG_AT(VLOG::Warn) << "ToolCommandRunner: no thread manager to run the command on";
        return refuse(command, continuation);
    }
    if (threads->isRunning() || isWaiting()) {
        window.showStatusMessage(anotherOperationRunningText(), BusyMessageMilliseconds);
        return refuse(command, continuation);
    }
    // Opened before the job starts, so this 0 cannot overwrite progress the running command
    // reports; a failed start closes it again with -1.
    window.updateProgressDialog(0, task, taskArgument, std::wstring(), std::wstring());
    if (!threads->runCommand(command)) {
        window.updateProgressDialog(-1, 0, std::wstring(), std::wstring(), std::wstring());
        return refuse(command, continuation);
    }
    // The command comes back through this thread's event queue, so after these lines.
    m_waitingFor = commandKey(command);
    m_continuation = std::move(continuation);
    return true;
}

bool ToolCommandRunner::refuse(VCommand *command, Continuation &continuation)
{
    // Deleting null does nothing, which covers the refusal for no command.
    delete command;
    Continuation refused = std::move(continuation);
    continuation = nullptr;
    if (refused)
        refused(false);
    return false;
}

void ToolCommandRunner::completed(quintptr command, bool kept)
{
    if (command == 0 || command != m_waitingFor)
        return;
    // Both fields are cleared before the callback, so a continuation may call start again without
    // being refused as busy or losing its new continuation.
    m_waitingFor = 0;
    Continuation done = std::move(m_continuation);
    m_continuation = nullptr;
    if (done)
        done(kept);
}

void ToolCommandRunner::discardFailed(VCommand *command)
{
    if (!command)
        return;
    auto discard = [command] {
        // Taken while the pointer is still valid; completed needs only the number.
        const quintptr key = commandKey(command);
        delete command;
        instance().completed(key, false);
    };
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, discard, Qt::QueuedConnection);
    else
        discard();
}
