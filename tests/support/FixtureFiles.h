#pragma once

#include <QByteArray>
#include <QString>

// Whole files that tests write and read back.

// False unless the file was created (or emptied) and all bytes stored.
bool writeFile(const QString &path, const QByteArray &bytes);
// The file's bytes, or "<unreadable>" when it cannot be opened.
QByteArray readFile(const QString &path);
