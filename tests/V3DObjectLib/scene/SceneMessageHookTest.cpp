#include "RepairFixtures.h"
#include "SceneMessageHook.h"
#include "SceneMessageRecorder.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// The window casts icons and buttons straight to the message box's, whose values these are.
TEST(SceneMessageHook, ValuesAreTheMessageBoxes)
{
    EXPECT_EQ(int(SceneMessage::Information), 1);
    EXPECT_EQ(int(SceneMessage::Warning), 2);
    EXPECT_EQ(int(SceneMessage::Critical), 3);
    EXPECT_EQ(int(SceneMessage::Question), 4);
    EXPECT_EQ(int(SceneMessage::Ok), 1024);
    EXPECT_EQ(int(SceneMessage::Yes), 16384);
    EXPECT_EQ(int(SceneMessage::No), 65536);
    EXPECT_EQ(int(SceneMessage::Cancel), 0x00400000);
}

// Without a window the text goes to the log at warning level and the default button is the
// answer, whichever buttons were offered.
TEST(SceneMessageHook, WithoutAHookTheTextIsLoggedAndTheDefaultAnswers)
{
    RepairFixtures::CapturedLog log;
    EXPECT_EQ(SceneMessage::show(SceneMessage::Question, QStringLiteral("Keep the copy?"),
                                 SceneMessage::Yes | SceneMessage::No, SceneMessage::No),
              SceneMessage::No);
    EXPECT_EQ(SceneMessage::show(SceneMessage::Warning, QStringLiteral("Nothing to cut."), SceneMessage::Ok,
                                 SceneMessage::NoButton),
              SceneMessage::NoButton);
    // "# " is the warning level's prefix.
    EXPECT_EQ(log.linesWith("# Message (question), no window to show it: Keep the copy?"), 1) << log.text;
    EXPECT_EQ(log.linesWith("# Message (warning), no window to show it: Nothing to cut."), 1) << log.text;
}

// Workers call the hook on their own threads, several at once; each gets the hook's answer,
// and nothing needed a GUI application (the tests run under a core application only).
TEST(SceneMessageHook, WorkersReachTheInstalledHook)
{
    ASSERT_EQ(QCoreApplication::instance()->metaObject()->className(), QByteArray("QCoreApplication"));
    const SceneMessageRecorder recorder(SceneMessage::Yes);
    constexpr int workers = 4;
    std::atomic<int> answeredYes{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back([&answeredYes, i] {
            const SceneMessage::Button answer =
                SceneMessage::show(SceneMessage::Critical, QStringLiteral("worker %1").arg(i),
                                   SceneMessage::Yes | SceneMessage::No, SceneMessage::No);
            if (answer == SceneMessage::Yes)
                ++answeredYes;
        });
    std::vector<std::thread::id> ids;
    for (std::thread &t : threads) {
        ids.push_back(t.get_id());
        t.join();
    }
    EXPECT_EQ(answeredYes.load(), workers);
    const std::vector<SceneMessageRecorder::Message> messages = recorder.messages();
    ASSERT_EQ(messages.size(), std::size_t(workers));
    for (const SceneMessageRecorder::Message &m : messages) {
        EXPECT_EQ(m.icon, SceneMessage::Critical);
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("worker ")));
        EXPECT_EQ(m.buttons, SceneMessage::Yes | SceneMessage::No);
        EXPECT_EQ(m.defaultButton, SceneMessage::No);
        EXPECT_NE(m.thread, std::this_thread::get_id());
        EXPECT_NE(std::find(ids.begin(), ids.end(), m.thread), ids.end());
    }
}

// A hook replaced while a worker waits in it: that call ends with the hook it started with,
// the next one reaches the new hook.
TEST(SceneMessageHook, AReplacedHookFinishesTheCallItHolds)
{
    std::atomic<bool> entered{false}, release{false};
    SceneMessage::installHook([&](SceneMessage::Icon, const QString &, SceneMessage::Buttons, SceneMessage::Button) {
        entered = true;
        while (!release)
            std::this_thread::yield();
        return SceneMessage::Cancel;
    });
    SceneMessage::Button first = SceneMessage::NoButton;
    std::thread worker([&first] {
        first = SceneMessage::show(SceneMessage::Information, QStringLiteral("slow"), SceneMessage::Cancel,
                                   SceneMessage::Cancel);
    });
    while (!entered)
        std::this_thread::yield();
    const SceneMessageRecorder recorder(SceneMessage::Ok);
    release = true;
    worker.join();
    EXPECT_EQ(first, SceneMessage::Cancel);
    EXPECT_EQ(SceneMessage::show(SceneMessage::Information, QStringLiteral("next"), SceneMessage::Ok, SceneMessage::Ok),
              SceneMessage::Ok);
    EXPECT_EQ(recorder.messages().size(), 1u);
}
