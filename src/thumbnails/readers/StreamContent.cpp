#include "StreamContent.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace {

std::atomic<StreamContent::Allocator> contentAllocator{nullptr};

unsigned char *allocateContent(std::size_t size)
{
    const StreamContent::Allocator allocator = contentAllocator.load();
    if (allocator)
        return allocator(size);
    // One byte at least, so that an empty stream is read into a buffer as any other.
    return new (std::nothrow) unsigned char[size > 0 ? size : 1];
}

} // namespace

void StreamContent::setAllocator(Allocator allocator)
{
    contentAllocator = allocator;
}

void StreamContent::release()
{
    m_bytes.reset();
    m_length = 0;
}

bool StreamContent::load(IStream &stream)
{
    release();
    STATSTG statistics{};
    if (stream.Stat(&statistics, STATFLAG_NONAME) != S_OK || statistics.size >= MaxSize)
        return false;
    const auto size = std::size_t(statistics.size);
    m_bytes.reset(allocateContent(size));
    if (!m_bytes)
        return false;
    ULONG read = 0;
    if (stream.Read(m_bytes.get(), ULONG(size), &read) != S_OK) {
        release();
        return false;
    }
    // A stream that claims more than it was asked for is taken at its size.
    m_length = std::min<std::uint32_t>(read, std::uint32_t(size));
    return true;
}
