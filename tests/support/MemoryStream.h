#pragma once

#include "VBaseStream.h"

#include <QByteArray>

// Bytes in memory behind the stream interface, read as a file reads: a read past the end
// moves what is left and answers false; the position never leaves [0, size]. It writes
// nothing. The bytes are shared, not copied (QByteArray), so a stream over a large input
// adds no memory of its own.
class MemoryStream : public VBaseStream
{
public:
    struct Behaviour
    {
        // False: size() answers 0, as a stream that cannot tell its size does.
        bool knowsSize = true;
        // True: asking for the size moves the position to the start, as a file does.
        bool rewindsOnSize = false;
    };

    explicit MemoryStream(QByteArray bytes);
    MemoryStream(QByteArray bytes, Behaviour behaviour);

    bool write(const void *data, std::int64_t byteCount) override;
    bool read(void *buffer, std::int64_t byteCount) override;
    std::int64_t size() override;
    bool seek(std::int64_t offset) override;
    std::int64_t pos() const override;
    // True once the position reached the last byte.
    bool atEnd() const override;

private:
    QByteArray m_bytes;
    Behaviour m_behaviour;
    std::int64_t m_pos = 0;
};
