#pragma once

#include "VLOG.h"
#include "VLOGDestination.h"

#include <QString>
#include <string>
#include <vector>

// The program log's lines, caught while it lives: it sets the logger's level (INFO unless
// told otherwise) before it listens, so the level's own banner is not among them, and puts
// the level back when it goes. Lines arrive under the logger's mutex; read them once the
// work that logs is done.
class CapturedLog : public VLOG::Destination
{
public:
    explicit CapturedLog(int level = VLOG::Info) : m_levelBefore(VLOG::Logger::instance().loggingLevel())
    {
        VLOG::Logger::instance().setLoggingLevel(level);
        VLOG::Logger::instance().addDestination(this);
    }
    ~CapturedLog() override
    {
        VLOG::Logger::instance().removeDestination(this);
        VLOG::Logger::instance().setLoggingLevel(m_levelBefore);
    }
    CapturedLog(const CapturedLog &) = delete;
    CapturedLog &operator=(const CapturedLog &) = delete;

    void write(const QString &line) override { lines.push_back(line); }

    // How many lines hold the text.
    int linesWith(const QString &text) const
    {
        int count = 0;
        for (const QString &line : lines)
            count += line.contains(text) ? 1 : 0;
        return count;
    }
    // The INFO statements as their items read: the level's prefix and the blank the last
    // item leaves taken off, so that one reads as its items joined by blanks.
    // In UTF-8, so that a failing comparison prints them.
    std::vector<std::string> infoStatements() const
    {
        const QString prefix = QStringLiteral("- ").rightJustified(8);
        std::vector<std::string> statements;
        for (const QString &line : lines)
            if (line.startsWith(prefix))
                statements.push_back(line.mid(prefix.size()).chopped(line.endsWith(QLatin1Char(' ')) ? 1 : 0).toStdString());
        return statements;
    }
    void clear() { lines.clear(); }

    std::vector<QString> lines;

private:
    int m_levelBefore;
};
