#pragma once

#include "VBaseStream.h"

#include <QString>

#include <cstdio>

// A regular file on disk as a byte stream.
class VStdFile : public VBaseStream
{
public:
    enum OpenMode {
        ReadBinary,
        WriteBinary, // creates the file or empties it
        AppendBinary, // creates the file or writes on at its end
        CreateNewBinary, // creates the file; refuses a path that exists
    };

    VStdFile() = default;
    VStdFile(const QString &path, OpenMode mode);
    ~VStdFile() override;

    // Closes any file opened before. Only a regular file is attached: a directory, a device or
    // a pipe is refused, so that a bad path fails instead of blocking.
    bool open(const QString &path, OpenMode mode);
    bool isOpen() const;
    // False when data written could not be stored.
    bool close();

    bool write(const void *data, std::int64_t byteCount) override;
    bool read(void *buffer, std::int64_t byteCount) override;
    // The size in bytes; leaves the position at the start of the file. 0 when no file is open.
    std::int64_t size() override;
    bool seek(std::int64_t offset) override;
    // -1 when no file is open.
    std::int64_t pos() const override;
    bool atEnd() const override;
    // Reads the file by position, apart from the stream's own buffer.
    bool readAt(std::int64_t position, const Piece *pieces, std::size_t count) override;

private:
    std::FILE *m_file = nullptr;
};
