/*
 * Checks the recording test window from two sides: a worker thread's questions are answered from
 * its script and logged with their origin, and the window stands in as the process-wide services
 * until its destructor runs. Both tests drive it through the same global entry points that the
 * scene code uses, then read back the recorded calls.
 */
#include "CommandFixtures.h"
#include "CommandManager.h"
#include "Progress.h"
#include "RecordingWindow.h"
#include "SceneMessageHook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace CommandFixtures;

// The scene's questions from a worker cross to the GUI thread, which answers them from the
// script and then with the default button; the worker waits for each answer.
TEST(RecordingWindowTest, MessagesFromAWorkerAreAnsweredOnTheGuiThreadFromTheScript)
{
    RecordingWindow window;
    window.scriptMessageAnswers({SceneMessage::Yes, SceneMessage::No});
    std::vector<int> pressed;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            pressed.push_back(SceneMessage::show(SceneMessage::Warning, QStringLiteral("Go on?"),
                                                 SceneMessage::Yes | SceneMessage::No, SceneMessage::No));
        done = true;
    });
    // Waiting here serves this thread's events, which the worker needs for its answers; joining
    // straight away would leave both threads waiting for each other.
    const bool answered = QTest::qWaitFor([&] { return done.load(); }, 5000);
    worker.join();
    // Asserted after the join, because a failed assertion returns at once and destroying a
    // joinable thread terminates the process.
    ASSERT_TRUE(answered);

    // Three questions meet two scripted answers, so the third gets the default, No.
    EXPECT_EQ(pressed, (std::vector<int>{SceneMessage::Yes, SceneMessage::No, SceneMessage::No}));
    const QList<RecordingWindow::Call> calls = window.callRecords();
    ASSERT_EQ(calls.size(), 3);
    for (const RecordingWindow::Call &call : calls) {
        // The second number is Yes | No, 0x4000 + 0x10000 = 0x14000; the third is the default, No.
        EXPECT_EQ(call.text, QStringLiteral("message(2, 0x14000, 0x10000): Go on?"));
        EXPECT_FALSE(call.fromGuiThread);
    }
}

TEST(RecordingWindowTest, ItIsTheProcessWideWindowWhileItLives)
{
    {
        RecordingWindow window;
        EXPECT_EQ(&WindowServices::current(), &window);
        callProgressSink(40, 23, L"part");
        window.setContinueAnyway(true);
        Journal journal;
        ASSERT_TRUE(CommandManager::instance()->execute(new ScriptedCommand("kept", journal)));
        EXPECT_TRUE(WindowServices::current().askContinueAnyway(true));
        EXPECT_FALSE(CommandManager::instance()->canUndo()) << "the history is cleared on yes";
        EXPECT_EQ(window.calls(),
                  (QStringList{"updateProgressDialog(40, 23, part)", "askContinueAnyway(true)"}));
        // Destroyed inside the block, while the journal that its commands write to still exists.
        CommandManager::destroyInstance();
    }
    // The headless default does nothing and answers no; the scene's messages get their default.
    WindowServices &headless = WindowServices::current();
    EXPECT_FALSE(headless.askContinueAnyway(true));
    EXPECT_EQ(headless.threadManager(), nullptr);
    EXPECT_EQ(headless.mainView(), nullptr);
    EXPECT_EQ(SceneMessage::show(SceneMessage::Question, QStringLiteral("Keep?"), SceneMessage::Ok | SceneMessage::Cancel,
                                 SceneMessage::Cancel),
              SceneMessage::Cancel);
}
