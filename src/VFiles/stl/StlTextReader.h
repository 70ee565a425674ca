#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class VBaseStream;

// One facet as the mesh intake takes it: normal x, y, z, then corners 1, 2 and 3, each x, y, z.
using StlFacetRecord = std::array<float, 12>;

// Reads up to byteCount bytes and answers how many arrived. The streams say only whether all
// of them did, so a short read is measured by how far the position moved; ended is set then.
std::size_t readAvailable(VBaseStream &stream, void *buffer, std::size_t byteCount, bool &ended);

// Reads the body of an ASCII STL file from a stream, a large block at a time.
//
// The text is a sequence of words separated by white space; keywords are compared without
// regard to case. A facet is "normal" nx ny nz "outer" "loop" and three times "vertex" x y z;
// words outside a facet other than "normal" and "endsolid" are passed over, so "facet",
// "endloop", "endfacet" and the solid's name need not be there. A keyword longer than
// MaxWordLength or a number longer than MaxNumberLength is refused as a parse error.
class StlTextReader
{
public:
    enum class Result {
        Facet,       // a complete facet was read
        EndSolid,    // the word "endsolid"
        EndOfData,   // the data ended between facets
        BrokenFacet, // a facet broke off: a wrong word, or the data ended inside it
        WordTooLong, // a word longer than the limits: the text is refused from there on
    };

    static constexpr std::size_t MaxWordLength = 255;
    static constexpr std::size_t MaxNumberLength = 27;
    static constexpr std::size_t DefaultBlockSize = std::size_t(1) << 20;

    // Reads from the stream's current position; blockSize (at least 1 KiB) is for tests.
    explicit StlTextReader(VBaseStream &stream, std::size_t blockSize = DefaultBlockSize);

    // Whether the first word is "solid" (in any case, and not run on into a name), after a
    // UTF-8 byte-order mark when the text starts with one. Call it first.
    bool readSolidKeyword();
    // The next facet, or why there is none.
    Result nextFacet(StlFacetRecord &facet);
    // After "endsolid": whether the rest of the text opens another solid.
    bool findAnotherSolid();
    // Bytes of the stream taken up so far, for progress and log lines.
    std::int64_t bytesConsumed() const;

    // A number word converted as the C library's atof does (a word that is not a number gives
    // 0; "nan" and "inf" give those values), narrowed to single precision, independent of the
    // locale.
    static float parseNumber(std::string_view word);
    static bool isKeyword(std::string_view word, std::string_view lowerCaseKeyword);

private:
    enum class WordStatus { Word, End, TooLong };

    void skipByteOrderMark();
    WordStatus nextWord(std::string_view &word, std::size_t maxLength);
    Result readFacetBody(StlFacetRecord &facet);
    Result readNumbers(float *values);
    Result expectKeyword(std::string_view lowerCaseKeyword);
    bool refill();

    VBaseStream &m_stream;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0; // first unread byte of m_buffer
    std::size_t m_end = 0;   // end of the bytes held
    std::int64_t m_bytesRead = 0;
    bool m_dataEnded = false;
};
