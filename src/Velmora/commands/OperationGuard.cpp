/*
 * Turns an exception caught at an operation boundary into log lines and a closed progress display.
 * The catch clause that runGuarded entered fixes the kind, which selects the banner's text and
 * level here.
 */
#include "OperationGuard.h"

#include "Progress.h"
#include "VLOG.h"

#include <QString>

namespace {

QString caughtBanner(CaughtKind kind)
{
    switch (kind) {
    case CaughtKind::Allocation:
        return QStringLiteral("ALLOCATION ERROR");
    case CaughtKind::RunTime:
        return QStringLiteral("RUN-TIME ERROR");
    case CaughtKind::Other:
        break;
    }
    return QStringLiteral("EXCEPTION ERROR");
}

int caughtBannerLevel(CaughtKind kind)
{
    return kind == CaughtKind::RunTime ? VLOG::Fatal : VLOG::Error;
}

} // namespace

void reportCaughtException(const GuardSite &site, CaughtKind kind, const char *what)
{
    VLOG_AT(VLOG::Trace) << "Source file:" << site.file << site.line;
    VLOG_AT(VLOG::Trace) << "Calling func:" << site.function;
    VLOG::Logger::instance().logAlertBanner(caughtBanner(kind), caughtBannerLevel(kind));
    // Null comes from the catch-all clause, where there is no exception object to ask for a text.
    if (what)
        VLOG_AT(VLOG::Warn) << site.warning << what;
    else
        VLOG_AT(VLOG::Warn) << site.warning;
    callProgressSink(-1, 0);
}
