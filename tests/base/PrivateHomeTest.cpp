/*
 * Checks that a scoped object points HOME and the data folder at a folder of its own and undoes
 * this when it ends, and that the log fixture builds on such a home.
 */
#include "PrivateHome.h"
#include "PrivateHomeFixture.h"

#include "PlatformPaths.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(PrivateHomeTest, HoldsTheHomeAndTheDataFolderUntilItEnds)
{
    const QByteArray before = qgetenv("HOME");
    QString folder;
    {
        PrivateHome home;
        ASSERT_TRUE(home.isValid());
        // The path is copied out of the scope because the check that the folder is gone runs after
        // home has been destroyed.
        folder = home.path();
        EXPECT_NE(folder.toLocal8Bit(), before);
        EXPECT_EQ(QDir::homePath(), folder);
        EXPECT_TRUE(Platform::dataFolder().startsWith(folder + '/')) << Platform::dataFolder().toStdString();
        {
            PrivateHome inner;
            EXPECT_TRUE(Platform::dataFolder().startsWith(inner.path() + '/'));
        }
        EXPECT_EQ(QDir::homePath(), folder) << "an inner home gives back the outer one";
    }
    EXPECT_EQ(qgetenv("HOME"), before);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// The log tests' fixture: the log lies in the test's own home and starts afresh.
class PrivateHomeLogTest : public PrivateHomeFixture
{
};

TEST_F(PrivateHomeLogTest, TheLogLiesInTheTestsHomeAndRestartsEmpty)
{
    EXPECT_TRUE(logPath().startsWith(home.path() + '/')) << logPath().toStdString();
    // logText answers with a marker, not an empty array, when there is no log, so a missing log
    // can be told from an empty one.
    EXPECT_EQ(logText(), QByteArray("<unreadable>")) << "no log before the first line";
    ASSERT_TRUE(BaseLibLog::instance().writeLine(logPath(), "first\n"));
    ASSERT_TRUE(BaseLibLog::instance().writeLine(logPath(), "second\n"));
    EXPECT_EQ(logText(), QByteArray("first\nsecond\n"));
    EXPECT_EQ(logLines(), (QList<QByteArray>{"first", "second"}));
    restartLog();
    EXPECT_FALSE(BaseLibLog::instance().isOpen());
    EXPECT_FALSE(QFileInfo::exists(logPath()));
}

} // namespace
