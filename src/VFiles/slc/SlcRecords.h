#pragma once

#include "RecordPool.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    // follow the header text and the reserved bytes look like text (none of the first 99 at
    // 0x80 or above, as FileHandling::isAscii asks) and the first of them that is not blank
    // is no control byte, as the count byte of a binary table mostly is.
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

    // What making a boundary's contour tells of it: the box of its vertices and, when they
    // are all finite points, its signed area and length (both 0 otherwise).
    struct Measures
    {
        Box box;
        bool finite = true;
        double signedArea = 0;
        double length = 0;
    };

    // The count blocks [firstBlock, firstBlock + count) of runs (RecordPool::allocateRuns of
    // the point pool), which hold vertices as the file stores them (x, y floats), made into
    // the points of an empty contour in that order; the box of the vertices gives the
    // contour's extents. When all vertices are finite, the contour is oriented and the
    // measures are SliceContour::measure's, taken in the same pass. Throws std::bad_alloc
    // before it makes a point, the blocks then left to the caller.
    static void makeContour(const std::vector<RecordPool::Run> &runs, std::size_t firstBlock, std::uint32_t count,
                            SliceContour &contour, Measures &measures);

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
