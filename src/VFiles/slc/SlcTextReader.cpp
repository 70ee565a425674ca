/*
 * Cuts a stream into words at white space and converts each whole word to a number. Both read
 * calls go through nextWord, which walks the block between m_begin and m_end and refills it when
 * the two meet. A word that crosses blocks is pieced together in m_word.
 */
#include "SlcTextReader.h"

#include "StlTextReader.h"

#include <algorithm>
#include <charconv>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename Number>
SlcTextReader::Result wholeWordAs(const std::string &word, Number &value)
{
    const char *first = word.data();
    const char *last = first + word.size();
    // from_chars accepts no leading plus, so it is skipped here.
    if (first != last && *first == '+')
        ++first;
    const auto result = std::from_chars(first, last, value);
    // The whole word must be used up: "12x", or "1.5" as a count, is Bad.
    return result.ec == std::errc() && result.ptr == last ? SlcTextReader::Result::Number
                                                          : SlcTextReader::Result::Bad;
}

} // namespace

SlcTextReader::SlcTextReader(VBaseStream &stream, std::size_t blockSize)
    : m_stream(stream), m_block(std::max<std::size_t>(blockSize, 64))
{
}

bool SlcTextReader::refill()
{
    if (m_ended)
        return false;
    m_begin = 0;
    m_end = readAvailable(m_stream, m_block.data(), m_block.size(), m_ended);
    return m_end > 0;
}

void SlcTextReader::take(std::size_t bytes)
{
    m_begin += bytes;
    m_consumed += static_cast<std::int64_t>(bytes);
}

SlcTextReader::Result SlcTextReader::nextWord()
{
    m_word.clear();
    for (;;) {
        // A word that runs up to the end of the data still counts.
        if (m_begin == m_end && !refill())
            return m_word.empty() ? Result::End : Result::Number;
        if (m_word.empty()) {
            const char *start = m_block.data() + m_begin;
            const char *text = std::find_if_not(start, blockEnd(), isBlank);
            take(static_cast<std::size_t>(text - start));
            if (m_begin == m_end)
                continue;
        }
        // If a refilled block opens with a blank, the length is 0 and the word already held ends
        // there.
        const char *start = m_block.data() + m_begin;
        const char *stop = std::find_if(start, blockEnd(), isBlank);
        const auto length = static_cast<std::size_t>(stop - start);
        // With 60 characters held and 10 more found, 4 are kept for the log and none of the 10
        // counts as consumed.
        if (m_word.size() + length > MaxNumberLength) {
            m_word.append(start, MaxNumberLength - m_word.size());
            return Result::Bad;
        }
        m_word.append(start, length);
        take(length);
        if (m_begin < m_end)
            return Result::Number; // a blank ends the word
    }
}

SlcTextReader::Result SlcTextReader::readCount(std::uint32_t &value)
{
    const Result word = nextWord();
    return word == Result::Number ? wholeWordAs(m_word, value) : word;
}

SlcTextReader::Result SlcTextReader::readFloat(float &value)
{
    const Result word = nextWord();
    return word == Result::Number ? wholeWordAs(m_word, value) : word;
}
