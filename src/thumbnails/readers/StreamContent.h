#pragma once

#include "ComTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The bytes a reader takes from its stream, read whole in one Read: the stream's size from
// Stat, a buffer of that size, one Read of it (the count a 32-bit value, as the stream
// takes it), the bytes actually read as the length. Content of MaxSize or more is not
// loaded, and a buffer that cannot be had fails the load: nothing is thrown.
class StreamContent
{
public:
    // Content from 1 GiB on is refused before anything is allocated.
    static constexpr std::uint64_t MaxSize = std::uint64_t(1) << 30;

    // Frees what was held, then loads the stream. False, with nothing held, when Stat or
    // Read fails, the size is MaxSize or more, or the buffer cannot be allocated.
    bool load(IStream &stream);
    void release();

    const unsigned char *data() const { return m_bytes.get(); }
    std::uint32_t length() const { return m_length; }

    // Where buffers come from: tests replace it to see a load without memory. Null means
    // operator new (nothrow).
    using Allocator = unsigned char *(*)(std::size_t size);
    static void setAllocator(Allocator allocator);

private:
    std::unique_ptr<unsigned char[]> m_bytes;
    std::uint32_t m_length = 0;
};
