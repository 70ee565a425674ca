#pragma once

#include <QDebug>
#include <QString>

#include <memory>

// The process-wide logger: statements at five levels and banner lines, handed whole to every
// registered destination.
//
// Write statements through VLOG_AT so that the level test sits at the call site:
//     VLOG_AT(VLOG::Info) << "Cutting takes" << seconds << "seconds";
// A statement below the logger's level evaluates none of its items.
namespace VLOG {

constexpr int Trace = 0;
constexpr int Info = 1;
constexpr int Warn = 2;
constexpr int Error = 3;
constexpr int Fatal = 4;

class Destination;

class Logger
{
public:
    static Logger &instance();

    int loggingLevel() const;
    // Also writes the ":LOG LEVEL" banner, and for levels up to Info the "Log Level:" line.
    void setLoggingLevel(int level);

    // The logger does not own destinations; unregister one before deleting it.
    void addDestination(Destination *destination);
    void removeDestination(Destination *destination);

    // Banners are written whatever the current level.
    void logBanner(const QString &text, int level);
    void logAlertBanner(const QString &text, int level);

    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

private:
    friend class Helper;
    struct Impl;

    Logger();
    ~Logger();
    void writeToDestinations(const QString &line);

    std::unique_ptr<Impl> d;
};

// One statement in the making: items streamed into stream() follow QDebug's rules (one space
// after each item, Qt strings in double quotes); the destructor writes the line.
class Helper
{
public:
    explicit Helper(int level);
    ~Helper();

    QDebug &stream() { return m_stream; }

    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;

private:
    int m_level;
    QString m_buffer;
    QDebug m_stream;
};

} // namespace VLOG

#define VLOG_AT(statementLevel)                                                               \
    if (const int vlogStatementLevel_ = (statementLevel);                                     \
        ::VLOG::Logger::instance().loggingLevel() > vlogStatementLevel_) {                    \
    } else                                                                                    \
        ::VLOG::Helper(vlogStatementLevel_).stream()
