/*
 * Puts real worker threads between a GUI-thread receiver and scripted commands, and checks who
 * ends up with each command. A compute that returns hands its command to the receiver; one that
 * throws ends with the command deleted. The threads report through a shared journal and counters,
 * and the tests wait with qWaitFor, which keeps the event loop running so that queued calls can
 * arrive.
 */
#include "RecordingWindow.h"
#include "ThreadFixtures.h"
#include "VCommandWorker.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace CommandFixtures;

namespace {

class VCommandWorkerTest : public ::testing::Test
{
protected:
    // Runs before any member is destroyed, so the journal the commands were built with still
    // exists while they are deleted.
    ~VCommandWorkerTest() override
    {
        for (VCommand *command : receiver.commands)
            delete command;
    }

    // Starts a worker for the command; true when it started. `finished` and `gone` count on
    // the GUI thread the worker's finished() and the deletion of the worker and its thread.
    bool startWorker(VCommand *command)
    {
        auto *worker = new VCommandWorker(command);
        // With counter as context the lambdas run in its thread, so plain ints need no lock. Both
        // connections are made before start, or a quick worker could finish uncounted.
        QObject::connect(worker, &VCommandWorker::finished, &counter, [this] { ++finished; });
        QObject::connect(worker, &QObject::destroyed, &counter, [this] { ++gone; });
        if (!worker->start(&receiver, &CommandReceiver::commandThreadFinished)) {
            delete worker;
            return false;
        }
        return true;
    }

    Journal journal;
    RecordingWindow window;
    CommandReceiver receiver;
    QObject counter;
    int finished = 0;
    int gone = 0;
};

} // namespace

TEST_F(VCommandWorkerTest, WithoutACommandNothingStarts)
{
    VCommandWorker worker(nullptr);
    EXPECT_FALSE(worker.start(&receiver, &CommandReceiver::commandThreadFinished));
    EXPECT_EQ(worker.thread(), QThread::currentThread());
}

// Each compute waits until the other one is inside its own: they pass only when the two
// run at the same time.
TEST_F(VCommandWorkerTest, TwoWorkersRunAtOnceAndEachHandsBackItsOwnCommandOnce)
{
    Rendezvous meeting(2);
    auto *first = new ScriptedCommand("first", journal);
    auto *second = new ScriptedCommand("second", journal);
    first->computeMeeting = &meeting;
    second->computeMeeting = &meeting;
    QSignalSpy back(&receiver, &CommandReceiver::received);
    ASSERT_TRUE(startWorker(first));
    ASSERT_TRUE(startWorker(second));

    // Waiting for gone too means that no worker is left running when the fixture's members are
    // destroyed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return back.count() == 2 && gone == 2; }, 5000));
    EXPECT_FALSE(first->computeWaitTimedOut);
    EXPECT_FALSE(second->computeWaitTimedOut);
    ASSERT_EQ(receiver.commands.size(), 2u);
    // Two different pointers, each one of the two commands, mean that neither came back twice.
    EXPECT_NE(receiver.commands[0], receiver.commands[1]);
    for (VCommand *command : receiver.commands) {
        EXPECT_TRUE(command == first || command == second);
        EXPECT_TRUE(command->computeRan());
    }
    EXPECT_EQ(receiver.receivedOnGuiThread, (std::vector<bool>{true, true}));
    EXPECT_EQ(journal.count("compute first off the GUI thread"), 1);
    EXPECT_EQ(journal.count("compute second off the GUI thread"), 1);
    EXPECT_EQ(finished, 2);
}

TEST_F(VCommandWorkerTest, AThrowingComputeIsDeletedOnTheGuiThreadAndTheWorkerStillFinishes)
{
    CapturedLog log;
    auto *command = new ScriptedCommand("failing", journal);
    command->onCompute = Outcome::ThrowsRunTime;
    ASSERT_TRUE(startWorker(command));
    // The command may be deleted at any moment from here on, so the test looks only at the journal
    // and never through the pointer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal.count("delete failing") == 1 && gone == 1; }, 5000));

    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"compute failing off the GUI thread", "delete failing"}));
    EXPECT_TRUE(receiver.commands.empty());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(log.linesWith("VCommandWorker exception disk gone"), 1) << logText(log);
    EXPECT_EQ(window.calls(), QStringList{"updateProgressDialog(-1, 0)"});
}
