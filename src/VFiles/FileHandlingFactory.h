#pragma once

#include <QString>

class FileHandling;
class StlObject;

// Picks and creates the handler of a file by its extension. It holds no state; its one
// instance lives for the run.
class FileHandlingFactory
{
public:
    static FileHandlingFactory *instance();

    // A new handler of the type code (FileHandling::FileType), made by its default
    // constructor; null for any other code. The caller owns it.
    static FileHandling *createByType(int fileType);
    // A new handler for the path, bound to the object (which may be null); null when the
    // extension names no format. The caller owns it.
    static FileHandling *create(const QString &path, StlObject *stlObj);
    // The type code of the text after the last ".", whatever its case; -1 when none matches.
    static int fileTypeOfPath(const QString &path);

    FileHandlingFactory(const FileHandlingFactory &) = delete;
    FileHandlingFactory &operator=(const FileHandlingFactory &) = delete;

private:
    FileHandlingFactory() = default;
};
