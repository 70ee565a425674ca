#pragma once

#include "VBaseStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the records of a binary file from a stream a large block at a time, and keeps count
// of the bytes the stream has left, so that a reader can test a stored count against them
// before it sizes anything by it. It only reads forward, so a zip entry serves as well as a
// file. Numbers are little-endian, as the host stores them.
class BinaryStreamReader
{
public:
    static constexpr std::size_t DefaultBlockSize = std::size_t(1) << 20;

    // Reads from the stream's current position. bytesLeft: the bytes from there to the end
    // of the stream, or a negative value when the stream cannot tell. blockSize (at least
    // 64 bytes) is for tests.
    BinaryStreamReader(VBaseStream &stream, std::int64_t bytesLeft, std::size_t blockSize = DefaultBlockSize);

    // The next byteCount bytes into out; false when the data ends first (what did arrive is
    // consumed, and out holds it at its start). Once the block is drained, a read of at least
    // a block's size goes straight from the stream into out.
    bool read(void *out, std::size_t byteCount);
    bool readByte(std::uint8_t &value) { return read(&value, 1); }
    bool readUint32(std::uint32_t &value) { return read(&value, 4); }
    bool readFloat(float &value) { return read(&value, 4); }
    // The next bytes into the pieces, one after another; false when the data ends first, as
    // read. On a stream that reads by position, a read of ParallelReadBytes (through
    // fileReadSize) or more is spread over a few threads: one core copies a file into memory
    // the caches do not hold at a fraction of the speed the memory takes.
    bool readInto(const std::vector<VBaseStream::Piece> &pieces);
    static constexpr std::size_t ParallelReadBytes = std::size_t(4) << 20;
    // Passes over byteCount bytes; false when the data ends first.
    bool skip(std::int64_t byteCount);

    // Whether count records of recordSize bytes each can still follow: always true while
    // the stream's size is unknown, so callers then take memory only as data arrives.
    bool canHold(std::uint64_t count, std::uint64_t recordSize) const;
    // The bytes the stream still holds after those handed out, or a negative value when it
    // cannot tell.
    std::int64_t bytesLeft() const { return m_bytesLeft < 0 ? -1 : std::max<std::int64_t>(0, m_bytesLeft - m_consumed); }
    // Nothing more can be read.
    bool atEnd();
    // Bytes handed out (read or passed over) since construction.
    std::int64_t consumed() const { return m_consumed; }

private:
    // Moves the unread bytes to the front and reads more behind them; false when nothing came.
    bool refill();
    // A read into out past the drained block: false when the data ends first.
    bool readDirect(unsigned char *out, std::size_t byteCount);
    // The pieces read by position on several threads, the stream then moved past them; false,
    // with nothing consumed, when the stream cannot or not all arrived.
    bool readByPosition(const std::vector<VBaseStream::Piece> &pieces, std::size_t bytes);

    VBaseStream &m_stream;
    std::int64_t m_bytesLeft; // negative: unknown
    std::vector<unsigned char> m_block;
    std::size_t m_begin = 0; // unread bytes are [m_begin, m_end)
    std::size_t m_end = 0;
    bool m_streamEnded = false;
    std::int64_t m_consumed = 0;
};
