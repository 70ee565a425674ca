/*
 * Cuts a text STL stream into words parted by white space and turns them into facets of twelve
 * floats, the normal and then three corners. A caller reads the "solid" keyword first, then asks
 * for facets until the result is something other than Facet. All words come from nextWord as views
 * into one buffer, which refill shifts and tops up from the stream, so a word holds just until the
 * next one is fetched. Numbers take a quick exact path where they can and from_chars otherwise.
 */
#include "StlTextReader.h"

#include "VBaseStream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

// Blank, tab, line feed, vertical tab, form feed and carriage return, as isspace has them in
// the C locale.
struct WhiteSpaceTable
{
    bool isSpace[256] = {};
    constexpr WhiteSpaceTable()
    {
        for (char c : {' ', '\t', '\n', '\v', '\f', '\r'})
            isSpace[static_cast<unsigned char>(c)] = true;
    }
};
constexpr WhiteSpaceTable WhiteSpace;

bool isWhiteSpace(char c)
{
    // char may be signed, so without the cast a byte of 0x80 or above could index before the start
    // of the table.
    return WhiteSpace.isSpace[static_cast<unsigned char>(c)];
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// from_chars says only "out of range": a negative exponent means the value underflowed.
double outOfRangeValue(const char *first, const char *last)
{
    const bool negative = *first == '-';
    // Searches back from the end for the exponent letter: 1e-400 becomes 0 and -1e400 becomes
    // minus infinity.
    for (const char *c = last; c != first; --c) {
        if (c[-1] == 'e' || c[-1] == 'E') {
            if (c != last && *c == '-')
                return negative ? -0.0 : 0.0;
            break;
        }
    }
    const double infinity = std::numeric_limits<double>::infinity();
    return negative ? -infinity : infinity;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the eight bytes at p are all digits, and then their value (eight digits at once).
bool readEightDigits(const char *p, std::uint32_t &value)
{
    std::uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes); // the host is little-endian: p[0] is the low byte
    const std::uint64_t high = 0xF0F0F0F0F0F0F0F0u;
    const std::uint64_t zeros = 0x3030303030303030u;
    // The first test admits 0x30 to 0x3F; adding 6 lifts 0x3A to 0x3F out of that range, so ':'
    // (0x3A) becomes 0x40 and is turned down.
    if ((bytes & high) != zeros || ((bytes + 0x0606060606060606u) & high) != zeros)
        return false;
    // Neighbours are joined in three steps, multiplying the earlier of two by 10, 100 or 10000 and
    // adding the later: "12345678" becomes 12, 34, 56, 78, then 1234 and 5678, then 12345678.
    bytes = ((bytes & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
    bytes = ((bytes & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
    value = static_cast<std::uint32_t>(((bytes & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32);
    return true;
}

// The usual number of a mesh file, such as -1.23456789e+01, in one pass: with at most 19
// digits, a mantissa below 2^53 and a power of ten up to 22 both operands are exact, so one
// multiplication or division rounds correctly and gives the value from_chars gives. False
// for anything else, which the general parser then takes.
bool parseSimpleNumber(const char *p, const char *const end, double &value)
{
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int exponent = 0;
    for (; p != end && isDigit(*p); ++p, ++digits)
        mantissa = mantissa * 10 + std::uint64_t(*p - '0');
    if (p != end && *p == '.') {
        ++p;
        std::uint32_t eight = 0;
        // Eight more digits on top of 11 make 19, the most that surely fit 64 bits; the length
        // test keeps the eight-byte load inside the word.
        if (end - p >= 8 && digits <= 11 && readEightDigits(p, eight)) {
            // For 1.23456789e+01 the mantissa goes from 1 to 123456789 and the exponent to -8; the
            // e+01 makes it -7, and 123456789 / 1e7 gives 12.3456789.
            mantissa = mantissa * 100000000 + eight;
            p += 8;
            digits += 8;
            exponent -= 8;
        }
        for (; p != end && isDigit(*p); ++p, ++digits, --exponent)
            mantissa = mantissa * 10 + std::uint64_t(*p - '0');
    }
    // A lone sign or point has no digits, and beyond 19 digits the mantissa may have wrapped.
    if (digits == 0 || digits > 19)
        return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negativeExponent = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        if (p == end || end - p > 3)
            return false;
        int power = 0;
        for (; p != end && isDigit(*p); ++p)
            power = power * 10 + (*p - '0');
        exponent += negativeExponent ? -power : power;
    }
    if (p != end || mantissa > (std::uint64_t(1) << 53) || exponent < -22 || exponent > 22)
        return false;
    // Divides for a negative exponent because 1e-7 has no exact double while 1e7 has.
    const double magnitude = exponent < 0 ? double(mantissa) / powersOfTen[-exponent]
                                          : double(mantissa) * powersOfTen[exponent];
    value = negative ? -magnitude : magnitude;
    return true;
}

// Converting a double beyond float's range is undefined, so 1e39 is made infinity here; a NaN
// fails both comparisons and is converted as it is.
float narrowToFloat(double value)
{
    const double largest = std::numeric_limits<float>::max();
    if (value > largest)
        return std::numeric_limits<float>::infinity();
    if (value < -largest)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace

// Until the data ends, nextWord needs more than MaxWordLength bytes in hand to settle a word, so
// the buffer has to be larger than that even for a tiny blockSize.
StlTextReader::StlTextReader(VBaseStream &stream, std::size_t blockSize)
    : m_stream(stream), m_buffer(std::max<std::size_t>(blockSize, 1024))
{
}

// Has to be the first call on a reader, as the byte-order mark is looked for at the start of the
// unread data.
bool StlTextReader::readSolidKeyword()
{
    skipByteOrderMark();
    std::string_view word;
    return nextWord(word, MaxWordLength) == WordStatus::Word && isKeyword(word, "solid");
}

// Editors that save UTF-8 may put the mark EF BB BF before the text.
void StlTextReader::skipByteOrderMark()
{
    static constexpr char Mark[] = "\xEF\xBB\xBF";
    constexpr std::size_t MarkLength = sizeof Mark - 1;
    while (m_end - m_begin < MarkLength && refill()) {
    }
    if (m_end - m_begin >= MarkLength && std::memcmp(m_buffer.data() + m_begin, Mark, MarkLength) == 0)
        m_begin += MarkLength;
}

// Passes over words until "normal", so the solid's name, "facet", "endloop" and "endfacet" need no
// handling of their own.
StlTextReader::Result StlTextReader::nextFacet(StlFacetRecord &facet)
{
    for (;;) {
        std::string_view word;
        const WordStatus status = nextWord(word, MaxWordLength);
        if (status == WordStatus::End)
            return Result::EndOfData;
        if (status == WordStatus::TooLong)
            return Result::WordTooLong;
        if (isKeyword(word, "endsolid"))
            return Result::EndSolid;
        if (isKeyword(word, "normal"))
            return readFacetBody(facet);
    }
}

// Passes over a name repeated behind "endsolid"; an overlong word ends the search with false, as
// the end of the data does.
bool StlTextReader::findAnotherSolid()
{
    std::string_view word;
    while (nextWord(word, MaxWordLength) == WordStatus::Word) {
        if (isKeyword(word, "solid"))
            return true;
    }
    return false;
}

// Bytes still waiting in the buffer are taken off: 65536 read with 1000 unread gives 64536.
std::int64_t StlTextReader::bytesConsumed() const
{
    return m_bytesRead - static_cast<std::int64_t>(m_end - m_begin);
}

float StlTextReader::parseNumber(std::string_view word)
{
    const char *first = word.data();
    const char *const last = first + word.size();
    // atof takes one sign, a plus sign included; from_chars takes only a minus.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-')
            return 0.0f;
    }
    double value = 0;
    if (parseSimpleNumber(first, last, value))
        return narrowToFloat(value);
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::invalid_argument)
        return 0.0f;
    // from_chars leaves value untouched when out of range, so without this 1e400 would come out as
    // 0.
    if (error == std::errc::result_out_of_range)
        value = outOfRangeValue(first, end);
    return narrowToFloat(value);
}

bool StlTextReader::isKeyword(std::string_view word, std::string_view lowerCaseKeyword)
{
    if (word.size() != lowerCaseKeyword.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lowerAscii(word[i]) != lowerCaseKeyword[i])
            return false;
    }
    return true;
}

StlTextReader::WordStatus StlTextReader::nextWord(std::string_view &word, std::size_t maxLength)
{
    for (;;) {
        const char *const data = m_buffer.data();
        std::size_t at = m_begin;
        while (at < m_end && isWhiteSpace(data[at]))
            ++at;
        m_begin = at;
        const std::size_t held = m_end - at;
        // With more than the longest word in hand, or the rest of the data, a word that is
        // allowed lies wholly in the buffer.
        if (held > MaxWordLength || (m_dataEnded && held > 0)) {
            // One character past the limit is enough to tell an overlong word. The word is not
            // consumed, so a further call would meet it again.
            const std::size_t limit = std::min(held, maxLength + 1);
            std::size_t length = 0;
            while (length < limit && !isWhiteSpace(data[at + length]))
                ++length;
            if (length > maxLength)
                return WordStatus::TooLong;
            word = std::string_view(data + at, length);
            m_begin = at + length;
            return WordStatus::Word;
        }
        // A refill that brings nothing sets m_dataEnded, so bytes still held are taken as the last
        // word on the next pass.
        if (!refill() && m_begin == m_end)
            return WordStatus::End;
    }
}

// Starts behind "normal" and leaves "endloop" and "endfacet" for nextFacet to pass over. After a
// failure the record may be partly overwritten.
StlTextReader::Result StlTextReader::readFacetBody(StlFacetRecord &facet)
{
    Result result = readNumbers(&facet[0]);
    if (result == Result::Facet)
        result = expectKeyword("outer");
    if (result == Result::Facet)
        result = expectKeyword("loop");
    for (int corner = 1; corner <= 3 && result == Result::Facet; ++corner) {
        result = expectKeyword("vertex");
        if (result == Result::Facet)
            result = readNumbers(&facet[3 * corner]);
    }
    return result;
}

StlTextReader::Result StlTextReader::readNumbers(float *values)
{
    for (int i = 0; i < 3; ++i) {
        std::string_view word;
        const WordStatus status = nextWord(word, MaxNumberLength);
        if (status == WordStatus::End)
            return Result::BrokenFacet;
        if (status == WordStatus::TooLong)
            return Result::WordTooLong;
        values[i] = parseNumber(word);
    }
    return Result::Facet;
}

StlTextReader::Result StlTextReader::expectKeyword(std::string_view lowerCaseKeyword)
{
    std::string_view word;
    const WordStatus status = nextWord(word, MaxWordLength);
    if (status == WordStatus::TooLong)
        return Result::WordTooLong;
    if (status == WordStatus::End || !isKeyword(word, lowerCaseKeyword))
        return Result::BrokenFacet;
    return Result::Facet;
}

// A failed read does not say how much it delivered, so the positions before and after tell: from
// 5000 to 5300 makes 300 bytes. ended is set but never cleared, so the caller starts it at false.
std::size_t readAvailable(VBaseStream &stream, void *buffer, std::size_t byteCount, bool &ended)
{
    const std::int64_t before = stream.pos();
    if (stream.read(buffer, static_cast<std::int64_t>(byteCount)))
        return byteCount;
    ended = true;
    const std::int64_t after = stream.pos();
    if (before < 0 || after <= before)
        return 0;
    return std::min<std::size_t>(static_cast<std::size_t>(after - before), byteCount);
}

// Moves the unread bytes to the front and reads more behind them; false when nothing came.
bool StlTextReader::refill()
{
    if (m_dataEnded)
        return false;
    const std::size_t held = m_end - m_begin;
    // The two ranges may overlap, hence memmove; m_begin and m_end have to follow the bytes to
    // their new place.
    std::memmove(m_buffer.data(), m_buffer.data() + m_begin, held);
    m_begin = 0;
    m_end = held;
    const std::size_t got = readAvailable(m_stream, m_buffer.data() + held, m_buffer.size() - held, m_dataEnded);
    m_end += got;
    m_bytesRead += static_cast<std::int64_t>(got);
    return got > 0;
}
