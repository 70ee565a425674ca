/*
 * Gathers small writes in m_block and passes them on once it is full and more bytes come. The last
 * bytes wait there until finish, which must therefore end every use.
 */
#include "BinaryStreamWriter.h"

#include "VBaseStream.h"

#include <algorithm>
#include <cstring>

BinaryStreamWriter::BinaryStreamWriter(VBaseStream &stream, std::size_t blockSize)
    : m_stream(stream), m_block(std::max<std::size_t>(blockSize, 64))
{
}

void BinaryStreamWriter::write(const void *data, std::size_t byteCount)
{
    // A run of a block or more goes to the stream as it stands, without a copy.
    if (byteCount >= m_block.size()) {
        // The gathered bytes were written earlier, so they must reach the stream first.
        flush();
        // The write stands before m_ok so that it is still tried after an earlier failure, which
        // the && then preserves.
        m_ok = m_stream.write(data, static_cast<std::int64_t>(byteCount)) && m_ok;
        return;
    }
    const auto *bytes = static_cast<const unsigned char *>(data);
    while (byteCount > 0) {
        if (m_used == m_block.size())
            flush();
        const std::size_t step = std::min(byteCount, m_block.size() - m_used);
        std::memcpy(m_block.data() + m_used, bytes, step);
        m_used += step;
        bytes += step;
        byteCount -= step;
    }
}

void BinaryStreamWriter::writeZeros(std::size_t byteCount)
{
    static const unsigned char zeros[256] = {};
    while (byteCount > 0) {
        const std::size_t step = std::min(byteCount, sizeof zeros);
        write(zeros, step);
        byteCount -= step;
    }
}

void BinaryStreamWriter::flush()
{
    if (m_used > 0)
        m_ok = m_stream.write(m_block.data(), static_cast<std::int64_t>(m_used)) && m_ok;
    // Emptied even after a failed write, or the loop in write would never find room.
    m_used = 0;
}

bool BinaryStreamWriter::finish()
{
    flush();
    return m_ok;
}
