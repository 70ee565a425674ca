#pragma once

#include <cstdint>

// A byte stream the formats read and write: a file on disk, or an entry of a project archive.
class VBaseStream
{
public:
    virtual ~VBaseStream() = default;

    // Both answer true only when all byteCount bytes were moved. A short transfer answers false,
    // so a reader looping over counts stops at the end of the data; after a short read the bytes
    // that did arrive are at the start of the buffer and the rest of it is untouched.
    virtual bool write(const void *data, std::int64_t byteCount) = 0;
    virtual bool read(void *buffer, std::int64_t byteCount) = 0;

    virtual std::int64_t size() = 0;
    // Moves by offset from the current position; false when the stream cannot get there.
    virtual bool seek(std::int64_t offset) = 0;
    virtual std::int64_t pos() const = 0;
    // True once the data has ended or can be read no further.
    virtual bool atEnd() const = 0;

protected:
    VBaseStream() = default;
    VBaseStream(const VBaseStream &) = delete;
    VBaseStream &operator=(const VBaseStream &) = delete;
};
