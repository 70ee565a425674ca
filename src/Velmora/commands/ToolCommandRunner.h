#pragma once

#include <QtGlobal>

#include <functional>
#include <string>

class VCommand;

// Hands a command with a heavy compute step to the thread manager's command job for any
// creator (a dialog, a window action, a panel), one at a time, and tells the creator once
// how it ended. GUI thread only, except discardFailed.
//
// The command comes back to the GUI thread through the thread manager's
// runCommandFinished; whoever executes or deletes it there calls completed with its key.
class ToolCommandRunner
{
public:
    // kept: the command manager owns the command now.
    using Continuation = std::function<void(bool kept)>;

    static ToolCommandRunner &instance();

    // Refused (false) for no command, without a thread manager, while the thread manager
    // runs or while the last command started here is not back: the command is deleted, a
    // busy start shows "Another operation is still running." for 1000 ms, and the
    // continuation runs at once with false. Otherwise opens the progress display at 0 with
    // task text `task` and its argument, starts the command job and returns true; the
    // continuation then runs once, from completed.
    bool start(VCommand *command, unsigned task, const std::wstring &taskArgument, Continuation continuation);

    // The command of that key was executed (kept or not) or deleted: runs its continuation
    // once. Any other key does nothing.
    void completed(quintptr command, bool kept);

    // True while the last command started here is not back.
    bool isWaiting() const { return m_waitingFor != 0; }

    // For a command whose compute threw on a worker thread: it is never executed. Deletes
    // it on the GUI thread (queued) and completes it there with false. Any thread.
    static void discardFailed(VCommand *command);

private:
    ToolCommandRunner() = default;
    bool refuse(VCommand *command, Continuation &continuation);

    quintptr m_waitingFor = 0;
    Continuation m_continuation;
};
