#include "SplitPartFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::size_t AllBuffers = std::size_t(16) << 20;
constexpr std::size_t LeastBuffer = 4096;
constexpr std::size_t LargestBuffer = std::size_t(1) << 20;

} // namespace

namespace {

constexpr int SignificantDigits = 6;
constexpr std::uint32_t LowestSixDigits = 100000;
constexpr std::uint32_t BeyondSixDigits = 1000000;
// Powers of ten that a double holds exactly.
constexpr double ExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int LargestExactPower = 22;
// Scaled values this close to a rounding tie may have been rounded the wrong way by the
// one inexact step; they take the general conversion.
constexpr double TieMargin = 1e-6;

// The six significant digits of magnitude (finite, above 0) and its decimal exponent
// once rounded to them; false where the quick way cannot be trusted.
bool sixDigitsOf(double magnitude, std::uint32_t &digits, int &exponent)
{
    exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    // log10 may be one off next to a power of ten: try the neighbour too.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int shift = SignificantDigits - 1 - exponent;
        if (shift > LargestExactPower || -shift > LargestExactPower)
            return false;
        const double scaled = shift >= 0 ? magnitude * ExactPowers[shift] : magnitude / ExactPowers[-shift];
        const double whole = std::floor(scaled);
        if (std::fabs(scaled - whole - 0.5) < TieMargin)
            return false;
        digits = static_cast<std::uint32_t>(scaled - whole > 0.5 ? whole + 1 : whole);
        if (digits >= BeyondSixDigits) {
            if (whole >= BeyondSixDigits) {
                ++exponent;
                continue;
            }
            // Rounded up to the next power of ten.
            digits /= 10;
            ++exponent;
            return true;
        }
        if (digits >= LowestSixDigits)
            return true;
        --exponent;
    }
    return false;
}

// The digits after the first, without trailing zeros, into text; its end.
char *appendFraction(char *text, const char *digitText, int count)
{
    while (count > 0 && digitText[count - 1] == '0')
        --count;
    if (count == 0)
        return text;
    *text++ = '.';
    for (int i = 0; i < count; ++i)
        *text++ = digitText[i];
    return text;
}

// printf's "%g" from six significant digits and the exponent: fixed notation for
// exponents from −4 to 5, else d.ddddde±XX, trailing zeros and a bare point left out.
char *writeNotation(char *text, std::uint32_t digits, int exponent)
{
    char digitText[SignificantDigits];
    for (int i = SignificantDigits - 1; i >= 0; --i) {
        digitText[i] = char('0' + digits % 10);
        digits /= 10;
    }
    if (exponent < -4 || exponent >= SignificantDigits) {
        *text++ = digitText[0];
        text = appendFraction(text, digitText + 1, SignificantDigits - 1);
        *text++ = 'e';
        *text++ = exponent < 0 ? '-' : '+';
        const int size = exponent < 0 ? -exponent : exponent;
        if (size >= 100)
            *text++ = char('0' + size / 100);
        *text++ = char('0' + size / 10 % 10);
        *text++ = char('0' + size % 10);
        return text;
    }
    if (exponent < 0) {
        *text++ = '0';
        *text++ = '.';
        for (int i = -1; i > exponent; --i)
            *text++ = '0';
        int count = SignificantDigits;
        while (digitText[count - 1] == '0')
            --count;
        for (int i = 0; i < count; ++i)
            *text++ = digitText[i];
        return text;
    }
    for (int i = 0; i <= exponent; ++i)
        *text++ = digitText[i];
    return appendFraction(text, digitText + exponent + 1, SignificantDigits - 1 - exponent);
}

} // namespace

void appendDefaultNotation(std::string &out, double value)
{
    char text[32];
    char *end = text;
    std::uint32_t digits = 0;
    int exponent = 0;
    // The general conversion is exact but slow; parts of a split write millions of
    // coordinates, most of which the quick way renders alike.
    if (std::isfinite(value) && value != 0 && sixDigitsOf(std::fabs(value), digits, exponent)) {
        if (value < 0)
            *end++ = '-';
        end = writeNotation(end, digits, exponent);
    } else {
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, SignificantDigits).ptr;
    }
    out.append(text, end);
}

std::size_t SplitPartFile::bufferSizeFor(std::size_t count)
{
    return std::clamp(AllBuffers / std::max<std::size_t>(count, 1), LeastBuffer, LargestBuffer);
}

bool SplitPartFile::open(const QString &path)
{
    m_path = path;
    return m_file.open(path, VStdFile::WriteBinary);
}

void SplitPartFile::appendNumber(double value)
{
    appendDefaultNotation(m_buffer, value);
    if (m_buffer.size() >= m_bufferSize)
        flush();
}

void SplitPartFile::write(const void *bytes, std::size_t byteCount)
{
    m_ok = m_file.write(bytes, static_cast<std::int64_t>(byteCount)) && m_ok;
}

void SplitPartFile::flush()
{
    if (!m_buffer.empty())
        write(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

void SplitPartFile::rewriteAt(std::int64_t offset, const void *bytes, std::size_t byteCount)
{
    flush();
    m_file.size(); // back to the start
    m_ok = m_file.seek(offset) && m_file.write(bytes, static_cast<std::int64_t>(byteCount)) && m_ok;
}

bool SplitPartFile::close()
{
    flush();
    return m_file.close() && m_ok;
}
