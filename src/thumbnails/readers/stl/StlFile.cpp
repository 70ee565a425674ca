/*
 * Turns the content of an STL stream into a bounding box and a run of triangles handed to a
 * PrimitiveSink. readStream comes first and settles binary or text, then the preparation that fits
 * binary(), then render. The binary form is walked twice over the held content, once for the box
 * and once for drawing, so that content must stay loaded until it is drawn. The text form lives on
 * only as facets, since its content is released after the parse.
 */
#include "StlFile.h"

#include "TextWords.h"
#include "Trace.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

namespace {

constexpr std::uint32_t StlCountOffset = 80;
constexpr std::size_t StlBinaryTestBytes = 99;
constexpr std::size_t StlKeywordLimit = 255;
constexpr std::size_t StlNumberLimit = 31;

bool sameKeyword(std::string_view word, std::string_view upper)
{
    if (word.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i] >= 'a' && word[i] <= 'z' ? char(word[i] - 'a' + 'A') : word[i];
        if (c != upper[i])
            return false;
    }
    return true;
}

// The twelve floats of the binary record at offset: normal and three corners.
void stlRecord(const unsigned char *data, std::uint64_t offset, float *values)
{
    // Copied rather than read through a float pointer, because records 50 bytes apart are not all
    // aligned: the second starts at 134, which is no multiple of 4.
    std::memcpy(values, data + offset, 12 * sizeof(float));
}

// The words of the text form: a read fails when it finds nothing or its word runs to the
// end of the text, and a word over the limit fails as well.
class StlTextWords
{
public:
    StlTextWords(const char *text, std::size_t length) : m_words(text, length) {}

    bool keyword(std::string_view &word) { return read(word, StlKeywordLimit); }
    bool number(float &value)
    {
        std::string_view word;
        if (!read(word, StlNumberLimit))
            return false;
        value = wordToFloat(word);
        return true;
    }
    bool atEnd() { return m_words.atEnd(); }

private:
    bool read(std::string_view &word, std::size_t limit) { return m_words.next(word, limit) == TextWords::Read::Word; }

    TextWords m_words;
};

} // namespace

bool StlFile::readStream(IStream *stream)
{
    if (!stream || !m_content.load(*stream))
        return false;
    m_binary = isBinary();
    trace("Data len: %1 \n", m_content.length());
    return true;
}

bool StlFile::isBinary() const
{
    const unsigned char *data = m_content.data();
    const std::uint32_t length = m_content.length();
    // As the program's reader: a length that the count accounts for exactly is binary.
    if (length >= FirstRecord) {
        std::uint32_t count = 0;
        std::memcpy(&count, data + StlCountOffset, sizeof count);
        // Worked in 64 bits, since 50 times a large count would wrap in 32 and could match by
        // accident. A count of 2 calls for 84 + 100 = 184 bytes.
        if (std::uint64_t(length) == FirstRecord + std::uint64_t(RecordSize) * count)
            return true;
    }
    const std::size_t looked = std::min<std::size_t>(length, StlBinaryTestBytes + 1);
    // The last byte of looked is left out, so content of 50 bytes has 49 tested and content of 200
    // has 99. Asking for more than one keeps looked - 1 from wrapping on empty content.
    return looked > 1 && std::any_of(data, data + looked - 1, [](unsigned char c) { return c >= 0x80; });
}

void StlFile::startBounds()
{
    std::fill(m_min, m_min + 3, RangeStartMin);
    std::fill(m_max, m_max + 3, RangeStartMax);
}

void StlFile::growBounds(const float *corners)
{
    // The values run x, y, z for each vertex in turn, so i % 3 is the axis: value 4 is the second
    // vertex's y and goes to entry 1.
    for (int i = 0; i < 9; ++i)
        lowerOrRaise(corners[i], m_min[i % 3], m_max[i % 3]);
}

void StlFile::setCentre()
{
    for (int i = 0; i < 3; ++i)
        m_centre[i] = midpoint(m_min[i], m_max[i]);
}

ThumbnailBounds StlFile::bounds() const
{
    ThumbnailBounds box{};
    std::copy(m_min, m_min + 3, box.min);
    std::copy(m_max, m_max + 3, box.max);
    std::copy(m_centre, m_centre + 3, box.centre);
    return box;
}

void StlFile::prepareForRenderBinary()
{
    startBounds();
    // A preparation decides validity afresh, so that content read after earlier content
    // is never drawn as valid on the strength of what came before.
    m_valid = false;
    const std::uint32_t length = m_content.length();
    if (length < MinimumBinaryLength)
        return;
    float values[12];
    // The bound keeps the 48 bytes that stlRecord copies inside the content: at length 184 the
    // records at 84 and 134 are taken, since 182 < 184, and 184 ends the loop.
    for (std::uint64_t r = FirstRecord; r + 48 < length; r += RecordSize) {
        stlRecord(m_content.data(), r, values);
        growBounds(values + 3);
    }
    setCentre();
    m_valid = true;
    trace("Bounding: %1, %2, %3 : %4, %5, %6\n", m_min[0], m_min[1], m_min[2], m_max[0], m_max[1], m_max[2]);
}

bool StlFile::prepareForRenderAscii()
{
    trace("prepareForRenderAscii\n");
    m_facets.clear();
    startBounds();
    m_valid = false;
    bool opened = false;
    try {
        opened = parseText(reinterpret_cast<const char *>(m_content.data()), m_content.length());
    } catch (const std::bad_alloc &) {
        // A push_back that runs out of memory leaves the earlier facets intact, and it is reached
        // only after the opening word, so the parse counts as opened.
        opened = true;
    }
    m_content.release();
    if (!opened) {
        trace("No begin key\n");
        return false;
    }
    setCentre();
    m_valid = !m_facets.empty();
    trace("Bounding: %1, %2, %3 : %4, %5, %6\n", m_min[0], m_min[1], m_min[2], m_max[0], m_max[1], m_max[2]);
    return m_valid;
}

bool StlFile::parseText(const char *text, std::size_t length)
{
    StlTextWords words(text, length);
    std::string_view word;
    if (!words.keyword(word) || !sameKeyword(word, "SOLID"))
        return false;
    while (!words.atEnd()) {
        if (!words.keyword(word) || sameKeyword(word, "ENDSOLID"))
            break;
        if (!sameKeyword(word, "NORMAL"))
            continue;
        Facet facet;
        bool read = words.number(facet[0]) && words.number(facet[1]) && words.number(facet[2]);
        // "outer loop", not examined.
        read = read && words.keyword(word) && words.keyword(word);
        for (int corner = 0; read && corner < 3; ++corner) {
            read = words.keyword(word) && sameKeyword(word, "VERTEX");
            // Values 0 to 2 hold the normal, so corner 2, axis 1 lands at 3 + 6 + 1 = 10. A failed
            // read ends both loops.
            for (int axis = 0; read && axis < 3; ++axis)
                read = words.number(facet[3 + 3 * corner + axis]);
        }
        if (!read)
            break;
        // Stored before the box grows, so that a failed push_back leaves the box covering just the
        // facets kept.
        m_facets.push_back(facet);
        growBounds(facet.data() + 3);
    }
    return true;
}

void StlFile::render(PrimitiveSink &sink) const
{
    if (m_binary)
        renderBinary(sink);
    else
        renderAscii(sink);
}

void StlFile::renderBinary(PrimitiveSink &sink) const
{
    trace("renderBinary\n");
    const std::uint32_t length = m_content.length();
    float values[12];
    // The same bound as in prepareForRenderBinary, so the triangles drawn are those the box was
    // grown from; change both together.
    for (std::uint64_t r = FirstRecord; r + 48 < length; r += RecordSize) {
        stlRecord(m_content.data(), r, values);
        sink.triangle(values, values + 3);
    }
    sink.finish();
}

void StlFile::renderAscii(PrimitiveSink &sink) const
{
    trace("Render Ascii\n");
    for (const Facet &facet : m_facets)
        sink.triangle(facet.data(), facet.data() + 3);
    sink.finish();
}
