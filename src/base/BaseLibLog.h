#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>

// The base library's own small log "BaseLib.log", apart from VLOG. One process-wide writer
// serves the mesh code and the file-format library alike, so their lines share one file
// position and never mix.
class BaseLibLog
{
public:
    static BaseLibLog &instance();

    // Opens the file anew and empty (private to the user, a symbolic link refused), creating
    // missing parent folders; replaces any file opened before. False when it cannot be opened.
    bool open(const QString &path);
    void close();
    bool isOpen() const;

    // Writes the text in one piece; ignored while no file is open.
    void write(const QByteArray &text);

    // Writes one whole line. When no file is open yet (first use, or the last open failed) it
    // first opens pathWhenClosed anew. False when no file could be opened.
    bool writeLine(const QString &pathWhenClosed, const QByteArray &line);

    BaseLibLog(const BaseLibLog &) = delete;
    BaseLibLog &operator=(const BaseLibLog &) = delete;

private:
    BaseLibLog() = default;
    ~BaseLibLog();
    bool openLocked(const QString &path);
    void closeLocked();
    void writeLocked(const QByteArray &text);

    mutable std::mutex m_mutex;
    int m_fd = -1;
};

// The folder that holds the program's shared data; empty when it cannot be had.
QString programDataFolder();

// <data folder>/<company>/<product>/BaseLib.log; empty when there is no data folder, so that
// nothing is written at the root of the file system.
QString baseLibLogPath(const QString &company, const QString &product);

// Opens the log at baseLibLogPath anew; on failure later writes are ignored.
void openBaseLibLog(const QString &company, const QString &product);

// Text without a line end waits, per thread, until the line ends, so each line lands whole.
void baseLibLogLine(const QByteArray &text, bool endLine);

// "label=value" (six significant digits) and a line end; only the value without a label.
void baseLibLogValue(double value, const char *label = nullptr);
