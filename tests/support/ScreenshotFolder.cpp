/*
 * Picks the folder, treating an empty variable as unset, and creates it with any missing parents.
 */
#include "ScreenshotFolder.h"

#include <QDir>

QString screenshotPath(const QString &fileName)
{
    const QString named = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    const QDir folder(named.isEmpty() ? QDir::current().filePath("screenshots") : named);
    folder.mkpath(".");
    return folder.filePath(fileName);
}
