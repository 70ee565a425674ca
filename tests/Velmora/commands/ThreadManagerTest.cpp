#include "ObjectEx.h"
#include "Progress.h"
#include "SlaSupport.h"
#include "ThreadFixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace CommandFixtures;

namespace {

const QString Freeze = QStringLiteral("setMainViewUpdatesEnabled(false)");
const QString Release = QStringLiteral("setMainViewUpdatesEnabled(true)");

// The thread manager with the import work scripted and the support signal relayed.
class ThreadManagerTest : public ::testing::Test, protected WiredThreadManager
{
protected:
    ThreadManagerTest()
    {
        threads->setImportJobs(&import);
        threads->setSupportRun([this](ObjectEx &) { journal.add(std::string("support") + threadNote()); });
        QObject::connect(threads.get(), &ThreadManager::supportGenerated, &supportRelay, &SignalRelay::relayed);
    }
    // The manager goes before the import work and the object it was given.
    ~ThreadManagerTest() override { threads.reset(); }

    static std::string threadNote() { return onGuiThread() ? " on the GUI thread" : " off the GUI thread"; }

    QList<RecordingWindow::Call> viewCalls() const
    {
        QList<RecordingWindow::Call> calls;
        for (const RecordingWindow::Call &call : window.callRecords())
            if (call.text == Freeze || call.text == Release)
                calls << call;
        return calls;
    }
    QStringList progressCalls() const
    {
        return window.calls().filter(QStringLiteral("updateProgressDialog"));
    }

    ScriptedImport import{journal};
    SignalRelay supportRelay;
    ObjectEx object;
};

} // namespace

// Each job kind once: what it runs, what it signals and reports, and whether it freezes the
// main view (support and command jobs do, from their start to their end, on the GUI thread).
TEST_F(ThreadManagerTest, EachJobKindRunsItsWorkAndOnlySupportAndCommandJobsFreezeTheView)
{
    // How the job is started: its own call, or the setters and startJob.
    enum Start { OwnCall, Setters };
    struct Case
    {
        const char *name;
        int kind;
        Start start;
        bool withObject;
        QStringList files;
        std::vector<std::string> work;
        QStringList progress;
        int supportSignals;
        int commandsBack;
        bool freezes;
    };
    const Case cases[] = {
        {"import", 0, OwnCall, false, {"a.stl", "b.ply"}, {"runImport(a.stl, b.ply)"},
         {"updateProgressDialog(0, 10)", "updateProgressDialog(-1, 0)"}, 0, 0, false},
        {"import of no files", 0, OwnCall, false, {}, {"runImport()"},
         {"updateProgressDialog(0, 10)", "updateProgressDialog(-1, 0)"}, 0, 0, false},
        {"resumed import", 1, OwnCall, false, {}, {"importObjects(, 2)"},
         {"updateProgressDialog(1, 12)", "updateProgressDialog(-1, 0)"}, 0, 0, false},
        {"support", 2, Setters, true, {}, {"support off the GUI thread"}, {}, 1, 0, true},
        {"support again", 3, Setters, true, {}, {"support off the GUI thread"}, {}, 1, 0, true},
        {"support without an object", 2, Setters, false, {}, {}, {}, 0, 0, true},
        {"command", 4, OwnCall, false, {}, {"compute command off the GUI thread"}, {}, 0, 1, true},
        {"command job without a command", 4, Setters, false, {}, {}, {}, 0, 0, true},
        {"unknown kind", 7, Setters, false, {}, {}, {}, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        window.clearCalls();
        receiver.commands.clear();
        object.setSupportEditing(false);
        const int endsBefore = ends.count;
        QSignalSpy supportSpy(&supportRelay, &SignalRelay::relayed);
        QSignalSpy commandSpy(&receiver, &CommandReceiver::received);
        CapturedLog log;
        ScriptedCommand *command = nullptr;

        threads->setObject(c.withObject ? &object : nullptr);
        if (c.start == Setters) {
            threads->setJobKind(c.kind);
            ASSERT_TRUE(threads->startJob());
        } else if (c.kind == ThreadManager::ImportFilesJob) {
            ASSERT_TRUE(threads->importFiles(c.files));
        } else if (c.kind == ThreadManager::ResumeImportJob) {
            threads->resumeImport(2);
        } else {
            command = new ScriptedCommand("command", journal);
            ASSERT_TRUE(threads->runCommand(command));
        }
        ASSERT_TRUE(ends.waitFor(endsBefore + 1));

        EXPECT_EQ(journal.entries(), c.work);
        EXPECT_EQ(progressCalls(), c.progress);
        EXPECT_EQ(supportSpy.count(), c.supportSignals);
        EXPECT_EQ(commandSpy.count(), c.commandsBack);
        if (command) {
            ASSERT_EQ(receiver.commands.size(), 1u);
            EXPECT_EQ(receiver.commands[0], command);
            EXPECT_TRUE(receiver.receivedOnGuiThread[0]);
            EXPECT_TRUE(command->computeRan());
            EXPECT_EQ(command->state(), VCommand::New);
        }
        if (c.kind == 2 || c.kind == 3) {
            const std::string verb = c.kind == 3 ? "REGENERATE" : "GENERATE";
            const int lines = c.withObject ? 1 : 0;
            EXPECT_EQ(log.linesWith(QString::fromStdString("#### " + verb + " SUPPORT STARTED ####")), lines);
            EXPECT_EQ(log.linesWith(QString::fromStdString("#### " + verb + " SUPPORT COMPLETED ####")), lines);
            EXPECT_EQ(object.isSupportEditing(), c.withObject);
        }
        if (c.kind == 0)
            EXPECT_EQ(window.countOf(QStringLiteral("addRecentObjectFile(") + c.files.join(QStringLiteral(", "))), 1);

        const QList<RecordingWindow::Call> view = viewCalls();
        if (c.freezes) {
            ASSERT_EQ(view.size(), 2);
            EXPECT_EQ(view[0].text, Freeze);
            EXPECT_EQ(view[1].text, Release);
            EXPECT_TRUE(view[0].fromGuiThread);
            EXPECT_TRUE(view[1].fromGuiThread);
        } else {
            EXPECT_TRUE(view.isEmpty());
        }
        EXPECT_EQ(window.mainViewFreezes(), 0);
        for (VCommand *back : receiver.commands)
            delete back;
        receiver.commands.clear();
    }
}

// Without a scripted run the support job runs the object's own generation, which reports
// its progress and closes the display.
TEST(ThreadManagerSupportRun, TheSupportJobRunsTheObjectsOwnGeneration)
{
    WiredThreadManager wired;
    SignalRelay relay;
    QObject::connect(wired.threads.get(), &ThreadManager::supportGenerated, &relay, &SignalRelay::relayed);
    QSignalSpy generated(&relay, &SignalRelay::relayed);
    ObjectEx object;
    ASSERT_NE(object.supportSet(), nullptr);
    // With the support tab open the run keeps the user's surfaces and, without a base, only
    // reports.
    object.setSupportTabOpen(true);
    object.supportSet()->addBase = false;
    wired.threads->setObject(&object);
    wired.threads->setJobKind(ThreadManager::RegenerateSupportJob);
    ASSERT_TRUE(wired.threads->startJob());
    ASSERT_TRUE(wired.ends.waitFor(1));
    EXPECT_EQ(wired.window.calls(),
              (QStringList{"setMainViewUpdatesEnabled(false)", "updateProgressDialog(90, 36)",
                           "updateProgressDialog(-1, 0)", "setMainViewUpdatesEnabled(true)"}));
    EXPECT_TRUE(object.isSupportEditing());
    EXPECT_EQ(generated.count(), 1);
}

// A run's end reaches the GUI thread queued; the next run may start before it arrives.
// The view is released only at the later run's end.
TEST_F(ThreadManagerTest, OverlappingRunsReleaseTheViewAtTheLastEnd)
{
    ASSERT_TRUE(threads->runCommand(new ScriptedCommand("quick", journal)));
    // Blocks this thread without serving its events: the first run's end stays queued.
    ASSERT_TRUE(threads->wait(5000));
    Gate gate;
    auto *slow = new ScriptedCommand("slow", journal);
    slow->computeGate = &gate;
    ASSERT_TRUE(threads->runCommand(slow));
    EXPECT_EQ(window.mainViewFreezes(), 2);

    ASSERT_TRUE(ends.waitFor(1));
    EXPECT_EQ(window.mainViewFreezes(), 1) << "released while the second run computes";

    gate.open();
    ASSERT_TRUE(ends.waitFor(2));
    EXPECT_EQ(window.mainViewFreezes(), 0);
    const QList<RecordingWindow::Call> view = viewCalls();
    ASSERT_EQ(view.size(), 4);
    for (const RecordingWindow::Call &call : view)
        EXPECT_TRUE(call.fromGuiThread) << call.text.toStdString();
    EXPECT_FALSE(slow->computeWaitTimedOut);
    EXPECT_EQ(receiver.commands.size(), 2u);
}

TEST_F(ThreadManagerTest, AStartWhileAJobRunsIsRefusedAndChangesNothing)
{
    EXPECT_FALSE(threads->runCommand(nullptr));
    EXPECT_FALSE(threads->isRunning());
    EXPECT_TRUE(window.calls().isEmpty());

    Gate gate;
    auto *running = new ScriptedCommand("running", journal);
    running->computeGate = &gate;
    ASSERT_TRUE(threads->runCommand(running));
    window.clearCalls();

    ScriptedCommand refused("refused", journal);
    EXPECT_FALSE(threads->runCommand(&refused));
    EXPECT_FALSE(threads->importFiles({QStringLiteral("late.stl")}));
    // The setters prepare the next start only.
    threads->setObject(&object);
    threads->setJobKind(ThreadManager::GenerateSupportJob);
    EXPECT_FALSE(threads->startJob());
    EXPECT_TRUE(window.calls().isEmpty()) << window.calls().join(QStringLiteral("; ")).toStdString();

    gate.open();
    ASSERT_TRUE(ends.waitFor(1));
    ASSERT_EQ(receiver.commands.size(), 1u);
    EXPECT_EQ(receiver.commands[0], running);
    EXPECT_EQ(journal.count("compute refused off the GUI thread"), 0);
    EXPECT_FALSE(object.isSupportEditing());

    // Now the prepared support job starts.
    QSignalSpy supportSpy(&supportRelay, &SignalRelay::relayed);
    ASSERT_TRUE(threads->startJob());
    ASSERT_TRUE(ends.waitFor(2));
    EXPECT_EQ(supportSpy.count(), 1);
    EXPECT_EQ(journal.count("support off the GUI thread"), 1);
    // The command went with its run: it is not computed again.
    EXPECT_EQ(journal.count("compute running off the GUI thread"), 1);
}

// Every kind of exception out of a compute: logged, progress closed, the view released, the
// command deleted on the GUI thread and never handed back or executed.
TEST_F(ThreadManagerTest, AThrowingComputeIsDeletedOnTheGuiThreadAndNeverExecuted)
{
    const Outcome throwing[] = {Outcome::ThrowsBadAlloc, Outcome::ThrowsRunTime, Outcome::ThrowsLogic,
                                Outcome::ThrowsNonStandard};
    for (Outcome outcome : throwing) {
        SCOPED_TRACE(int(outcome));
        journal.clear();
        window.clearCalls();
        const int endsBefore = ends.count;
        CapturedLog log;
        auto *command = new ScriptedCommand("failing", journal);
        command->onCompute = outcome;
        ASSERT_TRUE(threads->runCommand(command));
        ASSERT_TRUE(ends.waitFor(endsBefore + 1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return journal.count("delete failing") == 1; }, 5000));

        EXPECT_EQ(journal.entries(),
                  (std::vector<std::string>{"compute failing off the GUI thread", "delete failing"}));
        EXPECT_TRUE(receiver.commands.empty());
        EXPECT_EQ(log.linesWith("ThreadManager exception"), 1);
        EXPECT_EQ(progressCalls(), QStringList{"updateProgressDialog(-1, 0)"});
        EXPECT_EQ(window.mainViewFreezes(), 0);
    }
}

TEST_F(ThreadManagerTest, AFailedImportClosesTheProgressAndLeavesTheViewUpdating)
{
    import.throwInRunImport = true;
    CapturedLog log;
    ASSERT_TRUE(threads->importFiles({QStringLiteral("broken.stl")}));
    ASSERT_TRUE(ends.waitFor(1));
    EXPECT_EQ(progressCalls(), (QStringList{"updateProgressDialog(0, 10)", "updateProgressDialog(-1, 0)"}));
    EXPECT_EQ(log.linesWith("ThreadManager exception cannot read"), 1) << logText(log);
    EXPECT_EQ(window.mainViewFreezes(), 0);
    EXPECT_TRUE(viewCalls().isEmpty());
}

// The import job raises its question and is still ending when the user's answer asks for the
// resume; its last progress report then waits for this thread. The resume starts at that
// job's end, and this thread serves the report meanwhile.
TEST_F(ThreadManagerTest, AResumeDuringTheEndingImportStartsAtItsEndWithoutBlockingTheGuiThread)
{
    Gate gate;
    import.holdAfterQuestion = &gate;
    QObject::connect(&import, &ScriptedImport::questionRaised, &receiver, [&] {
        EXPECT_TRUE(threads->isRunning());
        threads->resumeImport(1);
        gate.open();
    });
    QSignalSpy resumed(&import, &ScriptedImport::resumed);
    const QStringList files{QStringLiteral("big.stl"), QStringLiteral("small.stl")};
    ASSERT_TRUE(threads->importFiles(files));
    ASSERT_TRUE(ends.waitFor(2));

    EXPECT_FALSE(import.holdTimedOut);
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"runImport(big.stl, small.stl)", "importObjects(big.stl, small.stl, 1)"}));
    EXPECT_EQ(progressCalls(), (QStringList{"updateProgressDialog(0, 10)", "updateProgressDialog(-1, 0)",
                                            "updateProgressDialog(1, 12)", "updateProgressDialog(-1, 0)"}));
    EXPECT_EQ(resumed.count(), 1);
}

// The window deletes the thread manager with a new project, also while a job runs: the job
// ends first, and the calls it makes to the GUI thread meanwhile are served.
TEST_F(ThreadManagerTest, AThreadManagerDestroyedMidJobWaitsForTheJob)
{
    Gate gate;
    struct ReportingCommand : ScriptedCommand
    {
        using ScriptedCommand::ScriptedCommand;
        void compute() override
        {
            ScriptedCommand::compute();
            callProgressSink(50, 7);
        }
    };
    auto *command = new ReportingCommand("long", journal);
    command->computeGate = &gate;
    ASSERT_TRUE(threads->runCommand(command));
    gate.open();
    threads.reset();

    EXPECT_FALSE(command->computeWaitTimedOut);
    EXPECT_EQ(window.countOf(QStringLiteral("updateProgressDialog(50, 7)")), 1);
    EXPECT_EQ(window.mainViewFreezes(), 0);
    QSignalSpy back(&receiver, &CommandReceiver::received);
    ASSERT_TRUE(receiver.commands.size() == 1u || back.wait(5000));
    EXPECT_EQ(receiver.commands.size(), 1u);
}
