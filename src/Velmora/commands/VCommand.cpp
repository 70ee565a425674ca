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
    m_caughtException = false;
    if (m_state != Done) {
        VLOG_AT(VLOG::Warn) << "VCommand::undo() refused: the command is not done, state" << m_state;
        return;
    }
    m_caughtException = runGuarded(VELMORA_GUARD_SITE("VCommand::undo() exception."), [this] { doUndo(); });
    if (!m_caughtException)
        m_state = Undone;
}

void VCommand::redo()
{
    m_caughtException = false;
    if (m_state != Undone) {
        VLOG_AT(VLOG::Warn) << "VCommand::redo() refused: the command is not undone, state" << m_state;
        return;
    }
    m_caughtException = runGuarded(VELMORA_GUARD_SITE("VCommand::redo() exception."), [this] { doRedo(); });
    if (!m_caughtException)
        m_state = Done;
}
