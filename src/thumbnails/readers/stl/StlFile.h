#pragma once

#include "PrimitiveSink.h"
#include "ReaderBounds.h"
#include "StreamContent.h"
#include "ThumbnailCamera.h"

#include <array>
#include <cstdint>
#include <vector>

// The triangle reader of the STL thumbnails: a reader of its own, narrower than the
// program's. The binary form is drawn straight from the content as read (never copied or
// parsed), the text form is parsed once into facets. Both gather the box and its centre;
// the triangles are drawn with their stored normals.
//
// Binary or text: content whose length is exactly 84 + 50 × the count at offset 80 is
// binary whatever its bytes; otherwise it is binary when one of its first 99 bytes (fewer
// in shorter content) is 0x80 or more. A binary record at offset r = 84 + 50k is drawn
// while r + 48 is below the length, whatever the count says; content under 132 bytes is
// not valid.
//
// The text form is read word by word, keywords without regard to case: it opens with
// "solid"; a facet is "normal" and three numbers, two words passed over ("outer loop"), and
// three times "vertex" with three numbers; every other word is passed over. A missing
// keyword, a read that fails, a word running to the very end of the text, a keyword over
// 255 or a number over 31 characters ends the parse as a malformed facet: the facets before
// it are kept. It is valid when it holds a facet.
//
// The box grows by the readers' rule (ReaderBounds.h), vertex by vertex, from the start
// values.
class StlFile
{
public:
    // The normal, then vertex 1, 2 and 3.
    using Facet = std::array<float, 12>;

    virtual ~StlFile() = default;

    // The stream's content in place of what was held, and the binary flag by the rule above.
    // False when the stream cannot be read (StreamContent::load).
    bool readStream(IStream *stream);
    bool isBinary() const;
    // The box, centre and validity of the binary form.
    void prepareForRenderBinary();
    // The text form into facets, with box, centre and validity; the content is freed. The
    // valid flag.
    bool prepareForRenderAscii();
    void render(PrimitiveSink &sink) const;
    void renderBinary(PrimitiveSink &sink) const;
    void renderAscii(PrimitiveSink &sink) const;

    bool binary() const { return m_binary; }
    bool valid() const { return m_valid; }
    const std::vector<Facet> &facets() const { return m_facets; }
    const float *minCoord() const { return m_min; }
    const float *maxCoord() const { return m_max; }
    const float *centre() const { return m_centre; }
    ThumbnailBounds bounds() const;

    // Binary records: from this offset, this many bytes apart.
    static constexpr std::uint32_t FirstRecord = 84;
    static constexpr std::uint32_t RecordSize = 50;
    // The least binary content that is valid.
    static constexpr std::uint32_t MinimumBinaryLength = 132;

private:
    void startBounds();
    void growBounds(const float *corners);
    void setCentre();
    bool parseText(const char *text, std::size_t length);

    bool m_binary = true;
    bool m_valid = false;
    StreamContent m_content;
    float m_min[3] = {RangeStartMin, RangeStartMin, RangeStartMin};
    float m_max[3] = {RangeStartMax, RangeStartMax, RangeStartMax};
    float m_centre[3] = {0, 0, 0};
    std::vector<Facet> m_facets;
};
