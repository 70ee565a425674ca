#include "TextWords.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

bool isWordSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The C locale, so that a decimal point is a point whatever locale the host process set.
locale_t cNumericLocale()
{
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return locale;
}

// The conversion to float of a double, overflow giving an infinity instead of undefined
// behaviour.
float toSinglePrecision(double value)
{
    if (std::isfinite(value) && std::fabs(value) > double(FLT_MAX))
        return std::copysign(INFINITY, float(value > 0 ? 1 : -1));
    return float(value);
}

// The longest leading number of the word and where it ended (its length).
double leadingNumber(std::string_view word, std::size_t &used)
{
    // Numbers longer than this are not numbers a file writes; they read as far as they go.
    char buffer[128];
    const std::size_t length = std::min(word.size(), sizeof buffer - 1);
    std::memcpy(buffer, word.data(), length);
    buffer[length] = '\0';
    char *end = buffer;
    const double value = strtod_l(buffer, &end, cNumericLocale());
    used = std::size_t(end - buffer);
    return value;
}

} // namespace

void TextWords::skipWhitespace()
{
    while (m_next != m_end && isWordSeparator(*m_next))
        ++m_next;
}

bool TextWords::atEnd()
{
    skipWhitespace();
    return m_next == m_end;
}

TextWords::Read TextWords::next(std::string_view &word, std::size_t maxLength)
{
    skipWhitespace();
    const char *start = m_next;
    while (m_next != m_end && !isWordSeparator(*m_next))
        ++m_next;
    word = std::string_view(start, std::size_t(m_next - start));
    if (word.size() > maxLength)
        return Read::TooLong;
    if (word.empty())
        return Read::Nothing;
    return m_next == m_end ? Read::WordAtEnd : Read::Word;
}

float wordToFloat(std::string_view word)
{
    std::size_t used = 0;
    return toSinglePrecision(leadingNumber(word, used));
}

bool wholeWordToFloat(std::string_view word, float &value)
{
    std::size_t used = 0;
    const double number = leadingNumber(word, used);
    if (word.empty() || used != word.size())
        return false;
    value = toSinglePrecision(number);
    return true;
}

bool wholeWordToUnsigned(std::string_view word, std::uint32_t &value)
{
    if (word.empty() || word.size() > 10)
        return false;
    std::uint64_t number = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + std::uint64_t(c - '0');
    }
    if (number > 0xFFFFFFFFu)
        return false;
    value = std::uint32_t(number);
    return true;
}
