#pragma once

#include <QString>

// Where a GUI test leaves the screenshot of what it built: the folder named by
// VELMORA_SCREENSHOT_DIR, else "screenshots" in the working folder; made when missing.
// The path of the file name in it.
QString screenshotPath(const QString &fileName);
