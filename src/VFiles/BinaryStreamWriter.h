#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class VBaseStream;

// Writes a binary file to a stream through a large block, handed to the stream whenever it
// fills; a run of a block or more is handed over directly. Numbers are written little-endian, as the host stores them. A write that falls
// short is remembered, and finish tells whether every byte reached the stream.
class BinaryStreamWriter
{
public:
    static constexpr std::size_t DefaultBlockSize = std::size_t(1) << 20;

    explicit BinaryStreamWriter(VBaseStream &stream, std::size_t blockSize = DefaultBlockSize);

    void write(const void *data, std::size_t byteCount);
    void writeByte(std::uint8_t value) { write(&value, 1); }
    void writeUint32(std::uint32_t value) { write(&value, 4); }
    void writeFloat(float value) { write(&value, 4); }
    void writeZeros(std::size_t byteCount);

    // Hands the rest to the stream; false when any write fell short.
    bool finish();

private:
    void flush();

    VBaseStream &m_stream;
    std::vector<unsigned char> m_block;
    std::size_t m_used = 0;
    bool m_ok = true;
};
