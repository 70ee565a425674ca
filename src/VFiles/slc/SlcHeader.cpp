/*
 * Turns the header text of a slice-contour file into the fields of SlcHeader and back. parseText
 * takes words from HeaderWords, matches keywords in either case and stops at the end byte, whose
 * place gives headerLength; text writes keyword lines and closes with that byte. Both go through
 * the NumericKeywords table, so a row added there is read and written alike.
 */
#include "SlcHeader.h"

#include "Point3d.h"
#include "StlObject.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Only word is raised to upper case, so keyword must be given in capitals: "-unit" matches
// "-UNIT".
bool sameWord(std::string_view word, std::string_view keyword)
{
    return word.size() == keyword.size()
           && std::equal(word.begin(), word.end(), keyword.begin(), [](char a, char b) {
                  // The cast is needed because toupper is undefined for negative values other than
                  // EOF, which a plain char may hold.
                  return std::toupper(static_cast<unsigned char>(a)) == b;
              });
}

// The words of a text, as a stream reads them: runs of characters between white space.
class HeaderWords
{
public:
    explicit HeaderWords(std::string_view text) : m_text(text) {}

    // False at the end of the text, or (with tooLong set) for a word over MaxWord characters.
    bool next(std::string_view &word, bool &tooLong)
    {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && !isBlank(m_text[m_pos]))
            ++m_pos;
        word = m_text.substr(start, m_pos - start);
        tooLong = word.size() > SlcHeader::MaxWord;
        return !word.empty() && !tooLong;
    }
    // The place just after the last word read, before the white space that follows it.
    std::size_t position() const { return m_pos; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Keeps at most N - 1 characters, so the field always ends in a zero byte: in a field of 4,
// "12345" becomes "123".
template <std::size_t N>
void copyCut(char (&field)[N], std::string_view word)
{
    const std::size_t n = std::min(word.size(), N - 1);
    std::memcpy(field, word.data(), n);
    field[n] = '\0';
}

// The whole word as a number (a leading "+" allowed).
bool readNumber(std::string_view word, double &value)
{
    // from_chars accepts no leading plus sign, so it is taken off first.
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops without an error at the first character that does not belong, so "0.5mm" is
    // refused only by the test that the whole word was used.
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

struct NumericKeyword
{
    const char *keyword;
    double SlcHeader::*field;
};

const NumericKeyword NumericKeywords[] = {
    {"-CHORDDEV", &SlcHeader::chordDeviation}, {"-ARCRES", &SlcHeader::arcResolution},
    {"-SURFTOL", &SlcHeader::surfaceTolerance}, {"-GAPTOL", &SlcHeader::gapTolerance},
    {"-MAXGAPFOUND", &SlcHeader::maxGapFound},  {"-EXTLWC", &SlcHeader::lineWidthCompensation},
};

} // namespace

std::string SlcHeader::numberText(double value)
{
    // Room enough for a sign, six digits, a point and an exponent, as in "-1.23457e-308".
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

void SlcHeader::reset()
{
    *this = SlcHeader();
    copyCut(version, "2.0");
}

// Fields are set as their keywords come, so a failure leaves the earlier ones changed. Each false
// answer comes with error filled in.
bool SlcHeader::parseText(std::string_view text, std::string &error)
{
    HeaderWords words(text);
    std::string_view word;
    bool tooLong = false;
    const auto nextWord = [&]() {
        if (words.next(word, tooLong))
            return true;
        error = tooLong ? "a header word is longer than " + std::to_string(MaxWord) + " characters"
                        : "the header text ends before its end byte 0x1A";
        return false;
    };
    while (nextWord()) {
        // The end byte is recognised only as the first character of a word, and the length runs to
        // the end of that word.
        if (static_cast<unsigned char>(word.front()) == EndByte) {
            headerLength = static_cast<std::uint32_t>(words.position());
            return true;
        }
        // A copy of the view, because nextWord puts the keyword's value into word while keyword is
        // still compared.
        const std::string_view keyword = word;
        if (sameWord(keyword, "-SLCVER") || sameWord(keyword, "-PACKAGE")) {
            if (!nextWord())
                return false;
            if (sameWord(keyword, "-SLCVER"))
                copyCut(version, word);
            else
                copyCut(package, word);
        } else if (sameWord(keyword, "-UNIT")) {
            if (!nextWord())
                return false;
            // Any word other than MM counts as inches.
            unit = sameWord(word, "MM") ? 0 : 1;
        } else if (sameWord(keyword, "-TYPE")) {
            if (!nextWord())
                return false;
            type = sameWord(word, "PART") ? 0 : sameWord(word, "SUPPORT") ? 1 : 2;
        } else {
            // A word that matches nothing is passed over: of "-PACKAGE My Tool" the field keeps
            // "My", and "Tool" falls through here.
            for (const NumericKeyword &numeric : NumericKeywords) {
                if (!sameWord(keyword, numeric.keyword))
                    continue;
                if (!nextWord())
                    return false;
                if (!readNumber(word, this->*numeric.field)) {
                    error = std::string(numeric.keyword) + " is followed by \"" + std::string(word.substr(0, 40))
                            + "\", which is no number";
                    return false;
                }
            }
        }
    }
    return false;
}

std::string SlcHeader::text(const StlObject *object, const char *lineEnd) const
{
    Point3d min;
    Point3d max;
    if (object) {
        object->getBoundingBoxMin(min);
        object->getBoundingBoxMax(max);
    }
    std::string out;
    const auto line = [&](const char *keyword, const std::string &value) {
        out += keyword;
        out += ' ';
        out += value;
        out += lineEnd;
    };
    // strnlen stops at the end of the array, should the field hold no zero byte.
    line("-SLCVER", std::string(version, strnlen(version, sizeof version)));
    line("-UNIT", unit != 0 ? "INCH" : "MM");
    line("-TYPE", type != 0 ? "SUPPORT" : "PART");
    line("-PACKAGE", "Velmora");
    line("-EXTENTS", numberText(min.x) + ',' + numberText(max.x) + ' ' + numberText(min.y) + ',' + numberText(max.y) + ' '
                         + numberText(min.z) + ',' + numberText(max.z));
    // A value of 0 gets no line.
    for (const NumericKeyword &numeric : NumericKeywords)
        if (this->*numeric.field != 0)
            line(numeric.keyword, numberText(this->*numeric.field));
    // Comes right after a line end, so it opens a word of its own, as parseText requires.
    out += static_cast<char>(EndByte);
    return out;
}
