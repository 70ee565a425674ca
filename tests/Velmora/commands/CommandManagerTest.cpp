/*
 * Tests the undo and redo history of CommandManager together with the state changes of VCommand.
 * Scripted commands write each step and their own deletion into a journal, so a test can check
 * what ran, in which order, and who deleted what. A command that execute() accepts belongs to the
 * manager, while a refused one stays with the caller. The large table test covers the ways a step
 * can end, and the others cover refusals, stack order, the undo barrier and a new instance after
 * destroying the old one.
 */
#include "CommandFixtures.h"
#include "CommandManager.h"
#include "ProgressRecorder.h"

#include <gtest/gtest.h>

#include <new>

using namespace CommandFixtures;

namespace {

// Each test starts and ends with no manager, so that the singleton's history never leaks
// from one test into the next.
class CommandManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { CommandManager::destroyInstance(); }
    void TearDown() override { CommandManager::destroyInstance(); }

    // Asks for the instance at each call and keeps no pointer, since tests destroy the manager
    // midway and go on with a new one.
    CommandManager &manager() { return *CommandManager::instance(); }

    // Returns an unowned command. The manager owns it once execute() returns true; otherwise the
    // test has to delete it.
    ScriptedCommand *command(const std::string &name) { return new ScriptedCommand(name, journal); }

    // "older" done on the undo stack and "undone" on the redo stack.
    void prepareHistory()
    {
        ASSERT_TRUE(manager().execute(command("undone")));
        ASSERT_TRUE(manager().undo());
        ASSERT_TRUE(manager().execute(command("older")));
        // The execute above deleted "undone" with the redo stack; put one back.
        ScriptedCommand *redoable = command("redoable");
        ASSERT_TRUE(manager().execute(redoable));
        ASSERT_TRUE(manager().undo());
        // Drops the entries of the setup, including the deletion of "undone", so that later counts
        // cover just the step under test.
        journal.clear();
    }

    // Stops at the first undo that is refused, which is at an empty stack or at the barrier, and
    // returns how many succeeded.
    int undoAll()
    {
        int n = 0;
        while (manager().undo())
            ++n;
        return n;
    }

    // Commands hold a reference to it and write to it when deleted. It outlives those in the
    // manager because TearDown() destroys the manager before the fixture's members go.
    Journal journal;
};

const char *outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Succeeds: return "succeeds";
    case Outcome::ReturnsFalse: return "returns false";
    case Outcome::ThrowsBadAlloc: return "throws bad_alloc";
    case Outcome::ThrowsRunTime: return "throws runtime_error";
    case Outcome::ThrowsLogic: return "throws logic_error";
    case Outcome::ThrowsNonStandard: return "throws an int";
    }
    return "?";
}

// ReturnsFalse is an ordinary end of a step and not an exception: the manager keeps its history
// after it, whereas an exception empties both stacks.
bool throws(Outcome outcome)
{
    return outcome != Outcome::Succeeds && outcome != Outcome::ReturnsFalse;
}

// The banner a caught exception writes and the level it is written at.
struct Banner
{
    const char *text;
    const char *level;
};

// bad_alloc and runtime_error have banners of their own. A logic_error and a thrown int share the
// general one, and they differ in the log just by the exception's text.
Banner bannerOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::ThrowsBadAlloc: return {"ALLOCATION ERROR", "ERROR"};
    case Outcome::ThrowsRunTime: return {"RUN-TIME ERROR", "FATAL"};
    default: return {"EXCEPTION ERROR", "ERROR"};
    }
}

// The exception's own text on the WARN line; none for an exception of no standard type.
std::string exceptionText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::ThrowsBadAlloc: return std::bad_alloc().what();
    case Outcome::ThrowsRunTime: return "disk gone";
    case Outcome::ThrowsLogic: return "bad order";
    default: return std::string();
    }
}

// Checks the log left by one caught exception: the banner with its level, the source file, the
// wrapper's name, and the warning that ends with the exception's text. The wrapper is "execute",
// "undo" or "redo".
void expectCaughtLog(const CapturedLog &log, Outcome outcome, const std::string &wrapper)
{
    const Banner banner = bannerOf(outcome);
    const std::string bannerLine = logLineWith(log, banner.text);
    // rfind() with position 0 matches at the start of the line alone, so the level has to come
    // first. A missing banner gives an empty line, which fails as well.
    EXPECT_EQ(bannerLine.rfind(banner.level, 0), 0u) << "banner: " << bannerLine;
    EXPECT_NE(logLineWith(log, "Source file:").find("VCommand.cpp"), std::string::npos) << logText(log);
    EXPECT_NE(logLineWith(log, "Calling func:").find("VCommand::" + wrapper + "()"), std::string::npos)
        << logText(log);
    const std::string warning = "VCommand::" + wrapper + "() exception.";
    const std::string warnLine = logLineWith(log, warning);
    EXPECT_NE(warnLine.find("#"), std::string::npos) << "at WARN: " << warnLine;
    std::string trimmed = warnLine;
    // Trailing spaces are cut so that the end of the line can be compared also when no exception
    // text follows the warning.
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    const std::string expectedEnd = exceptionText(outcome).empty() ? warning : warning + " " + exceptionText(outcome);
    // Compares the end of the line, as its beginning holds other details. The min() keeps the
    // start index from wrapping below zero when the line is shorter than the expected text, for
    // example when it is missing; the comparison then fails normally.
    EXPECT_EQ(trimmed.substr(trimmed.size() - std::min(trimmed.size(), expectedEnd.size())), expectedEnd);
}

} // namespace

// One table over the three wrappers and every way a step can end: the command's state, the
// manager's answer, what is left on the stacks, what was deleted, the log and the progress.
TEST_F(CommandManagerTest, EveryStepOutcomeLeavesTheStateStacksAndLogThePartSays)
{
    enum class Step { Execute, Undo, Redo };
    // What one row runs and expects. managerResult is the manager's answer, and stateAfter is the
    // command's state, which can be read just where the command survives the step.
    struct Case
    {
        Step step;
        Outcome outcome;
        bool baseRedo;
        bool managerResult;
        VCommand::State stateAfter;
    };
    const Outcome all[] = {Outcome::Succeeds, Outcome::ReturnsFalse, Outcome::ThrowsBadAlloc,
                           Outcome::ThrowsRunTime, Outcome::ThrowsLogic, Outcome::ThrowsNonStandard};
    std::vector<Case> cases;
    for (Outcome outcome : all) {
        const bool threw = throws(outcome);
        const bool ok = outcome == Outcome::Succeeds;
        // A failed execute leaves the command New, whether it returned false or threw. With one
        // row here, one for undo and two for redo, six outcomes make 24 cases.
        cases.push_back({Step::Execute, outcome, false, ok, ok ? VCommand::Done : VCommand::New});
        // A void step that returns false is a step that succeeded.
        cases.push_back({Step::Undo, outcome, false, !threw, threw ? VCommand::Done : VCommand::Undone});
        cases.push_back({Step::Redo, outcome, false, !threw, threw ? VCommand::Undone : VCommand::Done});
        // The base redo executes again: its false is ignored, its exception is not.
        cases.push_back({Step::Redo, outcome, true, !threw, threw ? VCommand::Undone : VCommand::Done});
    }
    const char *stepNames[] = {"execute", "undo", "redo"};

    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(stepNames[int(c.step)]) + (c.baseRedo ? " (base redo) " : " ") +
                     outcomeName(c.outcome));
        // Gives each case its own history. After a case that threw, both stacks are empty, and
        // after the others they hold that case's commands.
        CommandManager::destroyInstance();
        prepareHistory();
        ScriptedCommand *subject = command("subject");
        // Undo needs a command that is done, and redo one that is undone. These steps run while
        // the script still says Succeeds, so the outcome under test is set after them.
        if (c.step != Step::Execute) {
            ASSERT_TRUE(manager().execute(subject));
            if (c.step == Step::Redo)
                ASSERT_TRUE(manager().undo());
            // The successful execute deleted the redo stack: "redoable" is gone already.
            journal.clear();
        }
        // For a redo through the base class, execute runs a second time, so the outcome has to be
        // set on onExecute too. For undo, execute has already run and stays at Succeeds.
        subject->onExecute = c.step == Step::Undo ? Outcome::Succeeds : c.outcome;
        subject->onUndo = c.outcome;
        subject->onRedo = c.outcome;
        subject->baseRedo = c.baseRedo;

        // Capture of log and progress starts after the setup, so what they hold comes from the one
        // step below.
        CapturedLog log(VLOG::Trace);
        ProgressRecorder progress;
        const bool result = c.step == Step::Execute ? manager().execute(subject)
                            : c.step == Step::Undo  ? manager().undo()
                                                    : manager().redo();
        const bool threw = throws(c.outcome);

        EXPECT_EQ(result, c.managerResult);
        if (threw) {
            // Every kept command is gone; a command the manager did not keep is the caller's.
            EXPECT_FALSE(manager().canUndo());
            // An exception also removes the redo stack, although the step itself may have worked
            // on the undo stack.
            EXPECT_FALSE(manager().canRedo());
            EXPECT_EQ(journal.count("delete older"), 1);
            // After a failed execute the command was not kept, so it still exists and is deleted
            // below. In an undo or redo it was in the history and went with it.
            EXPECT_EQ(journal.count("delete subject"), c.step == Step::Execute ? 0 : 1);
            expectCaughtLog(log, c.outcome, stepNames[int(c.step)]);
            // A caught exception sends a single progress value of -1. Steps that end without an
            // exception send none, as checked further down.
            EXPECT_EQ(progress.values(), std::vector<int>{-1});
            if (c.step == Step::Execute) {
                // Reading the subject is allowed for Execute alone. In the other two steps the
                // manager has already deleted it.
                EXPECT_EQ(subject->state(), c.stateAfter);
                EXPECT_TRUE(subject->caughtException());
                delete subject;
            }
            // The checks below read the subject, which no longer exists once an exception was
            // caught.
            continue;
        }
        // Reached when nothing was thrown, so the subject exists here: in the history, or refused
        // and still in the test's hands.
        EXPECT_EQ(subject->state(), c.stateAfter);
        EXPECT_FALSE(subject->caughtException());
        EXPECT_EQ(log.linesWith("exception"), 0) << logText(log);
        EXPECT_TRUE(progress.values().empty());
        EXPECT_EQ(journal.count("delete older"), 0);
        if (c.step == Step::Execute && !result) {
            // Refused: the history stands, the caller deletes the command.
            EXPECT_TRUE(manager().canRedo());
            EXPECT_TRUE(manager().canUndo());
            EXPECT_EQ(journal.count("delete subject"), 0);
            delete subject;
        } else if (c.step == Step::Execute) {
            EXPECT_FALSE(manager().canRedo());
            // A new command that succeeds cuts off the commands that could have been redone, and
            // they are deleted at that moment.
            EXPECT_EQ(journal.count("delete redoable"), 1);
        } else {
            // After an undo the subject waits on the redo stack. After a redo that stack is empty,
            // because executing the subject in the setup had deleted "redoable".
            EXPECT_EQ(manager().canRedo(), c.step == Step::Undo);
        }
    }
}

// Calls the commands directly, without the manager, which would not offer a command out of turn. A
// refused step must leave the state as it was, not reach the command's own code, and log one
// warning.
TEST_F(CommandManagerTest, WrappersRefuseOutOfTurnStepsWithAWarning)
{
    struct Case
    {
        const char *name;
        int stepsBefore;  // 0 none, 1 executed, 2 executed and undone
        bool callUndo;
        VCommand::State before;
    };
    const Case cases[] = {
        {"undo of a new command", 0, true, VCommand::New},
        {"redo of a new command", 0, false, VCommand::New},
        {"redo of a done command", 1, false, VCommand::Done},
        {"undo of an undone command", 2, true, VCommand::Undone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Lives on the test's stack, which is fine here because no manager takes ownership of it.
        ScriptedCommand subject("subject", journal);
        if (c.stepsBefore >= 1)
            ASSERT_TRUE(subject.execute());
        if (c.stepsBefore >= 2)
            subject.undo();
        ASSERT_EQ(subject.state(), c.before);
        // Removes the entries of the preparing steps, so an empty journal afterwards proves that
        // the refused step was not run.
        journal.clear();
        CapturedLog log;
        if (c.callUndo)
            subject.undo();
        else
            subject.redo();
        EXPECT_EQ(subject.state(), c.before);
        EXPECT_TRUE(journal.entries().empty());
        EXPECT_EQ(log.linesWith("refused"), 1);
        EXPECT_NE(logLineWith(log, "refused").find(c.callUndo ? "VCommand::undo()" : "VCommand::redo()"),
                  std::string::npos);
        EXPECT_EQ(logLineWith(log, "refused").find("#"), 6u) << "at WARN";
    }
}

// A null command must not cost the history: neither the undo stack nor the command kept on it
// changes.
TEST_F(CommandManagerTest, NoCommandIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(manager().execute(command("kept")));
    EXPECT_FALSE(manager().execute(nullptr));
    EXPECT_TRUE(manager().canUndo());
    EXPECT_EQ(journal.count("delete kept"), 0);
}

TEST_F(CommandManagerTest, UndoAndRedoWalkTheStacksInOrder)
{
    for (const char *name : {"a", "b", "c"})
        ASSERT_TRUE(manager().execute(command(name)));
    journal.clear();
    EXPECT_TRUE(manager().undo());
    EXPECT_TRUE(manager().undo());
    EXPECT_TRUE(manager().redo());
    EXPECT_TRUE(manager().undo());
    EXPECT_TRUE(manager().undo());
    EXPECT_FALSE(manager().undo());
    // The fifth undo finds the stack empty and adds no entry. "b" appears three times because it
    // was undone, redone and undone again.
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"undo c", "undo b", "redo b", "undo b", "undo a"}));
    // All three commands are on the redo stack by now, so three redos succeed and the fourth is
    // refused.
    EXPECT_TRUE(manager().redo());
    EXPECT_TRUE(manager().redo());
    EXPECT_TRUE(manager().redo());
    EXPECT_FALSE(manager().redo());
}

TEST_F(CommandManagerTest, TheBarrierStopsUndoAtItsCommand)
{
    // Pinned on an empty stack there is no barrier.
    manager().setUndoBarrier(true);
    ASSERT_TRUE(manager().execute(command("first")));
    EXPECT_TRUE(manager().canUndo());

    // Pinned at "first": what came later can be undone, "first" stays done.
    manager().setUndoBarrier(true);
    // "first" is on the undo stack but is the pinned command, so canUndo() has to say the same as
    // undo() does.
    EXPECT_FALSE(manager().canUndo());
    EXPECT_FALSE(manager().undo());
    ASSERT_TRUE(manager().execute(command("second")));
    ASSERT_TRUE(manager().execute(command("third")));
    EXPECT_TRUE(manager().undo());
    EXPECT_TRUE(manager().undo());
    EXPECT_FALSE(manager().undo());
    // The third undo was refused before reaching the command, so nothing of "first" has been
    // undone.
    EXPECT_EQ(journal.count("undo first"), 0);

    // Redo ignores the barrier; a later execute deletes the redo stack while it is pinned.
    EXPECT_TRUE(manager().redo());
    // The redo above brought back "second" and left "third" waiting. Executing "fourth" therefore
    // deletes "third" alone.
    ASSERT_TRUE(manager().execute(command("fourth")));
    EXPECT_FALSE(manager().canRedo());
    EXPECT_EQ(journal.count("delete third"), 1);

    // Unpinned, everything can be undone.
    manager().setUndoBarrier(false);
    // The stack holds "first", "second" and "fourth", which makes three undos with the pin
    // removed.
    EXPECT_EQ(undoAll(), 3);
}

// Pins the newest command, so that undo is blocked before the clear. If the barrier outlasted its
// command, the later undo could be stopped by it.
TEST_F(CommandManagerTest, ClearDeletesBothStacksAndTheBarrierWithThem)
{
    for (const char *name : {"a", "b", "c"})
        ASSERT_TRUE(manager().execute(command(name)));
    manager().setUndoBarrier(true);
    EXPECT_FALSE(manager().undo());
    manager().clear();
    // The newest command is deleted first, and no "undo" entry appears: clearing drops the
    // commands without reversing them.
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"execute a", "execute b", "execute c", "delete c",
                                                           "delete b", "delete a"}));
    ASSERT_TRUE(manager().execute(command("after")));
    EXPECT_TRUE(manager().undo());
}

namespace {

// A command that is always built in the same storage, so that a new one has the address of
// the one deleted before it.
class SameAddressCommand : public ScriptedCommand
{
public:
    using ScriptedCommand::ScriptedCommand;
    // Hands out the single shared storage. The expectations fail if the object does not fit or if
    // the storage is asked for while the previous command still exists.
    static void *operator new(std::size_t size)
    {
        EXPECT_LE(size, sizeof(storage));
        EXPECT_FALSE(inUse);
        inUse = true;
        return &storage;
    }
    // Frees nothing and just marks the storage as unused. It is also reached when the manager
    // deletes through a VCommand pointer, as the destructor is virtual.
    static void operator delete(void *) { inUse = false; }

    // Sized from the base class with 64 bytes to spare, since the size of SameAddressCommand is
    // not known inside its own definition.
    static std::aligned_storage_t<sizeof(ScriptedCommand) + 64, alignof(std::max_align_t)> storage;
    static bool inUse;
};

std::aligned_storage_t<sizeof(ScriptedCommand) + 64, alignof(std::max_align_t)> SameAddressCommand::storage;
bool SameAddressCommand::inUse = false;

} // namespace

// A barrier remembered by address alone would take a new command at the same address for the
// pinned one. Each case pins a command, has it deleted, and builds another in the same place that
// must still be undoable.
TEST_F(CommandManagerTest, ABarrierWhoseCommandWasDeletedStopsNoLaterCommand)
{
    struct Case
    {
        const char *name;
        Outcome executeOfNext;  // how the deletion happens: clear, or an exception's emptying
    };
    const Case cases[] = {{"deleted by clear", Outcome::Succeeds}, {"deleted after an exception", Outcome::ThrowsLogic}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CommandManager::destroyInstance();
        auto *pinned = new SameAddressCommand("pinned", journal);
        ASSERT_TRUE(manager().execute(pinned));
        manager().setUndoBarrier(true);
        if (c.executeOfNext == Outcome::Succeeds) {
            manager().clear();
        } else {
            // May live on the stack because its execute throws, so the manager does not keep or
            // delete it. The caught exception empties the history and deletes the pinned command.
            ScriptedCommand failing("failing", journal);
            failing.onExecute = c.executeOfNext;
            EXPECT_FALSE(manager().execute(&failing));
        }
        // Proves that the pinned command is gone before the next one is built in its storage.
        ASSERT_FALSE(SameAddressCommand::inUse);

        auto *reborn = new SameAddressCommand("reborn", journal);
        // Confirms the precondition of the test. The old pointer is just compared here and not
        // followed, as its command has been deleted.
        ASSERT_EQ(static_cast<VCommand *>(reborn), static_cast<VCommand *>(pinned));
        ASSERT_TRUE(manager().execute(reborn));
        EXPECT_TRUE(manager().canUndo());
        EXPECT_TRUE(manager().undo());
        // After the undo the command is on the redo stack. Clearing deletes it and leaves the
        // storage free for the next case.
        manager().clear();
    }
}

// Shows that the history has no limit below this count: nothing is dropped from the old end, and
// the commands can be undone and then redone in full.
TEST_F(CommandManagerTest, AHundredThousandCommandsAreKeptAndUndone)
{
    const int count = 100000;
    // Local to this test, so the manager has to be destroyed before the function ends. The deleted
    // commands still write their entries into it.
    Journal quiet;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(manager().execute(new ScriptedCommand("c", quiet)));
    EXPECT_EQ(undoAll(), count);
    int redone = 0;
    while (manager().redo())
        ++redone;
    EXPECT_EQ(redone, count);
    CommandManager::destroyInstance();
    // One deletion for each command created, so none was lost or deleted twice on its way between
    // the stacks.
    EXPECT_EQ(quiet.count("delete c"), count);
}

TEST_F(CommandManagerTest, ANewInstanceAfterDestroyIsEmptyWithoutBarrier)
{
    ASSERT_TRUE(manager().execute(command("a")));
    ASSERT_TRUE(manager().execute(command("b")));
    // Leaves "a" on the undo stack and "b" on the redo stack, so destroying the manager has to
    // delete from both.
    ASSERT_TRUE(manager().undo());
    manager().setUndoBarrier(true);
    CommandManager::destroyInstance();
    EXPECT_EQ(journal.count("delete a"), 1);
    EXPECT_EQ(journal.count("delete b"), 1);
    CommandManager *fresh = CommandManager::instance();
    EXPECT_FALSE(fresh->canUndo());
    EXPECT_FALSE(fresh->canRedo());
    ASSERT_TRUE(fresh->execute(command("c")));
    // Would fail if the barrier set at "a" had been carried over into the new instance.
    EXPECT_TRUE(fresh->undo());
}
