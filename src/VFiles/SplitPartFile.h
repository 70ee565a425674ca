#pragma once

#include "VStdFile.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One part file of a split: created (or emptied) for writing and written through a buffer.
// Its leading count or header is written again in place once the part is complete, so the
// counts it declares are those it holds. Appends may throw std::bad_alloc.
class SplitPartFile
{
public:
    explicit SplitPartFile(std::size_t bufferSize) : m_bufferSize(bufferSize) { m_buffer.reserve(bufferSize); }

    // A buffer for each of count parts: all of them together take a few megabytes at most.
    static std::size_t bufferSizeFor(std::size_t count);

    // Only a regular file is written (see VStdFile::open).
    bool open(const QString &path);
    const QString &path() const { return m_path; }

    void append(const void *bytes, std::size_t byteCount)
    {
        m_buffer.append(static_cast<const char *>(bytes), byteCount);
        if (m_buffer.size() >= m_bufferSize)
            flush();
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    // The number as printf's "%g" writes it (six significant digits, exponent form when
    // needed), in the C locale.
    void appendNumber(double value);

    // Writes bytes at offset from the start of the file, after what was appended.
    void rewriteAt(std::int64_t offset, const void *bytes, std::size_t byteCount);
    // False when any write fell short.
    bool close();

private:
    void flush();

    VStdFile m_file;
    QString m_path;
    std::string m_buffer;
    std::size_t m_bufferSize;
    bool m_ok = true;
};

using SplitParts = std::vector<std::unique_ptr<SplitPartFile>>;

// The number as printf's "%g" writes it, in the C locale whatever the program's.
void appendDefaultNotation(std::string &out, double value);
