/*
 * Keeps a position over a byte array: reads and seeks move it forward or back, and a size query
 * may reset it.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

MemoryStream::MemoryStream(QByteArray bytes) : MemoryStream(std::move(bytes), Behaviour())
{
}

MemoryStream::MemoryStream(QByteArray bytes, Behaviour behaviour)
    : m_bytes(std::move(bytes)), m_behaviour(behaviour)
{
}

bool MemoryStream::write(const void *, std::int64_t)
{
    return false;
}

bool MemoryStream::read(void *buffer, std::int64_t byteCount)
{
    if (byteCount < 0)
        return false;
    // With 10 bytes and the position at 8, a request for 5 copies 2, leaves the position at 10 and
    // answers false.
    const std::int64_t moved = std::min<std::int64_t>(byteCount, m_bytes.size() - m_pos);
    if (moved > 0)
        std::memcpy(buffer, m_bytes.constData() + m_pos, std::size_t(moved));
    m_pos += moved;
    return moved == byteCount;
}

std::int64_t MemoryStream::size()
{
    if (m_behaviour.rewindsOnSize)
        m_pos = 0;
    return m_behaviour.knowsSize ? m_bytes.size() : 0;
}

bool MemoryStream::seek(std::int64_t offset)
{
    // The offset counts from the current position, and a refused seek leaves that position
    // unchanged.
    if (m_pos + offset < 0 || m_pos + offset > m_bytes.size())
        return false;
    m_pos += offset;
    return true;
}

std::int64_t MemoryStream::pos() const
{
    return m_pos;
}

bool MemoryStream::atEnd() const
{
    return m_pos >= m_bytes.size();
}
