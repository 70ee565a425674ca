/*
 * Drives the one log object of the process, both through its own methods and through the free
 * baseLibLog functions, and compares the exact bytes and permission bits left on disk. The two
 * routes share whichever file is open, so a test opens its log first and then expects later lines
 * to land there in call order. Threads get a test of their own: a line put together from pieces
 * must come out whole.
 */
#include "BaseLibLog.h"

#include "FixtureFiles.h"
#include "PlatformPaths.h"
#include "PrivateHomeFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

namespace {

// In a home of its own, so that the program's data folder starts empty.
class BaseLibLogTest : public PrivateHomeFixture
{
protected:
    void SetUp() override
    {
        // The base class has to set up the private home before a test body asks for the data
        // folder.
        PrivateHomeFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // usable folder.
        ASSERT_TRUE(dir.isValid());
    }

    QString path() const { return dir.filePath("BaseLib.log"); }
    QByteArray contents() const { return readFile(path()); }
    // Uses lstat, so a symbolic link is reported as itself and not as its target. The mask drops
    // the file type but keeps the set-id and sticky bits, so a stray one breaks the comparison. A
    // missing file gives 0, which matches none of the expected modes.
    static mode_t permissionBits(const QString &file)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    // Deleted with its contents when the fixture is destroyed after each test.
    QTemporaryDir dir;
};

} // namespace

TEST_F(BaseLibLogTest, PathLiesUnderTheDataFolder)
{
    EXPECT_EQ(programDataFolder(), Platform::dataFolder());
    EXPECT_EQ(baseLibLogPath("Tessavo", "Velmora"), Platform::dataFolder() + "/Tessavo/Velmora/BaseLib.log");
}

TEST_F(BaseLibLogTest, OpenCreatesPrivateFoldersAndEmptiesTheFile)
{
    const QString companyFolder = Platform::joinPath(programDataFolder(), "Tessavo");
    // Makes sure the modes checked below come from folders that openBaseLibLog created itself.
    ASSERT_FALSE(QFileInfo::exists(companyFolder));

    openBaseLibLog("Tessavo", "Velmora");
    const QString logPath = baseLibLogPath("Tessavo", "Velmora");
    ASSERT_TRUE(BaseLibLog::instance().isOpen());
    EXPECT_EQ(permissionBits(companyFolder), mode_t(0700));
    EXPECT_EQ(permissionBits(companyFolder + "/Velmora"), mode_t(0700));
    EXPECT_EQ(permissionBits(logPath), mode_t(0600));
    baseLibLogLine("first run", true);
    BaseLibLog::instance().close();

    // Reopening an existing log empties it, so only the lines of the latest run remain.
    openBaseLibLog("Tessavo", "Velmora");
    baseLibLogLine("second run", true);
    EXPECT_EQ(readFile(logPath), QByteArray("second run\n"));
}

TEST_F(BaseLibLogTest, EarlierFileBecomesPrivate)
{
    ASSERT_TRUE(writeFile(path(), "old"));
    // Leaves the file at mode 0604, so open has to narrow the rights of an existing file as well
    // as empty it.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    ASSERT_TRUE(BaseLibLog::instance().open(path()));
    EXPECT_EQ(permissionBits(path()), mode_t(0600));
    EXPECT_EQ(contents(), QByteArray());
}

TEST_F(BaseLibLogTest, SymbolicLinkAtThePathIsRefused)
{
    const QString target = dir.filePath("elsewhere.txt");
    ASSERT_TRUE(writeFile(target, "keep me"));
    ASSERT_TRUE(QFile::link(target, path()));

    EXPECT_FALSE(BaseLibLog::instance().open(path()));
    EXPECT_FALSE(BaseLibLog::instance().isOpen());
    // With no file open, this line is dropped without any report. writeLine instead tries to open
    // the path it is given and is refused by the same link.
    baseLibLogLine("ignored", true);
    EXPECT_FALSE(BaseLibLog::instance().writeLine(path(), "ignored too\n"));

    // Unchanged content shows that the link was not followed, neither to empty the target nor to
    // append to it.
    EXPECT_EQ(readFile(target), QByteArray("keep me"));
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
}

TEST_F(BaseLibLogTest, EmptyPathOpensNothing)
{
    EXPECT_FALSE(BaseLibLog::instance().open(QString()));
    EXPECT_FALSE(BaseLibLog::instance().writeLine(QString(), "line\n"));
    // Nothing is asserted: the call merely has to return when no log is open.
    baseLibLogValue(1.0, "x");
}

TEST_F(BaseLibLogTest, LinesAndValues)
{
    ASSERT_TRUE(BaseLibLog::instance().open(path()));
    // Passing false leaves the line unfinished, and the next call carries on behind it.
    baseLibLogLine("pairs ", false);
    baseLibLogLine("connected", true);
    baseLibLogValue(3.14159265, "pi");
    // Values keep six significant digits and turn to exponent form when large or tiny: 1234567
    // becomes 1.23457e+06, while 100 stays 100.
    baseLibLogValue(1234567.0, "size");
    baseLibLogValue(100.0, "n");
    baseLibLogValue(0.5);
    baseLibLogValue(-0.000012345678);
    baseLibLogLine("before value: ", false);
    // A value also continues an unfinished line, and then ends it.
    baseLibLogValue(2.0, "v");
    EXPECT_EQ(contents(), QByteArray("pairs connected\n"
                                     "pi=3.14159\n"
                                     "size=1.23457e+06\n"
                                     "n=100\n"
                                     "0.5\n"
                                     "-1.23457e-05\n"
                                     "before value: v=2\n"));
}

TEST_F(BaseLibLogTest, FileFormatLinesShareTheOneWriter)
{
    ASSERT_TRUE(BaseLibLog::instance().open(path()));
    baseLibLogLine("from the mesh code", true);
    // The path given to writeLine matters only when no file is open. Here one is, so unused.log is
    // never created.
    EXPECT_TRUE(BaseLibLog::instance().writeLine(dir.filePath("unused.log"), "from the file layer\n"));
    baseLibLogValue(2.0, "after");
    EXPECT_EQ(contents(), QByteArray("from the mesh code\nfrom the file layer\nafter=2\n"));
    EXPECT_FALSE(QFile::exists(dir.filePath("unused.log")));
}

TEST_F(BaseLibLogTest, FileFormatLineOpensTheFileEmptyWhenNoneIsOpen)
{
    ASSERT_TRUE(writeFile(path(), "earlier run\n"));
    // A folder cannot be opened as a log, so this line is lost and the earlier file stays as it
    // was until the next call empties it.
    EXPECT_FALSE(BaseLibLog::instance().writeLine(dir.path(), "lost\n"));
    EXPECT_TRUE(BaseLibLog::instance().writeLine(path(), "first\n"));
    EXPECT_TRUE(BaseLibLog::instance().writeLine(path(), "second\n"));
    EXPECT_EQ(contents(), QByteArray("first\nsecond\n"));
}

TEST_F(BaseLibLogTest, LinesFromManyThreadsLandWhole)
{
    constexpr int linesPerThread = 2000;
    ASSERT_TRUE(BaseLibLog::instance().open(path()));
    std::thread pieces([] {
        for (int i = 0; i < linesPerThread; ++i) {
            baseLibLogLine("piece-", false);
            baseLibLogLine("by-piece", true);
        }
    });
    std::thread values([] {
        for (int i = 0; i < linesPerThread; ++i)
            baseLibLogValue(1.5, "value");
    });
    std::thread fileLayer([this] {
        for (int i = 0; i < linesPerThread; ++i)
            BaseLibLog::instance().writeLine(path(), "file layer line\n");
    });
    pieces.join();
    values.join();
    fileLayer.join();

    int counts[3] = {0, 0, 0};
    // The text ends with a line break, so the split yields one empty piece at the end; any other
    // piece has to be one of the three whole lines.
    for (const QByteArray &line : contents().split('\n')) {
        if (line == "piece-by-piece")
            ++counts[0];
        else if (line == "value=1.5")
            ++counts[1];
        else if (line == "file layer line")
            ++counts[2];
        else
            ASSERT_TRUE(line.isEmpty()) << line.toStdString();
    }
    // Together with the check in the loop, the counts show that none of the 3 × 2000 lines was
    // torn, lost or doubled.
    EXPECT_EQ(counts[0], linesPerThread);
    EXPECT_EQ(counts[1], linesPerThread);
    EXPECT_EQ(counts[2], linesPerThread);
}

TEST_F(BaseLibLogTest, UnfinishedLineIsWrittenWhenItsThreadEnds)
{
    ASSERT_TRUE(BaseLibLog::instance().open(path()));
    // The join returns after the thread has ended, so what it left unfinished is already in the
    // file. No line end is added to it.
    std::thread([] { baseLibLogLine("no line end", false); }).join();
    EXPECT_EQ(contents(), QByteArray("no line end"));
}
