/*
 * Finds and creates the per-user data folder and joins path text. dataFolder hands the location Qt
 * names to makePrivateFolder, which climbs to the nearest existing ancestor and then creates
 * downwards. joinPath works on strings alone and never looks at the disk.
 */
#include "PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QStandardPaths>

namespace Platform {

bool makePrivateFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(absolute).isDir())
        return true;
    // The missing levels, innermost first.
    QStringList missing;
    // A root is its own parent, so the inner test ends the climb there. With only /a present,
    // /a/b/c gives the list /a/b, /a/b/c.
    for (QString level = absolute; !QFileInfo::exists(level); level = QFileInfo(level).path()) {
        missing.prepend(level);
        if (QFileInfo(level).path() == level)
            break;
    }
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString &level : missing) {
        // mkdir also fails when another process has just made the level, which is no error here.
        if (!QDir().mkdir(level) && !QFileInfo(level).isDir())
            return false;
        QFile::setPermissions(level, ownerOnly);
    }
    return QFileInfo(absolute).isDir();
}

QString dataFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (path.isEmpty() || !makePrivateFolder(path))
        return QString();
    return path;
}

QString joinPath(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    const bool firstEnds = first.endsWith(QLatin1Char('/'));
    const bool secondStarts = second.startsWith(QLatin1Char('/'));
    if (firstEnds && secondStarts)
        return first + second.mid(1);
    if (firstEnds || secondStarts)
        return first + second;
    return first + QLatin1Char('/') + second;
}

} // namespace Platform
