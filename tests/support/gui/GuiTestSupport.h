#pragma once

#include <QString>

class QWidget;

// Widget tests run in a QApplication on the offscreen platform (unless QT_QPA_PLATFORM names
// another), with the Fusion style and a fixed 12-pixel font, so that what they measure and the
// screenshots they write are the same on every machine. Linking this library gives a test
// binary that application; the test main asks for it.

// Shows the window, waits until it is exposed and makes it the active window, so that
// shortcuts and key presses reach it. False when the platform never exposed it.
bool showActiveWindow(QWidget *window);

// Writes what the user sees of `widget` as a PNG named after the running test (with
// "-suffix" when given), in the run's screenshot folder (ScreenshotFolder.h): the widget, with any popup or menu open over it painted on top.
// Returns the file's path, or an empty string when it could not be written.
QString saveScreenshot(QWidget *widget, const QString &suffix = QString());
