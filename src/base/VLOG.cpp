/*
 * Formats log lines and hands each one to the registered destinations. A Helper gathers the items
 * of one statement, and its destructor sends them with a prefix to writeToDestinations, where
 * banners end up as well. The list of destinations is touched only with the mutex held, while the
 * level is an atomic that call sites read without it.
 */
#include "VLOG.h"

#include "VLOGDestination.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace VLOG {

namespace {

QString levelName(int level)
{
    switch (level) {
    case Trace: return QStringLiteral("TRACE");
    case Warn: return QStringLiteral("WARN");
    case Error: return QStringLiteral("ERROR");
    case Fatal: return QStringLiteral("FATAL");
    default: return QStringLiteral("INFO");
    }
}

// Level name in five characters, then the local date and time.
QString bannerStamp(int level)
{
    return levelName(level).leftJustified(5) + QLatin1Char(' ')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The two counts size the runs of fill: "A" with '*', 2 and 3 gives the stamp followed by " ** A
// ***".
QString framed(const QString &stamp, const QString &text, QChar fill, int before, int after)
{
    return stamp + QLatin1Char(' ') + QString(before, fill) + QLatin1Char(' ') + text
        + QLatin1Char(' ') + QString(after, fill);
}

// Statement prefixes sit right-aligned in 8 characters; levels 3 and up have none at all.
QString statementPrefix(int level)
{
    // The trailing space counts towards the 8 characters, so Trace, Info and Warn texts all start
    // in the same column.
    switch (level) {
    case Trace: return QStringLiteral("~~> ").rightJustified(8);
    case Info: return QStringLiteral("- ").rightJustified(8);
    case Warn: return QStringLiteral("# ").rightJustified(8);
    default: return QString();
    }
}

} // namespace

struct Logger::Impl
{
    // Guards the list and also serialises the writes themselves.
    std::mutex mutex;
    // Read without the mutex at every call site.
    std::atomic<int> level{Info};
    std::vector<Destination *> destinations;
};

Logger::Logger()
    : d(std::make_unique<Impl>())
{
}

Logger::~Logger() = default;

Logger &Logger::instance()
{
    static Logger logger;
    return logger;
}

int Logger::loggingLevel() const
{
    // Relaxed order is enough because no other data is published through the level; another thread
    // may act on the old level for a moment.
    return d->level.load(std::memory_order_relaxed);
}

void Logger::setLoggingLevel(int level)
{
    d->level.store(level, std::memory_order_relaxed);
    logBanner(QCoreApplication::applicationName() + QStringLiteral(":LOG LEVEL"), Info);
    // Helper is used directly here, so this test replaces the one in VLOG_AT. With level Warn the
    // line is left out but the banner above is still written.
    if (level <= Info)
        Helper(Info).stream() << "Log Level:" << level;
}

void Logger::addDestination(Destination *destination)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->destinations.push_back(destination);
}

void Logger::removeDestination(Destination *destination)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    auto &list = d->destinations;
    // Removes every registration of the pointer; an unknown pointer changes nothing. As writing
    // takes the same mutex, no write to this destination is still running here once the lock is
    // held.
    list.erase(std::remove(list.begin(), list.end(), destination), list.end());
}

void Logger::logBanner(const QString &text, int level)
{
    const QString stamp = bannerStamp(level);
    // Other levels write nothing here; Warn, Error and Fatal belong to logAlertBanner.
    if (level == Trace)
        writeToDestinations(framed(stamp, text, QLatin1Char('='), 20, 23));
    else if (level == Info)
        writeToDestinations(framed(stamp, text, QLatin1Char('*'), 20, 23));
}

void Logger::logAlertBanner(const QString &text, int level)
{
    const QString stamp = bannerStamp(level);
    if (level == Warn || level == Error)
        writeToDestinations(framed(stamp, text, QLatin1Char('#'), 20, 20));
    else if (level == Fatal)
        writeToDestinations(framed(stamp, text, QLatin1Char('!'), 20, 20));
}

// One line at a time, so lines from different threads never mix and every destination sees
// the same order.
void Logger::writeToDestinations(const QString &line)
{
    // The lock is held during the write calls and is not recursive, so a destination must not log
    // or change the registrations from within write.
    std::lock_guard<std::mutex> lock(d->mutex);
    for (Destination *destination : d->destinations)
        destination->write(line);
}

// The stream keeps a pointer to m_buffer, which is declared before it and therefore exists first.
Helper::Helper(int level)
    : m_level(level)
    , m_stream(&m_buffer)
{
}

Helper::~Helper()
{
    Logger::instance().writeToDestinations(statementPrefix(m_level) + m_buffer);
}

} // namespace VLOG
