#include "PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace Platform {

static bool makePrivateFolder(const QString &path)
{
    QDir dir(path);
    if (dir.exists())
        return true;
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
