#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class StlObject;

// The header record of a slice-contour file. Its text form is lines of a keyword, a blank and
// a value, ended by the byte 0x1A; keywords and the words MM, PART and SUPPORT are compared
// without regard to case.
struct SlcHeader
{
    static constexpr unsigned char EndByte = 0x1A;
    // Both variants end the header text within this many bytes; a longer one is refused.
    static constexpr std::size_t MaxTextLength = 2048;
    // A header word is at most this long; a longer one is refused.
    static constexpr std::size_t MaxWord = 2047;

    char version[32] = {}; // 31 characters and a terminating zero
    std::uint32_t unit = 0; // 0 millimetres, 1 inches
    std::uint32_t type = 0; // 0 part, 1 support, 2 other
    char package[80] = {};
    double chordDeviation = 0;
    double arcResolution = 0;
    double surfaceTolerance = 0;
    double gapTolerance = 0;
    double maxGapFound = 0;
    double lineWidthCompensation = 0;
    // Bytes of the header text up to the end of its 0x1A word: where the reserved bytes start.
    std::uint32_t headerLength = 0;

    // Everything cleared, version "2.0": millimetres, a part.
    void reset();

    // Reads the keywords of the text into this record, which is not cleared first:
    // "-SLCVER" and "-PACKAGE" take one word each (cut to their fields), "-UNIT" one word
    // (MM gives 0, any other 1), "-TYPE" one word (PART 0, SUPPORT 1, any other 2), the six
    // numeric keywords a number each; "-EXTENTS" and any other word are passed over. The
    // header ends with the first word that begins with 0x1A, and headerLength becomes the
    // length of the text up to the end of that word. False, with why in error, when the text
    // ends first, a numeric keyword is not followed by a number or a word is longer than
    // MaxWord.
    bool parseText(std::string_view text, std::string &error);

    // The header lines, each ended by lineEnd, then the byte 0x1A: version, unit, type, the
    // package "Velmora", the extents of the object's box (untransformed; zeros without an
    // object), then the six numeric values that are not 0. Numbers as C's %g writes them
    // (six significant digits, exponent form when needed), whatever the locale.
    std::string text(const StlObject *object, const char *lineEnd) const;

    // A number as the header and the text body write it: as C's %g (six significant digits,
    // exponent form when needed), whatever the locale.
    static std::string numberText(double value);
};
