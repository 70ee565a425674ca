#include "BinaryStreamReader.h"

#include "ParallelLoop.h"
#include "VStdFile.h"

#include "FixtureFiles.h"
#include "MemoryStream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

QByteArray numbered(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

// Reads of a block or more pass the block by; what they hand out is the same.
TEST(BinaryStreamReaderTest, LongReadsHandOutTheBytesInOrder)
{
    const QByteArray bytes = numbered(1000);
    MemoryStream stream(bytes);
    BinaryStreamReader in(stream, bytes.size(), 64);
    std::vector<char> out(1000);
    ASSERT_TRUE(in.read(out.data(), 10));   // fills the block
    ASSERT_TRUE(in.read(&out[10], 100));    // the block's rest, then a refill
    ASSERT_TRUE(in.read(&out[110], 18));    // drains the block
    ASSERT_TRUE(in.read(&out[128], 300));   // straight from the stream
    ASSERT_TRUE(in.read(&out[428], 64));
    EXPECT_EQ(in.bytesLeft(), 1000 - 492);
    ASSERT_TRUE(in.read(&out[492], 508));
    EXPECT_EQ(QByteArray(out.data(), 1000), bytes);
    EXPECT_EQ(in.consumed(), 1000);
    EXPECT_EQ(in.bytesLeft(), 0);
    EXPECT_TRUE(in.atEnd());
}

TEST(BinaryStreamReaderTest, LongReadPastTheEndKeepsWhatArrived)
{
    const QByteArray bytes = numbered(300);
    MemoryStream stream(bytes, {false, false});
    BinaryStreamReader in(stream, -1, 64);
    EXPECT_EQ(in.bytesLeft(), -1);
    std::vector<char> out(1000, 'x');
    ASSERT_TRUE(in.read(out.data(), 64));
    EXPECT_FALSE(in.read(&out[64], 500));
    EXPECT_EQ(in.consumed(), 300);
    EXPECT_EQ(QByteArray(out.data(), 300), bytes);
    EXPECT_EQ(out[300], 'x');
    EXPECT_FALSE(in.read(out.data(), 100));
    EXPECT_EQ(in.consumed(), 300);
}

// Pieces of every size, laid out in the buffer in another order than they are read.
std::vector<VBaseStream::Piece> scatteredPieces(std::vector<char> &buffer)
{
    std::vector<VBaseStream::Piece> pieces;
    std::size_t at = buffer.size();
    for (std::size_t size = 1; at > 0; size = size * 3 % 70001 + 1) {
        const std::size_t step = std::min(size, at);
        at -= step;
        pieces.push_back({&buffer[at], step});
    }
    return pieces;
}

// The bytes the pieces hold, in their order.
QByteArray joined(const std::vector<VBaseStream::Piece> &pieces)
{
    QByteArray bytes;
    for (const VBaseStream::Piece &piece : pieces)
        bytes.append(static_cast<const char *>(piece.to), int(piece.bytes));
    return bytes;
}

// A read into pieces takes what the block holds first; the rest of a large one comes by
// position on several threads from a file, and a piece at a time from a stream that cannot
// read by position, alike, on the cores or forced serial. A file that ends early, or is
// shorter than the size told, fails as a plain read does and keeps what arrived.
TEST(BinaryStreamReaderTest, ReadsIntoPiecesHandOutTheBytesInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = numbered(6 << 20);
    const QString path = dir.filePath(QStringLiteral("numbered.bin"));
    ASSERT_TRUE(writeFile(path, bytes));
    const std::size_t wanted = BinaryStreamReader::ParallelReadBytes + (1 << 17) + 12345;
    for (const bool serial : {false, true}) {
        Parallel::forceSerial(serial);
        for (const bool byPosition : {true, false}) {
            SCOPED_TRACE(std::string(byPosition ? "a file" : "a stream in memory") + (serial ? ", serial" : ""));
            VStdFile file(path, VStdFile::ReadBinary);
            MemoryStream memory(bytes);
            VBaseStream &stream = byPosition ? static_cast<VBaseStream &>(file) : memory;
            BinaryStreamReader in(stream, bytes.size(), 1 << 16);
            char head[100];
            ASSERT_TRUE(in.read(head, sizeof head));
            std::vector<char> buffer(wanted);
            const std::vector<VBaseStream::Piece> pieces = scatteredPieces(buffer);
            ASSERT_TRUE(in.readInto(pieces));
            EXPECT_EQ(joined(pieces), bytes.mid(100, int(wanted)));
            EXPECT_EQ(in.consumed(), std::int64_t(100 + wanted));
            ASSERT_TRUE(in.read(head, sizeof head));
            EXPECT_EQ(QByteArray(head, sizeof head), bytes.mid(int(100 + wanted), 100));
        }
    }
    Parallel::forceSerial(false);

    const QByteArray shorter = bytes.left(int(BinaryStreamReader::ParallelReadBytes) + 1000);
    ASSERT_TRUE(writeFile(path, shorter));
    for (const std::int64_t told : {std::int64_t(shorter.size()), std::int64_t(bytes.size())}) {
        SCOPED_TRACE("size told " + std::to_string(told));
        VStdFile file(path, VStdFile::ReadBinary);
        BinaryStreamReader in(file, told, 1 << 16);
        std::vector<char> buffer(wanted, 'x');
        EXPECT_FALSE(in.readInto({{buffer.data(), wanted}}));
        EXPECT_EQ(in.consumed(), shorter.size());
        EXPECT_EQ(QByteArray(buffer.data(), shorter.size()), shorter);
        EXPECT_EQ(buffer[shorter.size()], 'x');
    }
}

} // namespace
