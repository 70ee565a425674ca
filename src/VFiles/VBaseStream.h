#pragma once

#include <cstddef>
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

    // Memory that a read fills.
    struct Piece
    {
        void *to;
        std::size_t bytes;
    };
    // The bytes from `position` on (counted from where the stream starts) into the pieces, one
    // after another, leaving the stream where it stands; several threads may read at once.
    // False when not all arrived, or when the stream cannot read by position (an archive
    // entry, which reads forward only: the default).
    virtual bool readAt(std::int64_t position, const Piece *pieces, std::size_t count);

protected:
    VBaseStream() = default;
    VBaseStream(const VBaseStream &) = delete;
    VBaseStream &operator=(const VBaseStream &) = delete;
};

inline bool VBaseStream::readAt(std::int64_t, const Piece *, std::size_t)
{
    return false;
}
