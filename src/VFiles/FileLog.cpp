/*
 * Turns a failure into one line of text and passes it to the shared BaseLibLog writer. The message
 * is formatted first, then the clock is read, then the pieces are joined. A null stamp, path,
 * function or format counts as empty text.
 */
#include "FileLog.h"

#include "BaseLibLog.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdarg>
#include <cstdio>

namespace {

const char *textOrEmpty(const char *text)
{
    return text ? text : "";
}

// The file name of a source path, whichever separator it uses.
const char *sourceName(const char *sourcePath)
{
    const char *name = textOrEmpty(sourcePath);
    for (const char *c = name; *c; ++c) {
        if (*c == '/' || *c == '\\')
            name = c + 1;
    }
    return name;
}

} // namespace

FileLogTime fileLogClock()
{
    using Clock = std::chrono::steady_clock;
    // Set once, on the first call, and before the reading below, so elapsed is never negative.
    static const Clock::time_point origin = Clock::now();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - origin).count();
    FileLogTime time;
    time.seconds = elapsed / 1000000;
    time.microseconds = static_cast<std::int32_t>(elapsed % 1000000);
    return time;
}

int writeFileLog(const char *stamp, const char *sourcePath, int line, const char *function,
                 const char *format, ...)
{
    char message[1024] = {};
    if (format) {
        va_list values;
        va_start(values, format);
        // Cuts a long message but still ends it with a NUL.
        std::vsnprintf(message, sizeof message, format, values);
        va_end(values);
    }
    const FileLogTime time = fileLogClock();

    QByteArray text(textOrEmpty(stamp));
    text += ' ';
    // Whole seconds are left out: 2,345,678 microseconds since the origin print as 345ms.
    text += QByteArray::number(time.microseconds / 1000);
    text += "ms ";
    text += sourceName(sourcePath);
    text += '(';
    text += QByteArray::number(line);
    text += ") ";
    text += textOrEmpty(function);
    text += "() ";
    text += message;
    text += " \n";

    const QString path = baseLibLogPath(QStringLiteral("Tessavo"), QStringLiteral("Velmora"));
    return BaseLibLog::instance().writeLine(path, text) ? 1 : 0;
}
