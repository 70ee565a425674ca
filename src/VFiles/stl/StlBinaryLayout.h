#pragma once

#include "StlTextReader.h"
#include "VBaseStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The layout of a binary STL file, little-endian: an 80-byte header, a 32-bit facet count,
// then 50-byte records (normal, three corners, a 16-bit attribute word).
namespace StlBinaryLayout {

constexpr int HeaderSize = 80;
constexpr int CountedHeaderSize = HeaderSize + 4;
constexpr int RecordSize = 50;
constexpr int RecordFloats = 12;
constexpr std::size_t BlockRecords = 20000; // a million bytes of records per read
constexpr std::size_t TextBlockSize = std::size_t(1) << 20;

// A read block for a file of size bytes: no larger than the file needs (small files are
// read often, in counts and decisions as well as loads), at most TextBlockSize.
inline std::size_t readBlockFor(std::int64_t size)
{
    return static_cast<std::size_t>(std::clamp<std::int64_t>(size + 1, 1, TextBlockSize));
}

inline std::uint32_t littleEndian32(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
           | std::uint32_t(bytes[3]) << 24;
}

// The header and the count; false when the data ends before them.
inline bool readCountedHeader(VBaseStream &stream, std::uint32_t &count)
{
    unsigned char header[CountedHeaderSize];
    bool ended = false;
    if (readAvailable(stream, header, sizeof header, ended) != sizeof header)
        return false;
    count = littleEndian32(header + HeaderSize);
    return true;
}

// The whole records a file of size bytes holds after its header and count.
inline std::int64_t recordsHeld(std::int64_t size)
{
    return std::max<std::int64_t>(0, (size - CountedHeaderSize) / RecordSize);
}

} // namespace StlBinaryLayout
