#include "BinaryStreamReader.h"

#include "StlTextReader.h"
#include "VBaseStream.h"

#include <algorithm>
#include <cstring>

BinaryStreamReader::BinaryStreamReader(VBaseStream &stream, std::int64_t bytesLeft, std::size_t blockSize)
    : m_stream(stream), m_bytesLeft(bytesLeft), m_block(std::max<std::size_t>(blockSize, 64))
{
}

bool BinaryStreamReader::refill()
{
    if (m_streamEnded)
        return false;
    const std::size_t held = m_end - m_begin;
    std::memmove(m_block.data(), m_block.data() + m_begin, held);
    m_begin = 0;
    m_end = held;
    const std::size_t got = readAvailable(m_stream, m_block.data() + held, m_block.size() - held, m_streamEnded);
    m_end += got;
    return got > 0;
}

bool BinaryStreamReader::read(void *out, std::size_t byteCount)
{
    auto *bytes = static_cast<unsigned char *>(out);
    while (byteCount > 0) {
        if (m_begin == m_end && byteCount >= m_block.size())
            return readDirect(bytes, byteCount);
        if (m_begin == m_end && !refill())
            return false;
        const std::size_t step = std::min(byteCount, m_end - m_begin);
        std::memcpy(bytes, m_block.data() + m_begin, step);
        m_begin += step;
        m_consumed += static_cast<std::int64_t>(step);
        bytes += step;
        byteCount -= step;
    }
    return true;
}

bool BinaryStreamReader::readDirect(unsigned char *out, std::size_t byteCount)
{
    if (m_streamEnded)
        return false;
    const std::size_t got = readAvailable(m_stream, out, byteCount, m_streamEnded);
    m_consumed += static_cast<std::int64_t>(got);
    return got == byteCount;
}

bool BinaryStreamReader::skip(std::int64_t byteCount)
{
    while (byteCount > 0) {
        if (m_begin == m_end && !refill())
            return false;
        const std::size_t step = static_cast<std::size_t>(std::min<std::int64_t>(byteCount, m_end - m_begin));
        m_begin += step;
        m_consumed += static_cast<std::int64_t>(step);
        byteCount -= static_cast<std::int64_t>(step);
    }
    return true;
}

bool BinaryStreamReader::canHold(std::uint64_t count, std::uint64_t recordSize) const
{
    if (m_bytesLeft < 0)
        return true;
    const auto left = static_cast<std::uint64_t>(std::max<std::int64_t>(0, m_bytesLeft - m_consumed));
    return recordSize == 0 || count <= left / recordSize;
}

bool BinaryStreamReader::atEnd()
{
    return m_begin == m_end && !refill();
}
