/*
 * Finds, clears and reads the base library's log for the tests; each read goes back to the file,
 * so lines written since are seen.
 */
#include "TestLog.h"

#include "BaseLibLog.h"
#include "FixtureFiles.h"

#include <QFile>

namespace TestLog {

QString path()
{
    return baseLibLogPath(QStringLiteral("Tessavo"), QStringLiteral("Velmora"));
}

void restart()
{
    BaseLibLog::instance().close();
    QFile::remove(path());
}

QByteArray text()
{
    return readFile(path());
}

QList<QByteArray> lines()
{
    QList<QByteArray> all = text().split('\n');
    // A closing line end leaves an empty last piece: "a\nb\n" splits into "a", "b" and "".
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

int linesWith(const char *word)
{
    int n = 0;
    for (const QByteArray &line : lines())
        n += line.contains(word) ? 1 : 0;
    return n;
}

} // namespace TestLog
