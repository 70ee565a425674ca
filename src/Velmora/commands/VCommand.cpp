/*
 * Runs a command's handlers under the exception guard and moves its state only after a handler has
 * finished. execute leads to Done, after which undo and redo alternate between Done and Undone
 * through runStep, which refuses any other starting state before the handler is reached.
 */
#include "VCommand.h"

#include "OperationGuard.h"
#include "VLOG.h"

VCommand::~VCommand() = default;

void VCommand::compute() {}

void VCommand::doRedo()
{
    doExecute();
}

void VCommand::runCompute()
{
    compute();
    // Reached only when compute returns, so a compute that throws leaves computeRan() false.
    m_computeRan = true;
}

bool VCommand::execute()
{
    bool done = false;
    m_caughtException =
        runGuarded(VELMORA_GUARD_SITE("VCommand::execute() exception."), [this, &done] { done = doExecute(); });
    if (m_caughtException || !done)
        return false;
    m_state = Done;
    return true;
}

void VCommand::undo()
{
    runStep(Done, Undone, VELMORA_GUARD_SITE("VCommand::undo() exception."), &VCommand::doUndo);
}

void VCommand::redo()
{
    runStep(Undone, Done, VELMORA_GUARD_SITE("VCommand::redo() exception."), &VCommand::doRedo);
}

void VCommand::runStep(State from, State to, const GuardSite &site, void (VCommand::*handler)())
{
    m_caughtException = false;
    if (m_state != from) {
        VLOG_AT(VLOG::Warn) << site.function << "refused: the command is in state" << m_state;
        return;
    }
    m_caughtException = runGuarded(site, [this, handler] { (this->*handler)(); });
    if (!m_caughtException)
        m_state = to;
}
