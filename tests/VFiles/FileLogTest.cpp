/*
 * Checks the lines that writeFileLog() puts in the log file: their layout, how values are filled
 * in, the length limit and the handling of null texts. The fixture gives each test a home of its
 * own, and the tests read the log back from there as a whole or line by line. When the file is
 * emptied depends on state in the shared BaseLibLog instance, which one test closes to begin a new
 * run. The clock is tested apart, without the fixture.
 */
#include "FileLog.h"

#include "BaseLibLog.h"
#include "PrivateHomeFixture.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Each test starts as the first line of a run does, in a home of its own.
class FileLogTest : public PrivateHomeFixture
{
};

TEST_F(FileLogTest, WritesOneLineOfStampTimeSourceFunctionAndMessage)
{
    ASSERT_EQ(writeFileLog("Mon Sep 22 12:19:03 2014", "/work/src/VFiles/StlFileHandling.cpp", 57,
                           "StlFileHandling::loadAsciiFile", "ERROR: fin == 0"),
              1);
    const QByteArray text = logText();
    // Only the file name is kept from the source path, and a space stands between the message and
    // the line break.
    const QRegularExpression line(QStringLiteral(
        "^Mon Sep 22 12:19:03 2014 (\\d{1,3})ms StlFileHandling\\.cpp\\(57\\) "
        "StlFileHandling::loadAsciiFile\\(\\) ERROR: fin == 0 \\n$"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
    ASSERT_TRUE(match.hasMatch()) << text.toStdString();
    EXPECT_LT(match.captured(1).toInt(), 1000);
}

TEST_F(FileLogTest, ExpandsValuesAndTakesThemLiterally)
{
    const char *path = "/home/u/%s%n%d name.stl"; // outside text is a value, never a format
    // The source path uses backslashes here, and it too must be cut down to VFiles.cpp.
    writeFileLog(__TIMESTAMP__, "C:\\build\\src\\VFiles\\VFiles.cpp", 9, "Test::run",
                 "_triangleArray: Memory allocation failure!-[%d] %s", 60000000, path);
    const QList<QByteArray> lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QByteArray(__TIMESTAMP__) + ' ')) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(
        "ms VFiles.cpp(9) Test::run() _triangleArray: Memory allocation failure!-[60000000] "
        "/home/u/%s%n%d name.stl "))
        << lines[0].toStdString();
}

TEST_F(FileLogTest, TheFirstLineEmptiesTheFileAndLaterLinesAppend)
{
    writeFileLog("stamp", "a.cpp", 1, "f", "left by an earlier run");
    // Closing the log makes the next line count as a first one, so the line written above must be
    // gone and two remain.
    BaseLibLog::instance().close(); // a new run
    writeFileLog("stamp", "a.cpp", 2, "f", "first");
    writeFileLog("stamp", "a.cpp", 3, "f", "second");
    const QList<QByteArray> lines = logLines();
    ASSERT_EQ(lines.size(), 2) << logText().toStdString();
    EXPECT_TRUE(lines[0].endsWith("a.cpp(2) f() first "));
    EXPECT_TRUE(lines[1].endsWith("a.cpp(3) f() second "));
}

TEST_F(FileLogTest, AMessageIsCutTo1023Characters)
{
    const QByteArray longName(3000, 'n');
    writeFileLog("stamp", "a.cpp", 1, "f", "%s", longName.constData());
    const QList<QByteArray> lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    // The "f() " in front fixes where the message starts, so exactly 1023 of the 3000 characters
    // must follow it.
    const QByteArray expectedEnd = "f() " + longName.left(1023) + ' ';
    EXPECT_TRUE(lines[0].endsWith(expectedEnd));
    EXPECT_FALSE(lines[0].endsWith("n" + expectedEnd));
}

TEST_F(FileLogTest, MissingTextsWriteAsEmpty)
{
    EXPECT_EQ(writeFileLog(nullptr, nullptr, 0, nullptr, nullptr), 1);
    const QList<QByteArray> lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    // The separators stay when the texts are empty: one space opens the line where the stamp would
    // be, and two close it, one on each side of the empty message.
    const QRegularExpression line(QStringLiteral("^ \\d{1,3}ms \\(0\\) \\(\\)  $"));
    EXPECT_TRUE(line.match(QString::fromUtf8(lines[0])).hasMatch()) << lines[0].toStdString();
}

TEST(FileLogClockTest, CountsForwardInSecondsAndMicroseconds)
{
    const FileLogTime first = fileLogClock();
    const FileLogTime second = fileLogClock();
    EXPECT_GE(first.microseconds, 0);
    EXPECT_LT(first.microseconds, 1000000);
    EXPECT_LT(second.microseconds, 1000000);
    // Joining both parts lets times compare across a change of second: 1 s and 999999 µs is
    // 1999999, just below 2 s and 0 µs at 2000000.
    const std::int64_t a = first.seconds * 1000000 + first.microseconds;
    const std::int64_t b = second.seconds * 1000000 + second.microseconds;
    // Two calls may fall within the same microsecond, so equal times pass.
    EXPECT_GE(b, a);
}

} // namespace
