#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTextStream>

#include <memory>

namespace VLOG {

// A place a finished log line goes to.
class Destination
{
public:
    virtual ~Destination();
    virtual void write(const QString &line) = 0;
};

// A text file; every line is on disk when write returns. A file that did not open swallows lines.
class FileDestination : public Destination
{
public:
    FileDestination(const QString &fileName, QIODevice::OpenMode mode);
    void write(const QString &line) override;

private:
    QFile m_file;
    QTextStream m_stream;
};

// The debugger output; on this platform that is standard error.
class DebugOutputDestination : public Destination
{
public:
    void write(const QString &line) override;
};

// The mode is used with the text flag added; whether the file opened is not checked.
std::unique_ptr<FileDestination> createFileDestination(const QString &fileName,
                                                       QIODevice::OpenMode mode);
std::unique_ptr<DebugOutputDestination> createDebugOutputDestination();

} // namespace VLOG
