#pragma once

#include <deque>

class VCommand;

// The undo and redo stacks of the project: the process-wide owner of every command it keeps.
// GUI thread only.
//
// Every command on the undo stack is done, every command on the redo stack undone, none on
// both; the fronts are the newest. Neither stack has a size limit. A command leaves the
// manager only by deletion, apart from moving between the two stacks. When a command's
// execute, undo or redo ends in a caught exception, the history can no longer be trusted
// and both stacks are deleted.
class CommandManager
{
public:
    // Created on first use.
    static CommandManager *instance();
    // Deletes the manager with every kept command; the next instance() is a new, empty one.
    // The history ends with the project.
    static void destroyInstance();

    CommandManager() = default;
    virtual ~CommandManager();

    // True when the manager now owns the command (it was done, and the redo stack has been
    // deleted). False for no command, a refused execution (the stacks unchanged) or one
    // that threw (both stacks deleted); the caller then deletes the command.
    bool execute(VCommand *command);
    // True when a command moved to the other stack.
    bool undo();
    bool redo();

    // The undo stack is not empty and its newest command is not the barrier.
    bool canUndo() const;
    bool canRedo() const;

    // Pin: the newest done command becomes the barrier, which stays done while the commands
    // after it can be undone one by one (none with an empty undo stack). Unpin: no barrier.
    void setUndoBarrier(bool pin);

    // Deletes every command of the undo stack, then of the redo stack, newest first.
    void clear();

    CommandManager(const CommandManager &) = delete;
    CommandManager &operator=(const CommandManager &) = delete;

private:
    // Undoes or redoes the newest command of `from` and moves it to `to`; after a caught
    // exception deletes both stacks instead.
    bool moveNewest(std::deque<VCommand *> &from, std::deque<VCommand *> &to, void (VCommand::*step)());
    void deleteCommand(VCommand *command);
    void deleteStack(std::deque<VCommand *> &stack);
    void deleteBothStacks();

    std::deque<VCommand *> m_undoStack;
    std::deque<VCommand *> m_redoStack;
    // Never a deleted command: deleting the barrier's command unpins it, so a new command
    // at the same address is no barrier.
    VCommand *m_undoBarrier = nullptr;
};
