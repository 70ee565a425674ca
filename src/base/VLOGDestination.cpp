/*
 * Writes finished log lines to a UTF-8 text file or to standard error. Both destinations append
 * the line break themselves, so callers pass lines without one.
 */
#include "VLOGDestination.h"

#include <cstdio>

namespace VLOG {

Destination::~Destination() = default;

FileDestination::FileDestination(const QString &fileName, QIODevice::OpenMode mode)
    : m_file(fileName)
{
    m_file.open(mode | QIODevice::Text);
    // The stream only points to m_file, which is declared first and so outlives it.
    m_stream.setDevice(&m_file);
    // Non-ASCII text must survive whatever the process locale is.
    m_stream.setCodec("UTF-8");
}

void FileDestination::write(const QString &line)
{
    if (!m_file.isOpen())
        return;
    m_stream << line << Qt::endl;
    m_stream.flush();
}

void DebugOutputDestination::write(const QString &line)
{
    const QByteArray text = line.toUtf8();
    // Writes by length rather than up to a terminator, so a null character inside the line does
    // not cut it short.
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fputs("\n", stderr);
}

std::unique_ptr<FileDestination> createFileDestination(const QString &fileName,
                                                       QIODevice::OpenMode mode)
{
    return std::make_unique<FileDestination>(fileName, mode);
}

std::unique_ptr<DebugOutputDestination> createDebugOutputDestination()
{
    return std::make_unique<DebugOutputDestination>();
}

} // namespace VLOG
