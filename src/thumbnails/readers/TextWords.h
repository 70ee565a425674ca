#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Whitespace-separated words of a text, read as a C++ stream extracts them: blanks, tabs,
// line ends, vertical tabs and form feeds separate words. A read finds a word, or a word
// that runs to the very end of the text (where the extraction sets the stream's end state,
// which some readers take as a failure), or nothing; a word longer than the limit the
// caller gives is reported as such, without anything being copied.
class TextWords
{
public:
    TextWords(const char *text, std::size_t length) : m_next(text), m_end(text + length) {}

    enum class Read { Word, WordAtEnd, Nothing, TooLong };
    // The next word into word.
    Read next(std::string_view &word, std::size_t maxLength);
    // Whether nothing but whitespace, or nothing at all, is left.
    bool atEnd();
    // The bytes not read yet.
    std::size_t remaining() const { return std::size_t(m_end - m_next); }

private:
    void skipWhitespace();

    const char *m_next;
    const char *m_end;
};

// A word as the C library's decimal conversion reads it (the longest leading part that is
// a number, in the C locale whatever the process's locale; 0 when none), then made single
// precision: beyond the float range it is an infinity of its sign.
float wordToFloat(std::string_view word);
// True with the value when the whole word is a decimal number in float range or beyond
// (then infinite); false when any of it is not part of the number.
bool wholeWordToFloat(std::string_view word, float &value);
// True with the value when the whole word is an unsigned decimal number below 2^32.
bool wholeWordToUnsigned(std::string_view word, std::uint32_t &value);
