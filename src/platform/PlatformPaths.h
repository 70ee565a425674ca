#pragma once

#include <QString>

// Where the program keeps machine-wide data on other systems, it keeps per-user data here.
namespace Platform {

// The per-user data folder (the generic data location), created with mode 0700 when missing.
// Returns the empty string when it cannot be made.
QString dataFolder();

// Joins path parts with "/", never doubling a separator.
QString joinPath(const QString &first, const QString &second);

} // namespace Platform
