/*
 * Serves the values of a PLY body in order from a window of bytes, m_p to m_end, which is either
 * the whole body in memory or one block of a file. Binary reads go through bringIn, which calls
 * readNextBlock when the window runs short; the text reads scan the window directly.
 * m_windowOffset ties the window to its place in the body, so offset() and bytesLeft() stay right
 * when the window moves. readAt and pieceBuffers serve the runs of pieces and leave the window
 * alone.
 */
#include "PlyBody.h"

#include "PlyHeader.h"

#include <QFileDevice>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

namespace {

template <typename T>
T valueAt(const unsigned char *bytes, bool swap)
{
    // Copied out rather than cast: a value may stand at any address, and ordered must outlive the
    // memcpy below.
    unsigned char ordered[sizeof(T)];
    if (swap) {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            ordered[i] = bytes[sizeof(T) - 1 - i];
        bytes = ordered;
    }
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The blanks that separate words, looked up: the text readers test every byte.
struct BlankTable
{
    bool blank[256] = {};
    constexpr BlankTable()
    {
        for (const unsigned char c : {' ', '\t', '\n', '\r', '\f', '\v'})
            blank[c] = true;
    }
};
constexpr BlankTable Blanks;

bool isBlank(unsigned char c)
{
    return Blanks.blank[c];
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Integers beyond this are no count or index of any mesh.
constexpr double IntegerLimit = 9.0e18;

} // namespace

PlyBody::PlyBody(QFileDevice &file, std::size_t bodyBytes, bool swapBytes, std::size_t blockBytes,
                 std::size_t pieceBytes)
    : m_size(bodyBytes), m_swap(swapBytes), m_file(&file), m_fileStart(file.pos()),
      m_blockBytes(std::max<std::size_t>(blockBytes, 1)), m_pieceBytes(pieceBytes), m_buffer(m_blockBytes)
{
    // An empty window at body offset 0: the first read finds nothing at hand and fetches a block.
    m_p = m_windowBegin = m_end = m_buffer.data();
}

bool PlyBody::bringIn(std::size_t byteCount)
{
    if (bytesAtHand() >= byteCount)
        return true;
    if (!m_file || byteCount > bytesLeft())
        return false;
    readNextBlock(byteCount);
    // Asked again, since the file may have ended before the bytes the body promised.
    return bytesAtHand() >= byteCount;
}

void PlyBody::readNextBlock(std::size_t byteCount)
{
    const std::size_t atHand = bytesAtHand();
    // Place and offset are taken before the buffer grows or the pointers move: a resize can move
    // the bytes, and offset() is worked out from the old window.
    const std::size_t from = std::size_t(m_p - m_buffer.data());
    m_windowOffset = offset();
    const std::size_t room = atHand + std::max(byteCount, m_blockBytes);
    if (m_buffer.size() < room)
        m_buffer.resize(room);
    std::memmove(m_buffer.data(), m_buffer.data() + from, atHand);
    m_p = m_windowBegin = m_buffer.data();
    m_end = m_p + atHand;
    // A whole block while the body lasts, more when byteCount needs it.
    const std::size_t wanted = std::min(bytesLeft() - atHand, std::max(byteCount - atHand, m_blockBytes));
    // With 5 bytes at hand, 13 asked for and blocks of 1048576, wanted is 1048576 if the body
    // lasts, and the room above is 1048581.
    std::size_t got = 0;
    while (got < wanted) {
        const qint64 read = m_file->read(reinterpret_cast<char *>(m_buffer.data() + atHand + got), qint64(wanted - got));
        if (read <= 0)
            break;
        got += std::size_t(read);
    }
    m_end += got;
    // A file that ends early ends the body where its bytes end.
    if (got < wanted)
        m_size = m_windowOffset + atHand + got;
}

bool PlyBody::readAt(std::size_t bodyOffset, unsigned char *into, std::size_t byteCount) const
{
    const int handle = m_file->handle();
    auto at = static_cast<off_t>(m_fileStart + std::int64_t(bodyOffset));
    while (byteCount > 0) {
        const ssize_t got = ::pread(handle, into, byteCount, at);
        if (got <= 0)
            return false;
        into += got;
        at += got;
        byteCount -= std::size_t(got);
    }
    return true;
}

unsigned char *PlyBody::pieceBuffers(std::size_t byteCount)
{
    constexpr std::size_t HugePage = std::size_t(2) << 20;
    if (byteCount > m_pieceBuffersBytes) {
        // aligned_alloc needs a multiple of the alignment: 3 MiB becomes 4 MiB. What an earlier
        // buffer held is not carried over.
        const std::size_t bytes = (byteCount + HugePage - 1) / HugePage * HugePage;
        m_pieceBuffers.reset(static_cast<unsigned char *>(std::aligned_alloc(HugePage, bytes)));
        m_pieceBuffersBytes = m_pieceBuffers ? bytes : 0;
        if (!m_pieceBuffers)
            throw std::bad_alloc();
        Platform::adviseHugePages(m_pieceBuffers.get(), bytes);
    }
    return m_pieceBuffers.get();
}

const unsigned char *PlyBody::take(int size)
{
    if (size <= 0 || !bringIn(std::size_t(size)))
        return nullptr;
    const unsigned char *at = m_p;
    m_p += size;
    return at;
}

const unsigned char *PlyBody::takeBytes(std::size_t byteCount)
{
    if (!bringIn(byteCount))
        return nullptr;
    const unsigned char *at = m_p;
    m_p += byteCount;
    return at;
}

double PlyBody::numberAt(const unsigned char *at, std::int32_t type) const
{
    // A double holds each of the integer types here exactly, so nothing is lost on the way to
    // integerOf.
    switch (type) {
    case PlyChar: return valueAt<std::int8_t>(at, m_swap);
    case PlyUChar: return valueAt<std::uint8_t>(at, m_swap);
    case PlyShort: return valueAt<std::int16_t>(at, m_swap);
    case PlyUShort: return valueAt<std::uint16_t>(at, m_swap);
    case PlyInt: return valueAt<std::int32_t>(at, m_swap);
    case PlyUInt: return valueAt<std::uint32_t>(at, m_swap);
    case PlyFloat: return valueAt<float>(at, m_swap);
    default: return valueAt<double>(at, m_swap);
    }
}

bool PlyBody::readNumber(std::int32_t type, double &value)
{
    const unsigned char *at = take(typeSize(type));
    if (!at)
        return false;
    value = numberAt(at, type);
    return true;
}

bool PlyBody::integerOf(double number, std::int32_t type, std::int64_t &value)
{
    // Checked before the cast, which is undefined for NaN and for numbers outside 64 bits; value
    // stays untouched on failure.
    if (!std::isfinite(number) || std::fabs(number) > IntegerLimit)
        return false;
    value = static_cast<std::int64_t>(number);
    // uint as its 32-bit pattern too, so that a strip's restart written as uint reads -1.
    if (type == PlyUInt && value > INT32_MAX)
        value -= std::int64_t(1) << 32;
    return true;
}

bool PlyBody::readInteger(std::int32_t type, std::int64_t &value)
{
    double number = 0;
    return readNumber(type, number) && integerOf(number, type, value);
}

bool PlyBody::skip(std::uint64_t count, int size)
{
    // Divided, not multiplied: a huge count from the file could overflow the product.
    if (size <= 0 || count > bytesLeft() / std::size_t(size))
        return false;
    const std::size_t passing = count * std::size_t(size);
    if (passing <= bytesAtHand()) {
        m_p += passing;
        return true;
    }
    // Past the bytes at hand: the file is read on from the body's new place, where it has one.
    const std::size_t to = offset() + passing;
    // Only a body in a file comes here, as one in memory has all its remaining bytes at hand. The
    // length is compared because a seek past the end can succeed.
    const std::int64_t held = std::max<std::int64_t>(m_file->size() - m_fileStart, 0);
    if (std::int64_t(to) > held || !m_file->seek(m_fileStart + std::int64_t(to))) {
        m_size = std::min(m_size, std::size_t(held));
        return false;
    }
    // The window is empty at the new offset, so the next read fetches a block there.
    m_windowOffset = to;
    m_p = m_windowBegin = m_end = m_buffer.data();
    return true;
}

bool PlyBody::nextWord(std::string_view &word)
{
    while (m_p < m_end && isBlank(*m_p))
        ++m_p;
    const unsigned char *start = m_p;
    while (m_p < m_end && !isBlank(*m_p))
        ++m_p;
    word = std::string_view(reinterpret_cast<const char *>(start), std::size_t(m_p - start));
    return !word.empty();
}

bool PlyBody::readWordNumber(double &value)
{
    std::string_view word;
    if (!nextWord(word))
        return false;
    const char *end = word.data() + word.size();
    // from_chars takes no leading plus, which some writers put before positive numbers.
    const char *start = word.size() > 1 && word[0] == '+' ? word.data() + 1 : word.data();
    const auto result = std::from_chars(start, end, value);
    // The whole word has to be used up: 1.5x fails, though 1.5 was read from it.
    return result.ec == std::errc() && result.ptr == end;
}

bool PlyBody::readWordInteger(std::int64_t &value)
{
    // Most words are plain decimal digits, read here; anything else (a sign, a fraction,
    // an exponent, more digits than fit) is read again as the general case.
    const unsigned char *p = m_p;
    while (p < m_end && isBlank(*p))
        ++p;
    const unsigned char *start = p;
    std::uint64_t digits = 0;
    constexpr int MostPlainDigits = 18;
    // p runs ahead while m_p waits, so the general case starts again from the same word. Eighteen
    // digits fit 64 bits; at a nineteenth the loop stops on a digit, not a blank, and the fast
    // path gives up.
    while (p < m_end && isDigit(*p) && p - start < MostPlainDigits)
        digits = 10 * digits + std::uint64_t(*p++ - '0');
    if (p > start && (p == m_end || isBlank(*p))) {
        m_p = p;
        value = static_cast<std::int64_t>(digits);
        return true;
    }
    return readGeneralWordInteger(value);
}

bool PlyBody::readGeneralWordInteger(std::int64_t &value)
{
    std::string_view word;
    if (!nextWord(word))
        return false;
    const char *end = word.data() + word.size();
    const char *start = word.size() > 1 && word[0] == '+' ? word.data() + 1 : word.data();
    // As an integer first, which keeps every digit of a long number; 2.7 stops at the point and is
    // read again as a double, giving 2, and 1e3 gives 1000.
    auto result = std::from_chars(start, end, value);
    if (result.ec == std::errc() && result.ptr == end)
        return true;
    double number = 0;
    result = std::from_chars(start, end, number);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(number) || std::fabs(number) > IntegerLimit)
        return false;
    value = static_cast<std::int64_t>(number);
    return true;
}
