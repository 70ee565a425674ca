#pragma once

#include "ParallelLoop.h"
#include "VStdFile.h"

#include <QString>

#include <algorithm>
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
        if (byteCount >= m_bufferSize) {
            flush();
            write(bytes, byteCount); // as it stands, rather than through a buffer it would outgrow
            return;
        }
        m_buffer.append(static_cast<const char *>(bytes), byteCount);
        if (m_buffer.size() >= m_bufferSize)
            flush();
    }
    void append(std::string_view text) { append(text.data(), text.size()); }

    // Appends the text of the items [0, count) in their order, formatted on the cores a round
    // of items at a time, whose text is held at once: format(text, i) appends item i's text to
    // text. weight: an item's cost in light items (see ParallelLoop.h). Throws what format
    // throws, std::bad_alloc among them.
    template <typename Format>
    void appendFormatted(std::size_t count, std::size_t weight, Format format)
    {
        std::vector<std::string> texts; // one per block, kept for the next round
        for (std::size_t first = 0; first < count; first += ItemsPerRound) {
            const Parallel::Blocks blocks = Parallel::blocksFor(std::min(ItemsPerRound, count - first), weight);
            texts.resize(std::max(texts.size(), blocks.count()));
            Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
                texts[b].clear();
                for (std::size_t i = first + begin; i < first + end; ++i)
                    format(texts[b], i);
            });
            for (std::size_t b = 0; b < blocks.count(); ++b)
                append(texts[b]);
        }
    }
    // The number as printf's "%g" writes it (six significant digits, exponent form when
    // needed), in the C locale.
    void appendNumber(double value);

    // Writes bytes at offset from the start of the file, after what was appended.
    void rewriteAt(std::int64_t offset, const void *bytes, std::size_t byteCount);
    // False when any write fell short.
    bool close();

private:
    static constexpr std::size_t ItemsPerRound = std::size_t(1) << 16;

    void flush();
    void write(const void *bytes, std::size_t byteCount);

    VStdFile m_file;
    QString m_path;
    std::string m_buffer;
    std::size_t m_bufferSize;
    bool m_ok = true;
};

using SplitParts = std::vector<std::unique_ptr<SplitPartFile>>;

// The number as printf's "%g" writes it, in the C locale whatever the program's.
void appendDefaultNotation(std::string &out, double value);
