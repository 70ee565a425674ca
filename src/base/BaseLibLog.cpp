/*
 * Writes log text to a single file through a raw descriptor guarded by a mutex. The public methods
 * take the lock and call the Locked ones, which expect it to be held and must not take it again,
 * since std::mutex is not recursive. The free functions at the end gather unfinished text per
 * thread and hand over a whole line in one call, so the lock is held for the full line.
 */
#include "BaseLibLog.h"

#include "PlatformPaths.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <locale>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates each missing folder above path, private to the user.
bool makePrivateParentFolders(const QString &path)
{
    const QString parent = QFileInfo(path).absolutePath();
    QString prefix;
    for (const QString &part : parent.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        prefix += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(prefix);
        // A folder that already exists is accepted and keeps its mode; only folders made here get
        // 0700.
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

BaseLibLog &BaseLibLog::instance()
{
    static BaseLibLog log;
    return log;
}

BaseLibLog::~BaseLibLog()
{
    closeLocked();
}

bool BaseLibLog::open(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return openLocked(path);
}

void BaseLibLog::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
}

bool BaseLibLog::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fd >= 0;
}

void BaseLibLog::write(const QByteArray &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    writeLocked(text);
}

bool BaseLibLog::writeLine(const QString &pathWhenClosed, const QByteArray &line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The lock is held from this test to the write, so two threads cannot both find the log closed
    // and empty it in turn.
    if (m_fd < 0 && !openLocked(pathWhenClosed))
        return false;
    writeLocked(line);
    return true;
}

bool BaseLibLog::openLocked(const QString &path)
{
    // Closes before the path is checked, so after a failed open the log is closed and the former
    // file gets no more text.
    closeLocked();
    if (path.isEmpty() || !makePrivateParentFolders(path))
        return false;
    const QByteArray name = QFile::encodeName(path);
    // A symbolic link planted at the path is refused rather than followed.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return false;
    // A file left by an earlier run keeps its old mode otherwise.
    if (::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void BaseLibLog::closeLocked()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void BaseLibLog::writeLocked(const QByteArray &text)
{
    const char *data = text.constData();
    qint64 left = text.size();
    // One call may take only part of the text: if 60 of 100 bytes are written, the next pass
    // starts at byte 60 with 40 left.
    while (m_fd >= 0 && left > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        // Drops the rest of this text but keeps the file open for later ones.
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

namespace {

// Text of the current thread's unfinished line; what is left at thread exit is still written.
struct PendingLine
{
    QByteArray text;
    ~PendingLine()
    {
        // On the main thread, thread_local objects are destroyed before static ones, so the log
        // still exists at this point.
        if (!text.isEmpty())
            BaseLibLog::instance().write(text);
    }
};

thread_local PendingLine pendingLine;

void writeEndedLine(const QByteArray &text)
{
    const QByteArray line = pendingLine.text + text + '\n';
    pendingLine.text.clear();
    BaseLibLog::instance().write(line);
}

// The default floating-point form of a C++ stream, whatever the process locale.
QByteArray formatValue(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Gives 2.5 for 2.5 and 1.23457e+06 for 1234567.
    out << value;
    return QByteArray::fromStdString(out.str());
}

} // namespace

QString programDataFolder()
{
    return Platform::dataFolder();
}

QString baseLibLogPath(const QString &company, const QString &product)
{
    const QString folder = programDataFolder();
    if (folder.isEmpty())
        return QString();
    const QString productFolder = Platform::joinPath(Platform::joinPath(folder, company), product);
    return Platform::joinPath(productFolder, QStringLiteral("BaseLib.log"));
}

void openBaseLibLog(const QString &company, const QString &product)
{
    BaseLibLog::instance().open(baseLibLogPath(company, product));
}

void baseLibLogLine(const QByteArray &text, bool endLine)
{
    if (endLine)
        writeEndedLine(text);
    else
        pendingLine.text += text;
}

// Text still waiting on this thread comes first on the same line: after a pending "a ", the value
// 2.5 with label "r" gives "a r=2.5".
void baseLibLogValue(double value, const char *label)
{
    const QByteArray labelPart = label ? QByteArray(label) + '=' : QByteArray();
    writeEndedLine(labelPart + formatValue(value));
}
