/*
 * Serves small reads from a block that refill tops up, while large ones go around it straight into
 * the caller's memory. Bytes handed out are added to m_consumed whichever way they came, and
 * canHold measures the remaining size by that count. The stream itself stands past the block's
 * unread bytes, so these must be used up before anything is read directly or by position.
 */
#include "BinaryStreamReader.h"

#include "FileReadSizes.h"
#include "StlTextReader.h"
#include "VBaseStream.h"

#include "ParallelLoop.h"

#include <algorithm>
#include <cstring>

namespace {

// The pieces cut into `parts` runs of about the same number of bytes, one after another.
std::vector<std::vector<VBaseStream::Piece>> cutIntoParts(const std::vector<VBaseStream::Piece> &pieces,
                                                         std::size_t bytes, int parts)
{
    std::vector<std::vector<VBaseStream::Piece>> cut(static_cast<std::size_t>(parts));
    // Rounded up so that the parts have room for every byte: 10 bytes in 4 parts give a share of 3
    // and runs of 3, 3, 3 and 1. The bytes argument must be the sum of the pieces, since a smaller
    // one would leave the last part without room and the loop without progress.
    const std::size_t share = (bytes + parts - 1) / parts;
    std::size_t part = 0;
    std::size_t room = share;
    for (VBaseStream::Piece piece : pieces)
        while (piece.bytes > 0) {
            const std::size_t step = std::min(piece.bytes, room);
            cut[part].push_back({piece.to, step});
            piece.to = static_cast<char *>(piece.to) + step;
            piece.bytes -= step;
            room -= step;
            if (room == 0 && part + 1 < cut.size()) {
                ++part;
                room = share;
            }
        }
    return cut;
}

} // namespace

BinaryStreamReader::BinaryStreamReader(VBaseStream &stream, std::int64_t bytesLeft, std::size_t blockSize)
    : m_stream(stream), m_bytesLeft(bytesLeft), m_block(std::max<std::size_t>(blockSize, 64))
{
}

bool BinaryStreamReader::refill()
{
    if (m_streamEnded)
        return false;
    // Each caller comes with the block drained, so held is 0 and the whole block is open for new
    // bytes.
    const std::size_t held = m_end - m_begin;
    std::memmove(m_block.data(), m_block.data() + m_begin, held);
    m_begin = 0;
    m_end = held;
    const std::size_t got = readAvailable(m_stream, m_block.data() + held, m_block.size() - held, m_streamEnded);
    m_end += got;
    return got > 0;
}

bool BinaryStreamReader::read(void *out, std::size_t byteCount)
{
    auto *bytes = static_cast<unsigned char *>(out);
    while (byteCount > 0) {
        // Tested again on each pass: with a block of 64 bytes holding 10, a read of 100 copies 10
        // and takes the other 90 directly, while a read of 70 copies 10 and refills for the
        // remaining 60.
        if (m_begin == m_end && byteCount >= m_block.size())
            return readDirect(bytes, byteCount);
        if (m_begin == m_end && !refill())
            return false;
        const std::size_t step = std::min(byteCount, m_end - m_begin);
        std::memcpy(bytes, m_block.data() + m_begin, step);
        m_begin += step;
        m_consumed += static_cast<std::int64_t>(step);
        bytes += step;
        byteCount -= step;
    }
    return true;
}

bool BinaryStreamReader::readDirect(unsigned char *out, std::size_t byteCount)
{
    if (m_streamEnded)
        return false;
    const std::size_t got = readAvailable(m_stream, out, byteCount, m_streamEnded);
    // Counted before the length is judged, so a short read still leaves m_consumed matching what
    // arrived.
    m_consumed += static_cast<std::int64_t>(got);
    return got == byteCount;
}

bool BinaryStreamReader::skip(std::int64_t byteCount)
{
    while (byteCount > 0) {
        if (m_begin == m_end && !refill())
            return false;
        const std::size_t step = static_cast<std::size_t>(std::min<std::int64_t>(byteCount, m_end - m_begin));
        m_begin += step;
        m_consumed += static_cast<std::int64_t>(step);
        byteCount -= static_cast<std::int64_t>(step);
    }
    return true;
}

bool BinaryStreamReader::canHold(std::uint64_t count, std::uint64_t recordSize) const
{
    if (m_bytesLeft < 0)
        return true;
    // Clamped at 0, as a negative difference would turn into a huge unsigned number and let any
    // count pass.
    const auto left = static_cast<std::uint64_t>(std::max<std::int64_t>(0, m_bytesLeft - m_consumed));
    // Dividing avoids the overflow that count * recordSize could have; 100 bytes left with records
    // of 40 allow 2.
    return recordSize == 0 || count <= left / recordSize;
}

bool BinaryStreamReader::atEnd()
{
    // This may fill the block, which moves the stream but not m_consumed.
    return m_begin == m_end && !refill();
}

bool BinaryStreamReader::readInto(const std::vector<VBaseStream::Piece> &pieces)
{
    // What the block holds goes first; the rest is read past it.
    std::vector<VBaseStream::Piece> rest;
    std::size_t bytes = 0;
    for (VBaseStream::Piece piece : pieces) {
        // If the block holds 10 bytes, pieces of 6 and 8 take 6 and 4 from it, and only the last 4
        // bytes go to rest.
        const std::size_t buffered = std::min(piece.bytes, m_end - m_begin);
        if (buffered > 0 && !read(piece.to, buffered))
            return false;
        piece.to = static_cast<char *>(piece.to) + buffered;
        piece.bytes -= buffered;
        if (piece.bytes > 0) {
            rest.push_back(piece);
            bytes += piece.bytes;
        }
    }
    // A false from readByPosition is not yet a failure: the loop below reads the same pieces in
    // order, over whatever had arrived.
    if (bytes >= fileReadSize(ParallelReadBytes) && readByPosition(rest, bytes))
        return true;
    for (const VBaseStream::Piece &piece : rest)
        if (!read(piece.to, piece.bytes))
            return false;
    return true;
}

bool BinaryStreamReader::readByPosition(const std::vector<VBaseStream::Piece> &pieces, std::size_t bytes)
{
    const std::int64_t start = m_stream.pos();
    if (m_streamEnded || start < 0 || (m_bytesLeft >= 0 && std::int64_t(bytes) > bytesLeft()))
        return false;
    const std::vector<std::vector<VBaseStream::Piece>> parts = cutIntoParts(pieces, bytes, Parallel::SideThreads);
    std::vector<std::int64_t> starts;
    std::int64_t at = start;
    // Each part starts where the bytes of those before it end: runs of 3, 3, 3 and 1 from 1000
    // start at 1000, 1003, 1006 and 1009.
    for (const std::vector<VBaseStream::Piece> &part : parts) {
        starts.push_back(at);
        for (const VBaseStream::Piece &piece : part)
            at += static_cast<std::int64_t>(piece.bytes);
    }
    // A list of char, not bool: vector<bool> packs its flags into shared words, which threads
    // could not set independently.
    std::vector<char> arrived(parts.size(), 0);
    Parallel::runBlocksAside(parts.size(), [&](std::size_t p) {
        arrived[p] = m_stream.readAt(starts[p], parts[p].data(), parts[p].size());
    });
    if (std::find(arrived.begin(), arrived.end(), 0) != arrived.end() || !m_stream.seek(std::int64_t(bytes)))
        return false;
    m_consumed += static_cast<std::int64_t>(bytes);
    return true;
}
