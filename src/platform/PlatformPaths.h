#pragma once

#include <QString>

// Where the program keeps machine-wide data on other systems, it keeps per-user data here.
namespace Platform {

// The per-user data folder (the generic data location), created with mode 0700 when missing.
// Returns the empty string when it cannot be made.
QString dataFolder();

// Creates the folder and every missing parent, each created level readable by the owner
// alone (mode 0700); levels that exist keep their mode. True when the folder exists after.
bool makePrivateFolder(const QString &path);

// Joins path parts with "/", never doubling a separator.
QString joinPath(const QString &first, const QString &second);

} // namespace Platform
