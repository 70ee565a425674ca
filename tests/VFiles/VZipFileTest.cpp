/*
 * Writes a real zip archive into a temporary folder and reads one of its entries through VZipFile,
 * checking what its calls answer and where the position stands afterwards. Before a test body
 * runs, the fixture creates the archive, opens it for reading and makes the 5000-byte entry
 * current, because the stream takes whichever entry the archive points at. The tests then read,
 * seek, close, reopen and fail, and compare the bytes with the pattern the fixture kept in memory.
 */
#include "VZipFile.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class VZipFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The pattern repeats after 256 bytes, so a position that is off by a few bytes shows:
        // byte 296 is 2072 & 255 = 24, byte 297 is 31.
        for (int i = 0; i < entryBytes.size(); ++i)
            entryBytes[i] = char((i * 7) & 0xff);
        writeArchive();
        // Must come after writeArchive has closed its own QuaZip, since closing writes the
        // directory that lists the entries.
        archive = std::make_unique<QuaZip>(archivePath());
        ASSERT_TRUE(archive->open(QuaZip::mdUnzip));
        ASSERT_TRUE(archive->setCurrentFile(QStringLiteral("object1.vstl")));
    }

    QString archivePath() const { return dir.filePath(QStringLiteral("project.zip")); }

    void writeArchive()
    {
        QuaZip zip(archivePath());
        ASSERT_TRUE(zip.open(QuaZip::mdCreate));
        addEntry(zip, QStringLiteral("project.xml"), "<project/>");
        addEntry(zip, QStringLiteral("object1.vstl"), entryBytes);
        zip.close();
        ASSERT_EQ(zip.getZipError(), 0);
    }

    static void addEntry(QuaZip &zip, const QString &name, const QByteArray &bytes)
    {
        QuaZipFile entry(&zip);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        ASSERT_EQ(entry.write(bytes), bytes.size());
        entry.close();
    }

    // Members die in reverse order, so the archive is closed before the folder holding its file is
    // removed.
    QTemporaryDir dir;
    QByteArray entryBytes = QByteArray(5000, '\0');
    std::unique_ptr<QuaZip> archive;
};

TEST_F(VZipFileTest, ReadsTheCurrentEntry)
{
    VZipFile stream(archive.get());
    ASSERT_TRUE(stream.open());
    EXPECT_EQ(stream.size(), entryBytes.size());
    EXPECT_EQ(stream.pos(), 0);
    QByteArray back(entryBytes.size(), '\0');
    EXPECT_TRUE(stream.read(back.data(), 1000));
    EXPECT_EQ(stream.pos(), 1000);
    EXPECT_TRUE(stream.read(back.data() + 1000, back.size() - 1000));
    EXPECT_EQ(back, entryBytes);
    EXPECT_TRUE(stream.atEnd());
}

TEST_F(VZipFileTest, SeeksForwardOnlyByDroppingBytes)
{
    VZipFile stream(archive.get());
    ASSERT_TRUE(stream.open());
    char header[40];
    ASSERT_TRUE(stream.read(header, sizeof header));
    // The offset counts from the present position: 40 bytes read plus 256 dropped gives 296.
    ASSERT_TRUE(stream.seek(256));
    EXPECT_EQ(stream.pos(), 296);
    char byte = 0;
    ASSERT_TRUE(stream.read(&byte, 1));
    EXPECT_EQ(byte, entryBytes[296]);

    EXPECT_FALSE(stream.seek(-10)); // an entry cannot go back
    EXPECT_EQ(stream.pos(), 297);
    EXPECT_TRUE(stream.seek(0));
    EXPECT_FALSE(stream.seek(100000)); // past the end
    EXPECT_TRUE(stream.atEnd());
}

TEST_F(VZipFileTest, AShortReadAtTheEndFailsAndEndsTheEntry)
{
    VZipFile stream(archive.get());
    ASSERT_TRUE(stream.open());
    ASSERT_TRUE(stream.seek(entryBytes.size() - 3));
    EXPECT_FALSE(stream.atEnd());
    char tail[8] = {};
    // Three bytes are left for a request of eight: the answer is false, yet the three are in the
    // buffer.
    EXPECT_FALSE(stream.read(tail, sizeof tail));
    EXPECT_EQ(QByteArray(tail, 3), entryBytes.right(3));
    EXPECT_TRUE(stream.atEnd());
}

TEST_F(VZipFileTest, ReopeningTheEntryStartsItAgain)
{
    VZipFile stream(archive.get());
    ASSERT_TRUE(stream.open());
    char bytes[100];
    ASSERT_TRUE(stream.read(bytes, sizeof bytes));
    stream.close();
    EXPECT_TRUE(stream.atEnd());
    ASSERT_TRUE(stream.open());
    EXPECT_EQ(stream.pos(), 0);
    ASSERT_TRUE(stream.read(bytes, 2));
    EXPECT_EQ(bytes[1], entryBytes[1]);
}

TEST_F(VZipFileTest, AnEntryThatIsNotOpenMovesNothing)
{
    VZipFile stream(archive.get());
    char byte = 0;
    EXPECT_FALSE(stream.read(&byte, 1));
    EXPECT_FALSE(stream.write(&byte, 1));
    EXPECT_FALSE(stream.seek(1));
    EXPECT_TRUE(stream.atEnd());

    VZipFile noArchive(nullptr);
    EXPECT_FALSE(noArchive.open());
    EXPECT_FALSE(noArchive.read(&byte, 1));
    EXPECT_TRUE(noArchive.atEnd());
}

TEST_F(VZipFileTest, AReadEntryRefusesWrites)
{
    VZipFile stream(archive.get());
    ASSERT_TRUE(stream.open());
    EXPECT_FALSE(stream.write("x", 1));
}

TEST_F(VZipFileTest, OutlivesTheParentThatFreedItsFileObject)
{
    auto parent = std::make_unique<QObject>();
    VZipFile stream(archive.get(), parent.get());
    ASSERT_TRUE(stream.open());
    // Deleting a QObject deletes its children, while the stream itself still stands on the stack
    // and has to notice.
    parent.reset();
    char byte = 0;
    EXPECT_FALSE(stream.read(&byte, 1));
    EXPECT_TRUE(stream.atEnd());
}

} // namespace
