#pragma once

#include "VLOG.h"
#include "VLOGDestination.h"

#include <QString>

#include <vector>

// The lines the process-wide logger writes while it lives, from the Info level up.
class RecordedLog : public VLOG::Destination
{
public:
    RecordedLog()
    {
        VLOG::Logger::instance().setLoggingLevel(VLOG::Info);
        VLOG::Logger::instance().addDestination(this);
    }
    ~RecordedLog() override { VLOG::Logger::instance().removeDestination(this); }
    RecordedLog(const RecordedLog &) = delete;
    RecordedLog &operator=(const RecordedLog &) = delete;

    void write(const QString &line) override { lines.push_back(line); }
    // How many lines hold the text.
    int linesWith(const char *text) const
    {
        int count = 0;
        for (const QString &line : lines)
            count += line.contains(QLatin1String(text)) ? 1 : 0;
        return count;
    }

    std::vector<QString> lines;
};
