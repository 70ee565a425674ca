#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VBaseStream;

// Reads the numbers of a text slice-contour body from a stream a large block at a time:
// words separated by white space, each a number. Counts are unsigned decimal numbers,
// heights and coordinates floats in any form C reads without a locale ("nan" and "inf"
// included; the caller decides what to do with them). It only reads forward.
class SlcTextReader
{
public:
    enum class Result {
        Number, // a number was read
        End,    // the data ended before the word
        Bad,    // the word is no number of the kind asked for, or longer than any number
    };

    static constexpr std::size_t MaxNumberLength = 64;

    // Reads from the stream's current position; blockSize (at least 64 bytes) is for tests.
    explicit SlcTextReader(VBaseStream &stream, std::size_t blockSize = std::size_t(1) << 20);

    Result readCount(std::uint32_t &value);
    Result readFloat(float &value);
    // Bytes handed out as words or the white space before them, so far.
    std::int64_t consumed() const { return m_consumed; }
    // The last word read (cut to MaxNumberLength), for the log.
    const std::string &lastWord() const { return m_word; }

private:
    // The next word into m_word: Number when there is one, End at the end of the data, Bad
    // for a word too long.
    Result nextWord();
    bool refill();
    void take(std::size_t bytes);
    const char *blockEnd() const { return m_block.data() + m_end; }

    VBaseStream &m_stream;
    std::vector<char> m_block;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_ended = false;
    std::int64_t m_consumed = 0;
    std::string m_word;
};
