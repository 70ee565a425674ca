#include "ThreadFixtures.h"
#include "ToolCommandRunner.h"

#include <gtest/gtest.h>

using namespace CommandFixtures;

namespace {

const QString BusyText = QStringLiteral("showStatusMessage(Another operation is still running., 1000)");

// The runner over the wired thread manager, whose completion slot executes what comes back
// and tells the runner, as the table's does.
class ToolCommandRunnerTest : public ::testing::Test, protected WiredThreadManager
{
protected:
    ToolCommandRunnerTest() { receiver.executeAndComplete = true; }

    // A continuation that notes each answer.
    ToolCommandRunner::Continuation noting(std::vector<bool> &answers)
    {
        return [&answers](bool kept) { answers.push_back(kept); };
    }

    ToolCommandRunner &runner() { return ToolCommandRunner::instance(); }
};

} // namespace

// Kept, refused by its execution and thrown out of compute: each continuation runs once,
// with whether the command manager kept the command.
TEST_F(ToolCommandRunnerTest, EachContinuationRunsOnceWithWhetherTheCommandWasKept)
{
    struct Case
    {
        const char *name;
        Outcome compute;
        Outcome execute;
        bool kept;
        std::vector<std::string> journal;
    };
    const Case cases[] = {
        {"kept", Outcome::Succeeds, Outcome::Succeeds, true,
         {"compute tool off the GUI thread", "execute tool"}},
        {"refused by its execution", Outcome::Succeeds, Outcome::ReturnsFalse, false,
         {"compute tool off the GUI thread", "execute tool", "delete tool"}},
        {"throwing compute", Outcome::ThrowsLogic, Outcome::Succeeds, false,
         {"compute tool off the GUI thread", "delete tool"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CommandManager::destroyInstance();
        journal.clear();
        window.clearCalls();
        const int endsBefore = ends.count;
        auto *command = new ScriptedCommand("tool", journal);
        command->onCompute = c.compute;
        command->onExecute = c.execute;
        std::vector<bool> answers;

        ASSERT_TRUE(runner().start(command, 23, L"part", noting(answers)));
        EXPECT_TRUE(runner().isWaiting());
        ASSERT_TRUE(ends.waitFor(endsBefore + 1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }, 5000));
        // Late or foreign completions change nothing.
        runner().completed(reinterpret_cast<quintptr>(command), true);
        runner().completed(12345, true);
        QCoreApplication::processEvents();

        EXPECT_EQ(answers, std::vector<bool>{c.kept});
        EXPECT_FALSE(runner().isWaiting());
        EXPECT_EQ(journal.entries(), c.journal);
        EXPECT_EQ(window.calls().value(0), QStringLiteral("updateProgressDialog(0, 23, part)"));
        EXPECT_EQ(CommandManager::instance()->canUndo(), c.kept);
    }
}

TEST_F(ToolCommandRunnerTest, AStartWhileBusyDeletesTheCommandShowsWhyAndAnswersFalse)
{
    // Busy: the thread manager runs a job of its own, then the runner's last command is not back.
    Gate gate;
    auto *own = new ScriptedCommand("own", journal);
    own->computeGate = &gate;
    receiver.executeAndComplete = false;
    ASSERT_TRUE(threads->runCommand(own));
    window.clearCalls();

    std::vector<bool> answers;
    EXPECT_FALSE(runner().start(new ScriptedCommand("during a job", journal), 23, L"x", noting(answers)));
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(journal.count("delete during a job"), 1);
    EXPECT_EQ(window.calls(), QStringList{BusyText});
    gate.open();
    ASSERT_TRUE(ends.waitFor(1));
    delete receiver.commands.at(0);
    receiver.commands.clear();

    // The runner's own command, computed but not yet reported back by the table.
    std::vector<bool> firstAnswers;
    auto *first = new ScriptedCommand("first", journal);
    ASSERT_TRUE(runner().start(first, 23, L"first", noting(firstAnswers)));
    ASSERT_TRUE(ends.waitFor(2));
    ASSERT_FALSE(threads->isRunning());
    window.clearCalls();
    answers.clear();
    EXPECT_FALSE(runner().start(new ScriptedCommand("while waiting", journal), 23, L"y", noting(answers)));
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(journal.count("delete while waiting"), 1);
    EXPECT_EQ(window.calls(), QStringList{BusyText});

    // Back at last: the first continuation runs, and the runner takes commands again.
    ASSERT_EQ(receiver.commands.size(), 1u);
    delete receiver.commands.at(0);
    receiver.commands.clear();
    runner().completed(reinterpret_cast<quintptr>(first), false);
    EXPECT_EQ(firstAnswers, std::vector<bool>{false});
    EXPECT_FALSE(runner().isWaiting());
}

TEST_F(ToolCommandRunnerTest, NoCommandOrNoThreadManagerStartsNothing)
{
    std::vector<bool> answers;
    EXPECT_FALSE(runner().start(nullptr, 23, L"", noting(answers)));
    window.setThreadManager(nullptr);
    EXPECT_FALSE(runner().start(new ScriptedCommand("homeless", journal), 23, L"", noting(answers)));
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(journal.entries(), std::vector<std::string>{"delete homeless"});
    EXPECT_FALSE(runner().isWaiting());
    EXPECT_FALSE(threads->isRunning());
    EXPECT_TRUE(window.calls().isEmpty());
}
