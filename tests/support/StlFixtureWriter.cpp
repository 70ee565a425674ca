/*
 * Lays out facet records as binary STL, copied to fixed offsets in a presized buffer, or as text
 * appended facet by facet.
 */
#include "StlFixtureWriter.h"

#include <algorithm>
#include <cstring>

QByteArray binaryStl(const std::vector<StlFacetRecord> &facets, const char *header, std::int64_t declared)
{
    constexpr int HeaderBytes = 80, RecordBytes = 50;
    // Starting from zeros leaves the header padding and each record's last two bytes already set.
    // Two facets take 80 + 4 + 100 = 184 bytes.
    QByteArray bytes(HeaderBytes + 4 + RecordBytes * int(facets.size()), '\0');
    if (header)
        std::memcpy(bytes.data(), header, std::min<std::size_t>(HeaderBytes, std::strlen(header)));
    // A declared count may differ from the records written; a negative one means the real number.
    // The low byte goes first: 258 is stored as 2, 1, 0, 0.
    const auto count = std::uint32_t(declared < 0 ? std::int64_t(facets.size()) : declared);
    for (int i = 0; i < 4; ++i)
        bytes[HeaderBytes + i] = char((count >> (8 * i)) & 0xff);
    char *record = bytes.data() + HeaderBytes + 4;
    for (const StlFacetRecord &facet : facets) {
        std::memcpy(record, facet.data(), sizeof facet);
        record += RecordBytes;
    }
    return bytes;
}

QByteArray textStl(const std::vector<StlFacetRecord> &facets, const char *name)
{
    QByteArray text = QByteArray("solid ") + name + "\n";
    const auto triple = [](const float *v) {
        return QByteArray::number(v[0]) + ' ' + QByteArray::number(v[1]) + ' ' + QByteArray::number(v[2]);
    };
    for (const StlFacetRecord &facet : facets) {
        text += "  facet normal " + triple(&facet[0]) + "\n    outer loop\n";
        // Corner c starts at float 3 * c, behind the normal in floats 0 to 2.
        for (int c = 1; c <= 3; ++c)
            text += "      vertex " + triple(&facet[3 * c]) + "\n";
        text += "    endloop\n  endfacet\n";
    }
    return text + "endsolid " + name + "\n";
}
