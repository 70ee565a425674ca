#pragma once

#include "VStdFile.h"

#include <QString>

// A file written under a temporary name in its target's folder and renamed over the
// target once complete: a save that fails part way (a full disk, a lost stream) leaves the
// old file as it was, and no reader sees half a file. The temporary is a new hidden file
// beside the target; it is removed whenever the save does not complete.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &target);
    // Removes the temporary unless commit put it in place.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // Creates the temporary, with the target's permissions when the target exists. False,
    // creating nothing, when the folder is missing or cannot be written, or when the target
    // exists and is not a regular file (a folder, a device).
    bool open();
    // The temporary, open for writing after open.
    VStdFile &stream() { return m_file; }
    // Closes the temporary and renames it over the target. False, the temporary removed
    // and the target untouched, when a write fell short or the rename failed.
    bool commit();
    QString temporaryPath() const { return m_temporary; }

private:
    void discard();

    QString m_target;
    QString m_temporary;
    VStdFile m_file;
};
