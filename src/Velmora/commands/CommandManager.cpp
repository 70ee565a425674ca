/*
 * Performs commands through one lazily created manager and keeps the successful ones for undo and
 * redo. A done command goes on the undo stack; undo and redo share moveNewest, which runs one step
 * and shifts the command across only when no exception was caught. Kept commands are deleted
 * through deleteCommand, which also keeps the barrier valid.
 */
#include "CommandManager.h"

#include "VCommand.h"

namespace {

CommandManager *commandManagerSingleton = nullptr;

} // namespace

CommandManager *CommandManager::instance()
{
    if (!commandManagerSingleton)
        commandManagerSingleton = new CommandManager;
    return commandManagerSingleton;
}

void CommandManager::destroyInstance()
{
    delete commandManagerSingleton;
    commandManagerSingleton = nullptr;
}

CommandManager::~CommandManager()
{
    clear();
}

bool CommandManager::execute(VCommand *command)
{
    if (!command)
        return false;
    if (command->execute()) {
        m_undoStack.push_front(command);
        deleteStack(m_redoStack);
        return true;
    }
    // The command is on neither stack yet, so this deletes the history but leaves the command
    // itself to the caller.
    if (command->caughtException())
        deleteBothStacks();
    return false;
}

bool CommandManager::undo()
{
    return canUndo() && moveNewest(m_undoStack, m_redoStack, &VCommand::undo);
}

bool CommandManager::redo()
{
    return canRedo() && moveNewest(m_redoStack, m_undoStack, &VCommand::redo);
}

bool CommandManager::moveNewest(std::deque<VCommand *> &from, std::deque<VCommand *> &to, void (VCommand::*step)())
{
    VCommand *command = from.front();
    (command->*step)();
    // The command is still on its old stack here, so one whose step threw is deleted with the
    // rest.
    if (command->caughtException()) {
        deleteBothStacks();
        return false;
    }
    from.pop_front();
    to.push_front(command);
    return true;
}

bool CommandManager::canUndo() const
{
    return !m_undoStack.empty() && m_undoStack.front() != m_undoBarrier;
}

bool CommandManager::canRedo() const
{
    return !m_redoStack.empty();
}

void CommandManager::setUndoBarrier(bool pin)
{
    // With A and B done, pinning makes B the barrier; after C is executed, undo takes back C and
    // then stops at B.
    m_undoBarrier = pin && !m_undoStack.empty() ? m_undoStack.front() : nullptr;
}

void CommandManager::clear()
{
    deleteBothStacks();
}

void CommandManager::deleteCommand(VCommand *command)
{
    if (command == m_undoBarrier)
        m_undoBarrier = nullptr;
    delete command;
}

// Front first, and each command off the stack before it is deleted, so a destructor that
// looks at the manager never finds itself there.
void CommandManager::deleteStack(std::deque<VCommand *> &stack)
{
    while (!stack.empty()) {
        VCommand *command = stack.front();
        stack.pop_front();
        deleteCommand(command);
    }
}

void CommandManager::deleteBothStacks()
{
    deleteStack(m_undoStack);
    deleteStack(m_redoStack);
}
