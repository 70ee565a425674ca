#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The body of a PLY file in memory, read from front to back: binary values in either byte
// order, or whitespace-separated words of text. Every read checks the bytes left, so a
// short body ends in a failed read, never past the end.
class PlyBody
{
public:
    PlyBody(const unsigned char *begin, const unsigned char *end, bool swapBytes)
        : m_p(begin), m_begin(begin), m_end(end), m_swap(swapBytes)
    {
    }

    std::size_t bytesLeft() const { return std::size_t(m_end - m_p); }
    std::size_t offset() const { return std::size_t(m_p - m_begin); }
    // The next byte, for a reader that takes a run of items in place before passing it.
    const unsigned char *current() const { return m_p; }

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
    const unsigned char *take(int size);
    bool readGeneralWordInteger(std::int64_t &value);

    const unsigned char *m_p;
    const unsigned char *m_begin;
    const unsigned char *m_end;
    bool m_swap;
};
