#pragma once

#include "HugePages.h"
#include "ParallelLoop.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

class QFileDevice;

// The body of a PLY file read from front to back: binary values in either byte order, or
// whitespace-separated words of text. Every read checks the bytes left, so a short body
// ends in a failed read, never past the end.
//
// A body is either all in memory or read from a file in blocks of BlockBytes through one
// buffer that is used again for every block: touching each page of a mapped file, or of a
// fresh copy of it, costs far more than the copy of a block into memory already at hand.
// Values that straddle two blocks are carried to the front of the buffer first. A body
// read in blocks holds binary values only: the text reads see the bytes at hand alone.
// Long runs of items of one size are read on the cores instead, each block of pieces
// read into a buffer of its own (eachPieceGives).
class PlyBody
{
public:
    static constexpr std::size_t BlockBytes = std::size_t(1) << 20;
    // Pieces read on the cores are smaller: a piece's buffer stays in its core's cache while
    // it is decoded, and many pieces even out threads that a loaded machine holds back.
    static constexpr std::size_t PieceBytes = std::size_t(1) << 17;
    static constexpr int PiecesPerThread = 4;

    PlyBody(const unsigned char *begin, const unsigned char *end, bool swapBytes)
        : m_p(begin), m_windowBegin(begin), m_end(end), m_size(std::size_t(end - begin)), m_swap(swapBytes)
    {
    }
    // The next bodyBytes bytes of file, from where it stands, blockBytes at a time, or in
    // pieces of pieceBytes on the cores (a load takes both through fileReadSize).
    PlyBody(QFileDevice &file, std::size_t bodyBytes, bool swapBytes, std::size_t blockBytes = BlockBytes,
            std::size_t pieceBytes = PieceBytes);
    // The bytes at hand may lie in the body's own buffer.
    PlyBody(const PlyBody &) = delete;
    PlyBody &operator=(const PlyBody &) = delete;

    std::size_t bytesLeft() const { return m_size - offset(); }
    std::size_t offset() const { return m_windowOffset + std::size_t(m_p - m_windowBegin); }
    // The next count items of itemSize bytes, in pieces of whole items of about PieceBytes:
    // result(items, begin, end) for the items begin to end - 1 of each piece, items pointing
    // at item begin, in piece order. The pieces of a body in a file are read on the cores
    // into a buffer per block of pieces, those of a body in memory taken in place; the body
    // does not move. Fewer than count results when a piece could not be read whole: the
    // pieces before it were. Needs count whole items left. Throws std::bad_alloc.
    template <typename T, typename Result>
    std::vector<T> eachPieceGives(std::size_t count, std::size_t itemSize, Result result);

    // --- binary ---------------------------------------------------------------------

    // One value of the type as a number, narrowed as the type's own conversion would be.
    bool readNumber(std::int32_t type, double &value);
    // One value as an integer: char and short sign-extended, uchar and ushort
    // zero-extended, int and uint taken as a signed 32-bit pattern, floating ones
    // truncated toward zero.
    bool readInteger(std::int32_t type, std::int64_t &value);
    // Passes over count values of size bytes.
    bool skip(std::uint64_t count, int size);
    // The next byteCount bytes, passed over; null, passing nothing, when fewer are left.
    // They stay in place until the next read.
    const unsigned char *takeBytes(std::size_t byteCount);
    // One value of a known type at bytes, as readNumber reads it.
    double numberAt(const unsigned char *bytes, std::int32_t type) const;
    // A number of the type as readInteger takes it; false when it is no integer of a mesh.
    static bool integerOf(double number, std::int32_t type, std::int64_t &value);

    // --- text -----------------------------------------------------------------------

    // The next word; false at the end of the body.
    bool nextWord(std::string_view &word);
    // The next word as a number (C notation, whatever the program's locale).
    bool readWordNumber(double &value);
    // The next word as an integer; a number with a fraction is truncated toward zero.
    bool readWordInteger(std::int64_t &value);

private:
    // The bytes in memory from the next one on: all the rest of a body in memory.
    std::size_t bytesAtHand() const { return std::size_t(m_end - m_p); }
    // At least byteCount bytes at hand, read in when the body has them; false when it has not.
    bool bringIn(std::size_t byteCount);
    const unsigned char *take(int size);
    bool readGeneralWordInteger(std::int64_t &value);
    // The bytes of the body from bodyOffset into memory, the file's place left as it was: any
    // thread may call it. False when the file holds fewer.
    bool readAt(std::size_t bodyOffset, unsigned char *into, std::size_t byteCount) const;
    // Room for byteCount bytes of piece buffers, kept for the body's later runs of pieces.
    // It lies on huge pages: fresh small pages for each run of a load cost more than its
    // reading. Throws std::bad_alloc.
    unsigned char *pieceBuffers(std::size_t byteCount);
    // With fewer than byteCount bytes at hand: those moved to the front of the buffer and the
    // next block read after them, the buffer grown first where byteCount would not fit; a
    // short read ends the body.
    void readNextBlock(std::size_t byteCount);

    const unsigned char *m_p;
    const unsigned char *m_windowBegin; // the first byte at hand or passed in this block
    const unsigned char *m_end;         // the end of the bytes at hand
    std::size_t m_windowOffset = 0;     // the body offset of m_windowBegin
    std::size_t m_size;                 // of the whole body
    bool m_swap;
    QFileDevice *m_file = nullptr; // null for a body in memory
    std::int64_t m_fileStart = 0;  // where the body starts in the file
    std::size_t m_blockBytes = 0;
    std::size_t m_pieceBytes = 0;
    Platform::UnwrittenList<unsigned char> m_buffer; // every byte is read in before it is read
    struct FreeMemory
    {
        void operator()(unsigned char *memory) const { std::free(memory); }
    };
    std::unique_ptr<unsigned char, FreeMemory> m_pieceBuffers;
    std::size_t m_pieceBuffersBytes = 0;
};

template <typename T, typename Result>
std::vector<T> PlyBody::eachPieceGives(std::size_t count, std::size_t itemSize, Result result)
{
    const std::size_t perPiece = std::max<std::size_t>(1, (m_file ? m_pieceBytes : PieceBytes) / itemSize);
    const std::size_t pieceBytes = perPiece * itemSize;
    const std::size_t pieces = (count + perPiece - 1) / perPiece;
    std::vector<T> results(pieces);
    if (pieces == 0)
        return results;
    std::vector<char> read(pieces, 0);
    const std::size_t start = offset();
    const Parallel::Blocks blocks = Parallel::blocksFor(pieces, Parallel::WholeBlock, PiecesPerThread);
    unsigned char *buffers = m_file ? pieceBuffers(blocks.count() * pieceBytes) : nullptr;
    Parallel::forEachBlock(blocks, [&](std::size_t block, std::size_t begin, std::size_t end) {
        for (std::size_t piece = begin; piece < end; ++piece) {
            const std::size_t first = piece * perPiece;
            const std::size_t last = std::min(count, first + perPiece);
            const unsigned char *items = m_p + first * itemSize;
            if (m_file) {
                unsigned char *buffer = buffers + block * pieceBytes;
                if (!readAt(start + first * itemSize, buffer, (last - first) * itemSize))
                    continue;
                items = buffer;
            }
            results[piece] = result(items, first, last);
            read[piece] = 1;
        }
    });
    results.resize(std::size_t(std::find(read.begin(), read.end(), char(0)) - read.begin()));
    return results;
}
