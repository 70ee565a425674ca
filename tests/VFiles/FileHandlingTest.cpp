/*
 * Tests the behaviour that file handlers inherit from their base class, through a subclass whose
 * body readers only note that they were called. A load looks at the start of the file and passes
 * control to the text or the binary reader, and the tests read the note to learn which. The
 * fixture writes the files into a temporary folder that lasts for one test. The remaining tests
 * cover the defaults of the base methods, the types that can be split, and ownership of the
 * splitting file.
 */
#include "FileHandling.h"

#include "FixtureFiles.h"
#include "SplittingFile.h"
#include "VStdFile.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records which body reader the base load chose.
class RecordingHandling : public FileHandling
{
public:
    using FileHandling::FileHandling;

    // Returns 1 so that a test can see the reader's result come back from load().
    int loadAsciiFile() override
    {
        chosen = 'a';
        return 1;
    }
    int loadBinaryFile() override
    {
        chosen = 'b';
        return 1;
    }
    int saveAsciiFile() override { return 0; }
    int saveBinaryFile() override { return 0; }

    // Stays 0 until a reader runs, so a load that called neither cannot pass for one of them.
    char chosen = 0;
};

struct CountedSplittingFile : SplittingFile
{
    // Holds a reference to the caller's counter, which must outlive this object because the
    // destructor writes to it.
    explicit CountedSplittingFile(int &deletions) : deletions(deletions) {}
    ~CountedSplittingFile() override { ++deletions; }
    int &deletions;
};

class FileHandlingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString fileWith(const QByteArray &bytes)
    {
        // The counter goes up before each use, giving f1.stl, f2.stl and so on, so a second file
        // in one test does not overwrite the first.
        const QString path = dir.filePath(QStringLiteral("f%1.stl").arg(++files));
        // An ASSERT cannot be used here, since it returns without a value and this function
        // returns a path.
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // The reader the base load picks for a file of these bytes.
    char readerChosenFor(const QByteArray &bytes)
    {
        RecordingHandling handler(fileWith(bytes), nullptr);
        EXPECT_EQ(handler.load(), 1);
        return handler.chosen;
    }

    static QByteArray textWithHighByteAt(int size, int index)
    {
        QByteArray bytes(size, 'a');
        // 0x80 is the lowest byte value that does not count as text, so this tests the limit
        // itself.
        bytes[index] = char(0x80);
        return bytes;
    }

    QTemporaryDir dir;
    int files = 0;
};

TEST_F(FileHandlingTest, ConstructorsBindPathAndObjectAndLeaveTheRestEmpty)
{
    RecordingHandling plain;
    EXPECT_TRUE(plain._filePath.isEmpty());
    EXPECT_EQ(plain._stlObj, nullptr);
    EXPECT_EQ(plain._hostByteOrder, 1);
    EXPECT_EQ(plain.splittingFile(), nullptr);
    EXPECT_EQ(plain._transform, nullptr);

    StlObject *object = reinterpret_cast<StlObject *>(&plain); // only compared, never used
    RecordingHandling bound(QStringLiteral("a.stl"), object);
    EXPECT_EQ(bound._filePath, QStringLiteral("a.stl"));
    EXPECT_EQ(bound._stlObj, object);
    EXPECT_EQ(bound._hostByteOrder, 1);
    EXPECT_EQ(bound.splittingFile(), nullptr);
    EXPECT_EQ(bound._transform, nullptr);
}

TEST_F(FileHandlingTest, BaseSlotsRefuseStreamsAndPassGlanceAndSplit)
{
    // The null object is enough, as the base versions of these methods are expected to give fixed
    // answers: 0 for the memory and stream calls, 1 for the glance and the split.
    RecordingHandling handler(fileWith("solid x"), nullptr);
    VStdFile stream(handler._filePath, VStdFile::ReadBinary);
    EXPECT_EQ(handler.estimateMemory(), 0);
    EXPECT_EQ(handler.estimateMemory(&stream), 0);
    EXPECT_EQ(handler.loadFromStream(&stream), 0);
    EXPECT_EQ(handler.saveToStream(&stream), 0);
    EXPECT_EQ(handler.glanceLoading(), 1);
    EXPECT_EQ(handler.doSplittingFile(), 1);
}

TEST_F(FileHandlingTest, OnlyStlAndPlyCanBeSplit)
{
    RecordingHandling handler;
    const std::pair<int, bool> cases[] = {{FileHandling::UnknownType, false},
                                          {FileHandling::StlType, true},
                                          {FileHandling::PlyType, true},
                                          {FileHandling::SlcType, false},
                                          {FileHandling::VstlType, false}};
    for (const auto &[type, splittable] : cases) {
        // The type is set directly, so the answer depends on the type alone and not on a path.
        handler._fileType = type;
        EXPECT_EQ(handler.canSplit(), splittable) << type;
    }
}

TEST_F(FileHandlingTest, DestructorDeletesTheSplittingFile)
{
    int deletions = 0;
    {
        RecordingHandling handler;
        handler._splittingFile = std::make_unique<CountedSplittingFile>(deletions);
        EXPECT_NE(handler.splittingFile(), nullptr);
    }
    EXPECT_EQ(deletions, 1);
}

TEST_F(FileHandlingTest, LoadReadsTextWhenTheFirst99BytesAreBelow0x80)
{
    EXPECT_EQ(readerChosenFor(QByteArray(50, 'x')), 'a'); // short: the missing bytes count as 0
    EXPECT_EQ(readerChosenFor(QByteArray(500, 'x')), 'a');
    EXPECT_EQ(readerChosenFor(textWithHighByteAt(200, 98)), 'b');  // the 99th byte
    EXPECT_EQ(readerChosenFor(textWithHighByteAt(200, 0)), 'b');
    EXPECT_EQ(readerChosenFor(textWithHighByteAt(200, 99)), 'a');  // the 100th is not looked at
    EXPECT_EQ(readerChosenFor(textWithHighByteAt(120, 119)), 'a');
    QByteArray textHeader(80, 'h');
    textHeader.append(4, '\0'); // a binary file whose header is text and count is zero
    EXPECT_EQ(readerChosenFor(textHeader), 'a');
}

TEST_F(FileHandlingTest, AFileThatCannotBeOpenedIsNotText)
{
    // A missing file, a folder and a null path all fail to open, and load() then falls to the
    // binary reader and returns its result.
    for (const QString &path : {dir.filePath(QStringLiteral("missing.stl")), dir.path(),
                                QString()}) {
        RecordingHandling handler(path, nullptr);
        EXPECT_FALSE(handler.isAsciiFile()) << path.toStdString();
        EXPECT_EQ(handler.load(), 1);
        EXPECT_EQ(handler.chosen, 'b') << path.toStdString();
    }
}

TEST_F(FileHandlingTest, AStreamAtItsEndIsNotText)
{
    VStdFile stream(fileWith("solid cube"), VStdFile::ReadBinary);
    char all[10];
    // Reading exactly the ten bytes does not yet mark the end. The isAscii() call after it tries
    // to read more, which does, so the same call gives a different answer the second time.
    ASSERT_TRUE(stream.read(all, sizeof all));
    EXPECT_TRUE(FileHandling::isAscii(stream)); // not yet at the end: nothing read counts as 0
    EXPECT_TRUE(stream.atEnd());
    EXPECT_FALSE(FileHandling::isAscii(stream));
}

TEST_F(FileHandlingTest, IsAsciiTestsTheNextBytesOfTheStream)
{
    QByteArray bytes(300, 'a');
    bytes[10] = char(0xff);
    VStdFile stream(fileWith(bytes), VStdFile::ReadBinary);
    EXPECT_FALSE(FileHandling::isAscii(stream));
    // The high byte is at index 10, yet the position is 100: the call takes its whole block even
    // when the answer is no. The next call therefore starts at byte 100, where only 'a' follows.
    EXPECT_EQ(stream.pos(), 100);
    EXPECT_TRUE(FileHandling::isAscii(stream));
}

} // namespace
