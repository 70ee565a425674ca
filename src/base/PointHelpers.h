#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>

// Small helpers used alongside the point types by the cutters, the support
// generator and the binary file writers.

inline float ceilFloat(float v) { return std::ceil(v); }

template <typename T>
constexpr T maxOf(T a, T b)
{
    return a > b ? a : b;
}

// Raw growable arrays go through these so that a block is always grown and
// released by the heap that allocated it. Null on failure; a failed
// memRealloc keeps the old block.
inline void *memAlloc(std::size_t size) { return std::malloc(size); }
inline void *memRealloc(void *block, std::size_t size) { return std::realloc(block, size); }
inline void memFree(void *block) { std::free(block); }

// Four bytes, least significant first, whatever the host's byte order.
inline std::ostream &writeInt32LE(std::ostream &out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    return out.write(bytes, 4);
}

// The IEEE 754 single-precision bit pattern, least significant byte first.
inline std::ostream &writeFloat32LE(std::ostream &out, float value)
{
    static_assert(sizeof(float) == sizeof(std::uint32_t), "float must be 32 bits");
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return writeInt32LE(out, static_cast<std::int32_t>(bits));
}
