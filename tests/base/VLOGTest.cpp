/*
 * Checks the text and routing of log lines by attaching destinations to the one Logger instance
 * and comparing what arrives. The fixture's capture receives lines from Helper, from VLOG_AT and
 * from the banner methods, while file and debug output destinations are attached the same way or
 * written to directly. The logger outlives the tests and is given plain pointers, so a destination
 * must be removed before it is destroyed.
 */
#include "FixtureFiles.h"
#include "VLOG.h"
#include "VLOGDestination.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Records lines and notes whether two writes ever overlapped; it takes no lock of its own, so
// only the logger's mutex keeps it consistent.
class CapturingDestination : public VLOG::Destination
{
public:
    void write(const QString &line) override
    {
        // fetch_add returns the count before the call, so a writer that arrives while another is
        // inside sees 1 and sets the flag, which is never cleared again.
        if (m_inside.fetch_add(1) != 0)
            m_overlapped = true;
        lines.push_back(line);
        m_inside.fetch_sub(1);
    }
    bool overlapped() const { return m_overlapped; }

    std::vector<QString> lines;

private:
    std::atomic<int> m_inside{0};
    std::atomic<bool> m_overlapped{false};
};

class VLOGTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The level is set first because setting it writes an announcement; if capture were
        // attached earlier, it would start with a line in it.
        VLOG::Logger::instance().setLoggingLevel(VLOG::Info);
        VLOG::Logger::instance().addDestination(&capture);
    }
    void TearDown() override
    {
        // Detached before the level changes, which would write another line, and before the
        // fixture destroys capture.
        VLOG::Logger::instance().removeDestination(&capture);
        VLOG::Logger::instance().setLoggingLevel(VLOG::Info);
    }
    // Sets the level and forgets the lines that announce it.
    void setLevel(int level)
    {
        VLOG::Logger::instance().setLoggingLevel(level);
        capture.lines.clear();
    }

    CapturingDestination capture;
};

// Stamp: level name in 5 characters, a space, the date and time; captures the date and time.
QRegularExpression bannerPattern(const QString &name, const QString &text, QChar fill, int before,
                                 int after)
{
    // Shorter names are padded, so INFO is followed by two spaces, one of padding and one as
    // separator. Escaping keeps filler characters such as * literal, and the anchors added below
    // make the filler counts exact.
    const QString pattern = QRegularExpression::escape(name.leftJustified(5))
        + QStringLiteral(" (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) ")
        + QRegularExpression::escape(QString(before, fill) + ' ' + text + ' ' + QString(after, fill));
    return QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'));
}

void expectBanner(const QString &line, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString() << "\n  vs " << pattern.pattern().toStdString();
    const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The pattern also matches impossible dates such as month 13, which the parsing rejects.
    ASSERT_TRUE(stamp.isValid());
    EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 60);
}

} // namespace

TEST_F(VLOGTest, StatementsFollowTheStreamRulesBehindTheirPrefix)
{
    // Trace, Info and Warn lines get a prefix; Error, Fatal and level 7 get none. QDebug puts a
    // space behind each item, quotes a QString but not a char literal, and prints a double with
    // six significant digits, so 3.14159265 becomes 3.14159.
    struct Case {
        int level;
        std::function<void(QDebug &)> items;
        const char *line;
    } cases[] = {
        {VLOG::Trace, [](QDebug &s) { s << "a"; }, "    ~~> a "},
        {VLOG::Info, [](QDebug &s) { s << "Count" << 5; }, "      - Count 5 "},
        {VLOG::Warn, [](QDebug &s) { s << QString("name"); }, "      # \"name\" "},
        {VLOG::Error, [](QDebug &s) { s << "x"; }, "x "},
        {VLOG::Fatal, [](QDebug &s) { s << 3.14159265 << -2; }, "3.14159 -2 "},
        {7, [](QDebug &s) { s << "odd" << QString("level"); }, "odd \"level\" "},
    };
    setLevel(VLOG::Trace);
    for (const Case &c : cases) {
        // The helper is destroyed at the end of each pass, and its line must have reached capture
        // by then.
        VLOG::Helper helper(c.level);
        c.items(helper.stream());
    }
    ASSERT_EQ(capture.lines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(capture.lines[i], QString(cases[i].line)) << "level " << cases[i].level;
}

TEST_F(VLOGTest, SkippedStatementEvaluatesNoItem)
{
    int evaluated = 0;
    // Counts its own calls, so the numbers in the kept lines show when it ran: the two skipped
    // statements leave it at 0, then the Warn line prints 1 and the Error line prints 2.
    auto item = [&evaluated] { return ++evaluated; };
    setLevel(VLOG::Warn);

    VLOG_AT(VLOG::Info) << "skipped" << item();
    VLOG_AT(VLOG::Trace) << item() << item();
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(capture.lines.empty());

    VLOG_AT(VLOG::Warn) << "kept" << item();
    VLOG_AT(VLOG::Error) << item();
    EXPECT_EQ(evaluated, 2);
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_EQ(capture.lines[0], QString("      # kept 1 "));
    EXPECT_EQ(capture.lines[1], QString("2 "));
}

TEST_F(VLOGTest, BannersIgnoreTheLevelAndUseExactFillers)
{
    setLevel(VLOG::Fatal);
    VLOG::Logger &logger = VLOG::Logger::instance();
    logger.logBanner("Start", VLOG::Trace);
    logger.logBanner("Run", VLOG::Info);
    logger.logAlertBanner("Careful", VLOG::Warn);
    logger.logAlertBanner("Broken", VLOG::Error);
    logger.logAlertBanner("Dead", VLOG::Fatal);

    ASSERT_EQ(capture.lines.size(), 5u);
    expectBanner(capture.lines[0], bannerPattern("TRACE", "Start", '=', 20, 23));
    expectBanner(capture.lines[1], bannerPattern("INFO", "Run", '*', 20, 23));
    expectBanner(capture.lines[2], bannerPattern("WARN", "Careful", '#', 20, 20));
    expectBanner(capture.lines[3], bannerPattern("ERROR", "Broken", '#', 20, 20));
    expectBanner(capture.lines[4], bannerPattern("FATAL", "Dead", '!', 20, 20));
    EXPECT_TRUE(capture.lines[1].startsWith("INFO  2"));
    EXPECT_TRUE(capture.lines[3].startsWith("ERROR 2"));
}

TEST_F(VLOGTest, BannersAtLevelsWithoutFillerWriteNothing)
{
    // With Trace set, level filtering cannot be the cause of the silence. logBanner has fillers
    // for Trace and Info, logAlertBanner for Warn, Error and Fatal, and each ignores the levels of
    // the other.
    setLevel(VLOG::Trace);
    VLOG::Logger &logger = VLOG::Logger::instance();
    for (int level : {VLOG::Warn, VLOG::Error, VLOG::Fatal, -1, 5})
        logger.logBanner("none", level);
    for (int level : {VLOG::Trace, VLOG::Info, -1, 5})
        logger.logAlertBanner("none", level);
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(VLOGTest, SetLoggingLevelAnnouncesTheLevel)
{
    const QString bannerText = QCoreApplication::applicationName() + ":LOG LEVEL";
    VLOG::Logger &logger = VLOG::Logger::instance();

    // At Error the banner still appears, but the Info statement with the number is filtered out.
    // After the change to Trace both are written, so the new level must be in force before the
    // number is logged.
    logger.setLoggingLevel(VLOG::Error);
    EXPECT_EQ(logger.loggingLevel(), VLOG::Error);
    ASSERT_EQ(capture.lines.size(), 1u);
    expectBanner(capture.lines[0], bannerPattern("INFO", bannerText, '*', 20, 23));

    capture.lines.clear();
    logger.setLoggingLevel(VLOG::Trace);
    EXPECT_EQ(logger.loggingLevel(), VLOG::Trace);
    ASSERT_EQ(capture.lines.size(), 2u);
    expectBanner(capture.lines[0], bannerPattern("INFO", bannerText, '*', 20, 23));
    EXPECT_EQ(capture.lines[1], QString("      - Log Level: 0 "));
}

TEST_F(VLOGTest, LinesFromTwoThreadsNeverMix)
{
    constexpr int linesPerThread = 2000;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("threads.log");
    auto file = VLOG::createFileDestination(path, QIODevice::WriteOnly | QIODevice::Truncate);
    VLOG::Logger::instance().addDestination(file.get());

    auto writer = [](const char *name) {
        for (int i = 0; i < linesPerThread; ++i)
            VLOG_AT(VLOG::Info) << name << i << QString("abcdefghijklmnopqrstuvwxyz");
    };
    std::thread first(writer, "first");
    std::thread second(writer, "second");
    // Both threads must be finished before capture.lines is read, since the vector has no lock.
    first.join();
    second.join();
    VLOG::Logger::instance().removeDestination(file.get());

    EXPECT_FALSE(capture.overlapped());
    ASSERT_EQ(capture.lines.size(), size_t(2 * linesPerThread));
    const QRegularExpression whole("^      - (first|second) (\\d+) \"abcdefghijklmnopqrstuvwxyz\" $");
    // One counter per thread: lines may interleave between threads, but the numbers of each thread
    // must come out as 0, 1, 2 and so on.
    int next[2] = {0, 0};
    for (const QString &line : capture.lines) {
        const QRegularExpressionMatch match = whole.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        int &expected = next[match.captured(1) == "first" ? 0 : 1];
        EXPECT_EQ(match.captured(2).toInt(), expected++);
    }

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly | QIODevice::Text));
    // The last line ends in a line break too, so without SkipEmptyParts the split would yield one
    // extra, empty part.
    const QStringList fileLines = QString::fromUtf8(written.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(fileLines.size(), 2 * linesPerThread);
    // Both destinations must have received the lines in the same order, even though two threads
    // were writing.
    for (int i = 0; i < fileLines.size(); ++i)
        EXPECT_EQ(fileLines[i], capture.lines[size_t(i)]);
}

TEST_F(VLOGTest, RemovedDestinationGetsNoMoreLines)
{
    CapturingDestination other;
    VLOG::Logger &logger = VLOG::Logger::instance();
    logger.addDestination(&other);
    // Adding a destination twice makes it receive each line twice, and the single removal below
    // takes out both entries.
    logger.addDestination(&other);

    VLOG_AT(VLOG::Error) << "both";
    logger.removeDestination(&other);
    VLOG_AT(VLOG::Error) << "only capture";
    logger.logAlertBanner("alert", VLOG::Error);

    ASSERT_EQ(other.lines.size(), 2u);
    EXPECT_EQ(other.lines[0], QString("both "));
    EXPECT_EQ(other.lines[1], QString("both "));
    ASSERT_EQ(capture.lines.size(), 3u);
    EXPECT_EQ(capture.lines[1], QString("only capture "));
}

TEST_F(VLOGTest, FileDestinationHasEveryLineOnDiskAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("program.log");
    ASSERT_TRUE(writeFile(path, "earlier run\n"));
    auto file = VLOG::createFileDestination(path, QIODevice::WriteOnly | QIODevice::Append);
    file->write("first");
    file->write(QString::fromUtf8("second \xC3\xA9"));

    // The destination still exists here, so the lines must reach the disk during write and not
    // only on closing. Append keeps the earlier run, and the accented letter is stored as its two
    // UTF-8 bytes.
    EXPECT_EQ(readFile(path), QByteArray("earlier run\nfirst\nsecond \xC3\xA9\n"));
}

TEST_F(VLOGTest, FileDestinationThatCannotOpenSwallowsLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Opening fails because the folders do not exist and opening a file does not create them. The
    // destination must still be usable: it drops the line, and capture gets its copy as usual.
    const QString path = dir.filePath("missing/folder/program.log");
    auto file = VLOG::createFileDestination(path, QIODevice::WriteOnly);
    VLOG::Logger::instance().addDestination(file.get());
    VLOG_AT(VLOG::Error) << "lost";
    VLOG::Logger::instance().removeDestination(file.get());
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(capture.lines.size(), 1u);
}

TEST_F(VLOGTest, DebugOutputDestinationWritesLineAndLineEnd)
{
    auto debugOutput = VLOG::createDebugOutputDestination();
    ::testing::internal::CaptureStderr();
    // Written directly and not through the logger, so no level prefix appears and only the line
    // break is added.
    debugOutput->write("to the debugger");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to the debugger\n");
}
