#include "BinaryStreamReader.h"

#include "MemoryStream.h"

#include <gtest/gtest.h>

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

} // namespace
