/*
 * Compares a stream over bytes in memory with a file stream over the same bytes, and then checks
 * where the two are meant to differ. The comparison sends one list of steps through both streams
 * by their common base class. The steps build on each other, since each starts at the position the
 * last one left.
 */
#include "FixtureFiles.h"
#include "MemoryStream.h"
#include "VStdFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

const QByteArray Bytes = "0123456789abcdefghij";

// A stream over memory that rewinds on size answers as a file over the same bytes does.
TEST(MemoryStreamTest, ReadsAsAFileOfTheSameBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bytes"));
    ASSERT_TRUE(writeFile(path, Bytes));
    VStdFile file(path, VStdFile::ReadBinary);
    ASSERT_TRUE(file.isOpen());
    MemoryStream memory(Bytes, {true, true});

    struct Step
    {
        const char *name;
        std::function<std::string(VBaseStream &)> run;
    };
    const auto readOf = [](std::int64_t n) {
        return [n](VBaseStream &s) {
            // The buffer is zeroed and larger than the longest read of 30, so the bytes read
            // always end in a zero and can be taken as text.
            char buffer[64] = {};
            const bool whole = s.read(buffer, n);
            return std::string(whole ? "whole " : "short ") + buffer;
        };
    };
    const auto seekBy = [](std::int64_t offset) {
        return [offset](VBaseStream &s) { return std::string(s.seek(offset) ? "moved" : "refused"); };
    };
    // The order matters. After six bytes, size() moves back to 0; reading 4 and seeking back 2
    // leaves position 2, so the next 3 bytes are 234. From 5 only 15 bytes remain, which makes the
    // read of 30 short and ends at 20.
    const Step steps[] = {
        {"read 6", readOf(6)},
        {"size", [](VBaseStream &s) { return std::to_string(s.size()); }},
        {"position after size", [](VBaseStream &s) { return std::to_string(s.pos()); }},
        {"read 4", readOf(4)},
        {"seek back 2", seekBy(-2)},
        {"seek before the start", seekBy(-100)},
        {"read 3", readOf(3)},
        {"read past the end", readOf(30)},
        {"position at the end", [](VBaseStream &s) { return std::to_string(s.pos()); }},
        {"at the end", [](VBaseStream &s) { return std::string(s.atEnd() ? "end" : "more"); }},
        {"read at the end", readOf(1)},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Each step runs once on each stream, which keeps their positions together.
        EXPECT_EQ(step.run(memory), step.run(file));
    }
}

TEST(MemoryStreamTest, KeepsWithinItsBytesAndWritesNothing)
{
    MemoryStream stream(Bytes);
    EXPECT_FALSE(stream.atEnd());
    EXPECT_EQ(stream.size(), Bytes.size());
    EXPECT_FALSE(stream.seek(Bytes.size() + 1)) << "a file may seek past its end; memory may not";
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_TRUE(stream.seek(Bytes.size()));
    EXPECT_TRUE(stream.atEnd()) << "at the last byte, before any short read";
    EXPECT_FALSE(stream.write("x", 1));
    char c = 0;
    // The stream stands at its end here: a negative count is refused, while a read of nothing
    // succeeds.
    EXPECT_FALSE(stream.read(&c, -1));
    EXPECT_TRUE(stream.read(&c, 0));

    MemoryStream unsized(Bytes, {false, false});
    // Three bytes go into four zeroed ones, so the last stays zero and ends the text compared
    // below.
    char first[4] = {};
    ASSERT_TRUE(unsized.read(first, 3));
    EXPECT_EQ(unsized.size(), 0);
    EXPECT_EQ(unsized.pos(), 3) << "only a rewinding stream moves when asked its size";
    EXPECT_STREQ(first, "012");

    // The braces are needed; with round brackets this line would declare a function.
    MemoryStream empty{QByteArray()};
    EXPECT_TRUE(empty.atEnd());
    EXPECT_FALSE(empty.read(&c, 1));
}

} // namespace
