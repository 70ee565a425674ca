/*
 * Checks the behaviour of a binary file stream against real files in a temporary directory that
 * the fixture makes anew for each test. Input files are made, and written output is read back,
 * through plain helper functions, so the stream is not checked only against itself. Streams under
 * test keep one position, moved by reads, writes and relative seeks, while reads by position must
 * leave it alone. The rest covers refusals: wrong mode, negative sizes, unsuitable paths and a
 * stream that was never opened.
 */
#include "VStdFile.h"

#include "FixtureFiles.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

class VStdFileTest : public ::testing::Test
{
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so no test runs without its
    // directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Uses one fixed name, so a second call in the same test overwrites the first file. The check
    // is EXPECT because ASSERT cannot be used in a function that returns a value.
    QString fileWith(const QByteArray &bytes) const
    {
        const QString file = path("data.bin");
        EXPECT_TRUE(writeFile(file, bytes));
        return file;
    }

    // Bytes 0, 1, 2 ... 255, 0, 1 ...: every position tells itself.
    static QByteArray countingBytes(int size)
    {
        QByteArray bytes(size, '\0');
        // Values repeat after 256 bytes, so an offset wrong by a multiple of 256 shows no
        // difference in a single byte.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i & 0xff);
        return bytes;
    }

    // Removes the directory and its contents when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(VStdFileTest, WritesAFileAndReadsItBack)
{
    const QByteArray bytes = countingBytes(1000);
    {
        VStdFile out(path("out.bin"), VStdFile::WriteBinary);
        ASSERT_TRUE(out.isOpen());
        EXPECT_TRUE(out.write(bytes.constData(), 600));
        // Carries on where the first write ended: 600 + 400 gives position 1000.
        EXPECT_TRUE(out.write(bytes.constData() + 600, 400));
        EXPECT_EQ(out.pos(), 1000);
        EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(readFile(path("out.bin")), bytes);

    VStdFile in;
    EXPECT_FALSE(in.isOpen());
    ASSERT_TRUE(in.open(path("out.bin"), VStdFile::ReadBinary));
    QByteArray back(1000, '\0');
    EXPECT_TRUE(in.read(back.data(), back.size()));
    EXPECT_EQ(back, bytes);
}

TEST_F(VStdFileTest, WritingEmptiesAnExistingFile)
{
    const QString file = fileWith(QByteArray(500, 'x'));
    {
        // There is no explicit close, so the bytes must reach the file when the stream goes out of
        // scope.
        VStdFile out(file, VStdFile::WriteBinary);
        ASSERT_TRUE(out.write("abc", 3));
    }
    EXPECT_EQ(readFile(file), QByteArray("abc"));
}

TEST_F(VStdFileTest, SizeReturnsToTheStart)
{
    VStdFile in(fileWith(countingBytes(700)), VStdFile::ReadBinary);
    char byte = 0;
    ASSERT_TRUE(in.seek(123));
    // Asking for the size gives up the current position: 123 becomes 0, so a caller who still
    // needs it must save it first.
    EXPECT_EQ(in.size(), 700);
    EXPECT_EQ(in.pos(), 0);
    ASSERT_TRUE(in.read(&byte, 1));
    EXPECT_EQ(byte, 0);
}

TEST_F(VStdFileTest, SeekMovesFromTheCurrentPosition)
{
    VStdFile in(fileWith(countingBytes(1000)), VStdFile::ReadBinary);
    char header[40];
    ASSERT_TRUE(in.read(header, sizeof header));
    // Relative to the 40 bytes already read: 40 + 256 = 296. The one-byte read makes that 297, and
    // seeking by -97 gives 200, from where -201 would land on -1.
    ASSERT_TRUE(in.seek(256));
    EXPECT_EQ(in.pos(), 296);
    unsigned char byte = 0;
    ASSERT_TRUE(in.read(&byte, 1));
    EXPECT_EQ(byte, 296 & 0xff);
    ASSERT_TRUE(in.seek(-97));
    EXPECT_EQ(in.pos(), 200);
    EXPECT_FALSE(in.seek(-201)); // before the start
}

TEST_F(VStdFileTest, AShortReadAtTheEndFailsAndKeepsWhatArrived)
{
    VStdFile in(fileWith(countingBytes(10)), VStdFile::ReadBinary);
    char head[8];
    ASSERT_TRUE(in.read(head, sizeof head));
    EXPECT_FALSE(in.atEnd()); // only a read that hits the end ends it
    unsigned char tail[5] = {0xee, 0xee, 0xee, 0xee, 0xee};
    // Two of the ten bytes remain, so 8 and 9 arrive and the other three places keep their 0xee
    // filler.
    EXPECT_FALSE(in.read(tail, sizeof tail));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(tail[0], 8);
    EXPECT_EQ(tail[1], 9);
    EXPECT_EQ(tail[2], 0xee);
    EXPECT_FALSE(in.read(tail, 1));
    // A read of no bytes succeeds even at the end.
    EXPECT_TRUE(in.read(tail, 0));
}

TEST_F(VStdFileTest, ALoopOverRecordsStopsAtTheEndOfTheData)
{
    // A count of 1000 records of 4 bytes over data that holds 2.5 of them.
    VStdFile in(fileWith(countingBytes(10)), VStdFile::ReadBinary);
    int records = 0;
    char record[4];
    for (int i = 0; i < 1000 && !in.atEnd(); ++i) {
        // After two records, 8 of 10 bytes are used and the end is not yet flagged, so the third
        // pass enters the loop and this failed read ends it.
        if (!in.read(record, sizeof record))
            break;
        ++records;
    }
    EXPECT_EQ(records, 2);
}

TEST_F(VStdFileTest, TransfersAgainstTheOpenModeFail)
{
    VStdFile in(fileWith("abc"), VStdFile::ReadBinary);
    EXPECT_FALSE(in.write("x", 1));
    VStdFile out(path("out.bin"), VStdFile::WriteBinary);
    char byte = 0;
    EXPECT_FALSE(out.read(&byte, 1));
    // A stream open for writing reports the end, so a read loop guarded by atEnd() stops at once.
    EXPECT_TRUE(out.atEnd());
    EXPECT_FALSE(in.read(&byte, -1));
    EXPECT_FALSE(out.write("x", -1));
}

TEST_F(VStdFileTest, PathsThatAreNoRegularFileAreRefused)
{
    const QString file = fileWith("abc");
    const QString withNul = file + QChar(0) + QStringLiteral("tail"); // would name data.bin
    // Opening a pipe normally waits for its other end, so a stream that simply opened it could
    // hang the test instead of failing it.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    for (const QString &bad :
         {dir.path(), QString(), withNul, path("pipe"), path("missing/out.bin")}) {
        for (const VStdFile::OpenMode mode : {VStdFile::ReadBinary, VStdFile::WriteBinary}) {
            VStdFile refused(bad, mode);
            EXPECT_FALSE(refused.isOpen()) << bad.toStdString() << " mode " << mode;
        }
    }
    // Tried for reading only, since opening for writing may create the file.
    EXPECT_FALSE(VStdFile(path("missing.bin"), VStdFile::ReadBinary).isOpen());
    // Had the name been cut at the NUL, write mode would have emptied this file.
    EXPECT_EQ(readFile(file), QByteArray("abc"));
}

TEST_F(VStdFileTest, AnUnreadableFileIsRefused)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const QString file = fileWith("abc");
    // Leaves the owner write permission only.
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0200), 0);
    EXPECT_FALSE(VStdFile(file, VStdFile::ReadBinary).isOpen());
}

TEST_F(VStdFileTest, AClosedFileMovesNothing)
{
    VStdFile file;
    char byte = 0;
    EXPECT_FALSE(file.read(&byte, 1));
    EXPECT_FALSE(file.write(&byte, 1));
    EXPECT_FALSE(file.seek(1));
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(file.pos(), -1);
    EXPECT_TRUE(file.atEnd());
    // Closing a stream that holds no file counts as success.
    EXPECT_TRUE(file.close());
}

TEST_F(VStdFileTest, OpenReplacesTheFileOpenedBefore)
{
    const QString first = fileWith("first");
    VStdFile file(first, VStdFile::ReadBinary);
    ASSERT_TRUE(file.open(path("second.bin"), VStdFile::WriteBinary));
    EXPECT_TRUE(file.write("2", 1));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(readFile(path("second.bin")), QByteArray("2"));
    // The first file is intact, so the write went only to the second.
    EXPECT_EQ(readFile(first), QByteArray("first"));
}

// Reads by position fill the pieces one after another from any offset, leave the stream
// where it stood, and fail when the file ends first or the file is not open for reading.
// Pieces of no bytes are passed over; more pieces than one system call takes are read on.
TEST_F(VStdFileTest, ReadsByPositionFillThePiecesAndLeaveTheStreamAlone)
{
    const QByteArray bytes = countingBytes(5000);
    VStdFile file(fileWith(bytes), VStdFile::ReadBinary);
    ASSERT_TRUE(file.isOpen());
    char head[10];
    ASSERT_TRUE(file.read(head, sizeof head));

    std::vector<char> out(3000, 'x');
    // These pieces cover 0 + 7 + 0 + 1 + 992 = 1000 bytes, and the single bytes added below fill
    // the other 2000 without gaps. They point into the vector, which must not be resized while
    // they are in use.
    std::vector<VBaseStream::Piece> pieces = {
        {out.data(), 0}, {out.data(), 7}, {&out[7], 0}, {&out[7], 1}, {&out[8], 992}};
    // Then 2,000 pieces of one byte.
    for (int i = 0; i < 2000; ++i)
        pieces.push_back({&out[1000 + i], 1});
    ASSERT_TRUE(file.readAt(1234, pieces.data(), pieces.size()));
    EXPECT_EQ(QByteArray(out.data(), 3000), bytes.mid(1234, 3000));
    EXPECT_EQ(file.pos(), 10);
    ASSERT_TRUE(file.read(head, sizeof head));
    EXPECT_EQ(QByteArray(head, sizeof head), bytes.mid(10, 10));

    const VBaseStream::Piece pastTheEnd{out.data(), 100};
    // 4950 + 100 passes the end at 5000, while 4900 + 100 below meets it exactly and succeeds.
    EXPECT_FALSE(file.readAt(4950, &pastTheEnd, 1));
    EXPECT_FALSE(file.readAt(-1, &pastTheEnd, 1));
    EXPECT_TRUE(file.readAt(4900, &pastTheEnd, 1));
    EXPECT_TRUE(file.readAt(5000, pieces.data(), 1)); // no bytes wanted

    VStdFile written(path("written.bin"), VStdFile::WriteBinary);
    ASSERT_TRUE(written.write("abc", 3));
    EXPECT_FALSE(written.readAt(0, &pastTheEnd, 1));
    EXPECT_FALSE(VStdFile().readAt(0, &pastTheEnd, 1));
}

} // namespace
