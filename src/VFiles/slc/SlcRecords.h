#pragma once

#include "HugePages.h"

#include <cstddef>
#include <cstdint>
#include <string>

class BinaryStreamReader;
class BinaryStreamWriter;
class SliceContour;
class SliceLayer;
class VBaseStream;
struct Matrix4d;

// The binary records of a slice-contour file after its header text and 256 reserved bytes,
// all little-endian: the sample table (a count byte, then entries of four floats: minimum z,
// layer thickness, line-width compensation, reserved), the layers (z, then the boundary
// count; per boundary the vertex count, the gap count and the vertices as x, y floats) and
// the end (the top z and the count 0xFFFFFFFF).
class SlcRecords
{
public:
    static constexpr int ReservedBytes = 256;
    static constexpr std::uint32_t EndMark = 0xFFFFFFFFu;
    // The binary sample-table count is one byte.
    static constexpr std::uint32_t MaxSampleEntries = 255;
    static constexpr float LoadBytesPerFileByte = 3.2f;

    // How the body of a file is written, told from its start: text when the 100 bytes that
    // follow the header text and the reserved bytes look like text (FileHandling::isAscii).
    // NoHeaderEnd: the data ends, or runs past the header's longest length, before a 0x1A
    // byte. The stream is left after the bytes looked at.
    enum class Body { Binary, Ascii, NoHeaderEnd };
    static Body bodyOf(VBaseStream &stream);

    // The header text from the stream's position up to and including its first 0x1A byte;
    // false, with why in error, when the data ends first or the header runs past
    // SlcHeader::MaxTextLength bytes.
    static bool readHeaderText(VBaseStream &stream, std::string &text, std::string &error);

    // The box of the vertices of a boundary.
    struct Box
    {
        float minX = 0;
        float minY = 0;
        float maxX = 0;
        float maxY = 0;
    };

    // One boundary into an empty contour: its points in file order, its extents from the box
    // of its vertices (returned in box), the gap count dropped. False, with why in error,
    // when the data ends first or the bytes left cannot hold the vertex count. A vertex
    // that is not a finite number leaves finite false (the boundary is read to its end).
    // Throws std::bad_alloc. readVertices, then makeContour.
    static bool readContour(BinaryStreamReader &in, SliceContour &contour, Box &box, bool &finite,
                            std::string &error);
    // A boundary's vertices as they stand, x and y, written into xy from position used on;
    // used grows by them and count is their number. The list is room, not content: it grows
    // (at least twofold) only when the data arrives and does not fit, so a list kept from
    // boundary to boundary is sized a few times in all. False, with why in error, as
    // readContour. Throws std::bad_alloc.
    static bool readVertices(BinaryStreamReader &in, Platform::UnwrittenList<float> &xy, std::size_t &used,
                             std::uint32_t &count, std::string &error);
    // The count vertices at xy as the points of an empty contour, made in the pool blocks
    // blocks[0, count); box, finite and the extents as readContour gives them. Throws
    // std::bad_alloc before it makes a point, the blocks then left to the caller.
    static void makeContour(const float *xy, std::uint32_t count, void *const *blocks, SliceContour &contour,
                            Box &box, bool &finite);

    // One layer: z (mapped as z · m10 + m14 when a transform is given), the boundary count,
    // then per contour the point count, a gap count of 0 and the points as the contour holds
    // them (mapped by Matrix4d::map2D).
    static void writeLayer(BinaryStreamWriter &out, const SliceLayer &layer, const Matrix4d *transform);
    // A sample table of one entry, for a part sliced layer by layer: minimum z, the
    // thickness, a line-width compensation of 0.004 and 0.
    static void writeSampleTable(BinaryStreamWriter &out, float minZ, float thickness);

    // The memory a load takes: 3.2 bytes per file byte.
    static std::int64_t loadBytesFor(std::int64_t fileSize);
};
