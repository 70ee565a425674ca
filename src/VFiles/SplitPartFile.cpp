#include "SplitPartFile.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::size_t AllBuffers = std::size_t(16) << 20;
constexpr std::size_t LeastBuffer = 4096;
constexpr std::size_t LargestBuffer = std::size_t(1) << 20;

} // namespace

void appendDefaultNotation(std::string &out, double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    out.append(text, result.ptr);
}

std::size_t SplitPartFile::bufferSizeFor(std::size_t count)
{
    return std::clamp(AllBuffers / std::max<std::size_t>(count, 1), LeastBuffer, LargestBuffer);
}

bool SplitPartFile::open(const QString &path)
{
    m_path = path;
    return m_file.open(path, VStdFile::WriteBinary);
}

void SplitPartFile::appendNumber(double value)
{
    appendDefaultNotation(m_buffer, value);
    if (m_buffer.size() >= m_bufferSize)
        flush();
}

void SplitPartFile::flush()
{
    if (!m_buffer.empty())
        m_ok = m_file.write(m_buffer.data(), static_cast<std::int64_t>(m_buffer.size())) && m_ok;
    m_buffer.clear();
}

void SplitPartFile::rewriteAt(std::int64_t offset, const void *bytes, std::size_t byteCount)
{
    flush();
    m_file.size(); // back to the start
    m_ok = m_file.seek(offset) && m_file.write(bytes, static_cast<std::int64_t>(byteCount)) && m_ok;
}

bool SplitPartFile::close()
{
    flush();
    return m_file.close() && m_ok;
}
