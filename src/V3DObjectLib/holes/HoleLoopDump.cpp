#include "HoleLoop.h"

#include "HoleRingWalk.h"
#include "PlatformPaths.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The debug dump of a loop that winds neither way. It is written during ordinary fills,
// so it goes to the per-user data folder rather than the current directory, and a link
// planted at its name is refused rather than followed.

namespace {

bool writeAll(int fd, const std::string &text)
{
    const char *data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Created or truncated with mode 0600; -1 when the folder or the file cannot be had.
int openPrivateFile(const QString &name)
{
    const QString folder = Platform::dataFolder();
    if (folder.isEmpty())
        return -1;
    const QByteArray path = QFile::encodeName(Platform::joinPath(folder, name));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // A file left by an earlier run keeps its old mode otherwise.
    if (::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool HoleLoop::dumpToFile(int n) const
{
    if (m_nodes.empty())
        return false;
    std::ostringstream lines; // default formatting: six significant digits
    forEachRingNode(firstNode(), [&lines](HoleNode *k) {
        const Point3d p = k->position();
        lines << p.x << "," << p.y << "," << p.z << "\n";
    });
    const int fd = openPrivateFile(QStringLiteral("dump_hole_%1.dmp").arg(n));
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, lines.str());
    ::close(fd);
    return written;
}
