#pragma once

#include <QMetaType>

struct GuardSite;

// A change of the scene that the user can take back. A creator builds the command on the
// heap with everything it needs; a heavy step (compute) may run first on a worker thread;
// the command is then executed, undone and redone on the GUI thread through the command
// manager, which owns it once it is kept.
//
// What a command frees when it is deleted depends on its state: done, what its execution
// took out of the scene; undone, what its execution created; new, what it prepared for an
// execution that did not take place.
//
// Heavy commands handed to a worker keep one rule: compute does the heavy work, on targets
// kept busy until the command is back on the GUI thread; doExecute publishes the result and
// refreshes, and does the work itself when compute never ran (computeRan() is false). Undo
// and redo stay on the GUI thread.
class VCommand
{
public:
    enum State : int { New = 0, Done = 1, Undone = 2 };

    VCommand() = default;
    virtual ~VCommand();

    // The heavy step, possibly on a worker thread; the base does nothing.
    virtual void compute();

    // The wrappers catch every exception the handlers throw (logged, progress closed); the
    // state then stays as it was and caughtException() is true until the next wrapper call.
    //
    // New -> Done when doExecute returns true. False when doExecute returned false or threw.
    bool execute();
    // Done -> Undone. In another state it changes nothing and logs a warning.
    void undo();
    // Undone -> Done. In another state it changes nothing and logs a warning.
    void redo();

    // Runs compute and notes that it ran; what the thread manager and the worker call.
    void runCompute();

    State state() const { return m_state; }
    bool caughtException() const { return m_caughtException; }
    bool computeRan() const { return m_computeRan; }

    VCommand(const VCommand &) = delete;
    VCommand &operator=(const VCommand &) = delete;

protected:
    virtual bool doExecute() = 0;
    virtual void doUndo() = 0;
    // The base executes again and ignores the result.
    virtual void doRedo();

private:
    // Undo and redo: the handler runs only in state `from` and leads to `to`.
    void runStep(State from, State to, const GuardSite &site, void (VCommand::*handler)());

    State m_state = New;
    bool m_caughtException = false;
    bool m_computeRan = false;
};

// Computed commands cross from worker threads to the GUI thread in queued signals.
Q_DECLARE_METATYPE(VCommand *)
