#include "SlcFile.h"

#include "TextWords.h"
#include "Trace.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace {

constexpr unsigned char SlcHeaderEnd = 0x1A;
constexpr std::size_t SlcReservedBytes = 256;
constexpr std::size_t SlcSampleEntryBytes = 16;
constexpr std::uint32_t SlcEndMark = 0xFFFFFFFFu;
// Numbers of the text form longer than this are not numbers.
constexpr std::size_t SlcTextWordLimit = 255;

// Where the data after the header and the reserved bytes begins, clamped to the content;
// length when there is no 0x1A byte.
std::size_t slcDataStart(const unsigned char *data, std::size_t length, bool &hasHeader)
{
    const auto *end = std::find(data, data + length, SlcHeaderEnd);
    hasHeader = end != data + length;
    if (!hasHeader)
        return length;
    return std::min(std::size_t(end - data) + 1 + SlcReservedBytes, length);
}

// Little-endian values of the binary form, read by position; the caller has made sure the
// bytes are there.
std::uint32_t slcUint32(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
           | std::uint32_t(bytes[3]) << 24;
}

float slcFloat(const unsigned char *bytes)
{
    const std::uint32_t bits = slcUint32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The words of the text form as the numbers it holds; a word that is no such number, or
// the end of the words, fails the read.
class SlcTextNumbers
{
public:
    SlcTextNumbers(const char *text, std::size_t length) : m_words(text, length) {}

    bool atEnd() { return m_words.atEnd(); }
    std::size_t remaining() const { return m_words.remaining(); }
    bool next(float &value)
    {
        std::string_view word;
        return nextWord(word) && wholeWordToFloat(word, value);
    }
    bool next(std::uint32_t &value)
    {
        std::string_view word;
        return nextWord(word) && wholeWordToUnsigned(word, value);
    }

private:
    bool nextWord(std::string_view &word)
    {
        const TextWords::Read read = m_words.next(word, SlcTextWordLimit);
        return read == TextWords::Read::Word || read == TextWords::Read::WordAtEnd;
    }

    TextWords m_words;
};

} // namespace

bool SlcFile::readStream(IStream *stream)
{
    if (!stream || !m_content.load(*stream))
        return false;
    m_binary = isBinary();
    trace("Data len: %1 \n", m_content.length());
    return true;
}

bool SlcFile::isBinary() const
{
    const unsigned char *data = m_content.data();
    const std::size_t length = m_content.length();
    const auto *headerEnd = std::find(data, data + length, SlcHeaderEnd);
    if (headerEnd == data + length)
        return false;
    const std::size_t reservedEnd = std::size_t(headerEnd - data) + 1 + SlcReservedBytes;
    if (reservedEnd > length)
        return true;
    // The 100 bytes after, a short read leaving zeros; the last of them is not looked at.
    const std::size_t looked = std::min<std::size_t>(99, length - reservedEnd);
    return std::any_of(data + reservedEnd, data + reservedEnd + looked, [](unsigned char c) { return c >= 0x80; });
}

ThumbnailBounds SlcFile::bounds() const
{
    ThumbnailBounds box{};
    for (int i = 0; i < 3; ++i) {
        box.min[i] = m_minCoord[i];
        box.max[i] = m_maxCoord[i];
        box.centre[i] = midpoint(m_minCoord[i], m_maxCoord[i]);
    }
    return box;
}

void SlcFile::startLayers()
{
    m_layers.clear();
    m_minCoord[0] = m_minCoord[1] = RangeStartMin;
    m_maxCoord[0] = m_maxCoord[1] = RangeStartMax;
    m_minCoord[2] = m_maxCoord[2] = 0;
    m_hasBoundary = false;
    m_lastBoundaryZ = 0;
}

void SlcFile::addBoundary(Layer &layer, Boundary boundary)
{
    float min[2] = {RangeStartMin, RangeStartMin};
    float max[2] = {RangeStartMax, RangeStartMax};
    for (std::size_t i = 0; i < boundary.points.size(); ++i)
        lowerOrRaise(boundary.points[i], min[i % 2], max[i % 2]);
    for (int axis = 0; axis < 2; ++axis) {
        m_minCoord[axis] = std::min(m_minCoord[axis], min[axis]);
        m_maxCoord[axis] = std::max(m_maxCoord[axis], max[axis]);
    }
    m_hasBoundary = true;
    m_lastBoundaryZ = boundary.z;
    layer.push_back(std::move(boundary));
}

void SlcFile::addLayer(Layer layer, float z, std::uint32_t index, bool keepEmpty)
{
    // A layer without boundaries is dropped from the binary form, and still counts: the
    // box's lowest z then comes from no layer.
    if (layer.empty() && !keepEmpty)
        return;
    if (index == 0 && std::isfinite(z))
        m_minCoord[2] = z;
    m_layers.push_back(std::move(layer));
}

void SlcFile::finishLayers()
{
    if (m_hasBoundary && std::isfinite(m_lastBoundaryZ))
        m_maxCoord[2] = m_lastBoundaryZ;
}

bool SlcFile::prepareForRenderBinary()
{
    trace("prepareForRenderBinary: \n");
    startLayers();
    bool ended = false;
    try {
        ended = readBinary(m_content.data(), m_content.length());
    } catch (const std::bad_alloc &) {
        trace("_nlayer.push_back(_layer); \n");
    }
    finishLayers();
    m_content.release();
    return ended;
}

bool SlcFile::readBinary(const unsigned char *data, std::size_t length)
{
    bool hasHeader = false;
    std::size_t at = slcDataStart(data, length, hasHeader);
    if (at >= length)
        return false;
    // The sample table: its count is one unsigned byte, its entries are passed over.
    const std::size_t entries = data[at++];
    at += std::min(entries * SlcSampleEntryBytes, length - at);
    for (std::uint32_t index = 0;; ++index) {
        if (length - at < 8) {
            trace("end file");
            return false;
        }
        const float z = slcFloat(data + at);
        const std::uint32_t boundaries = slcUint32(data + at + 4);
        at += 8;
        if (boundaries == SlcEndMark)
            return true;
        Layer layer;
        for (std::uint32_t b = 0; b < boundaries; ++b) {
            // A boundary the bytes left cannot hold ends the reading with what was read.
            if (length - at < 8 || (length - at - 8) / 8 < slcUint32(data + at)) {
                addLayer(std::move(layer), z, index, false);
                trace("end file");
                return false;
            }
            const std::uint64_t vertices = slcUint32(data + at);
            at += 8;
            Boundary boundary;
            boundary.z = z;
            boundary.points.resize(std::size_t(vertices * 2));
            for (std::size_t i = 0; i < boundary.points.size(); ++i)
                boundary.points[i] = slcFloat(data + at + 4 * i);
            at += std::size_t(vertices * 8);
            addBoundary(layer, std::move(boundary));
        }
        addLayer(std::move(layer), z, index, false);
    }
}

void SlcFile::prepareForRenderAscii()
{
    trace("prepareForRenderAscii\n");
    startLayers();
    try {
        readText(reinterpret_cast<const char *>(m_content.data()), m_content.length());
    } catch (const std::bad_alloc &) {
        trace("_nlayer.push_back(_layer); \n");
    }
    finishLayers();
    m_content.release();
}

void SlcFile::readText(const char *text, std::size_t length)
{
    bool hasHeader = false;
    const std::size_t start =
        slcDataStart(reinterpret_cast<const unsigned char *>(text), length, hasHeader);
    SlcTextNumbers numbers(text + (hasHeader ? start : 0), length - (hasHeader ? start : 0));
    if (hasHeader) {
        std::uint32_t entries = 0;
        float value = 0;
        if (!numbers.next(entries))
            return;
        for (std::uint64_t i = 0; i < std::uint64_t(entries) * 4; ++i)
            if (!numbers.next(value))
                return;
    }
    for (std::uint32_t index = 0; !numbers.atEnd(); ++index) {
        float z = 0;
        std::uint32_t boundaries = 0;
        if (!numbers.next(z) || !numbers.next(boundaries) || boundaries == SlcEndMark)
            return;
        trace("numBoundaries: %1  \n", boundaries);
        Layer layer;
        for (std::uint32_t b = 0; b < boundaries; ++b) {
            std::uint32_t vertices = 0, gaps = 0;
            Boundary boundary;
            boundary.z = z;
            bool complete = numbers.next(vertices) && numbers.next(gaps);
            // Each point takes at least four bytes of text (two digits, two separators).
            boundary.points.reserve(2 * std::min<std::size_t>(vertices, numbers.remaining() / 4));
            for (std::uint32_t v = 0; complete && v < vertices; ++v) {
                float x = 0, y = 0;
                complete = numbers.next(x) && numbers.next(y);
                boundary.points.push_back(x);
                boundary.points.push_back(y);
            }
            // Numbers that run out within a boundary end the reading; the boundaries read
            // before it stay.
            if (!complete) {
                addLayer(std::move(layer), z, index, true);
                return;
            }
            addBoundary(layer, std::move(boundary));
        }
        addLayer(std::move(layer), z, index, true);
    }
}

void SlcFile::render(PrimitiveSink &sink) const
{
    trace("Render object\n");
    for (const Layer &layer : m_layers)
        for (const Boundary &boundary : layer)
            sink.lineStrip(boundary.points.data(), boundary.points.size() / 2, boundary.z);
    sink.finish();
    trace("Render object end\n");
}
