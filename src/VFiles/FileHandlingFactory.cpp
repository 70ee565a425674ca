/*
 * Turns the text after a path's last dot into a type code, and the code into a new handler that
 * create binds to the path and object. A further format needs its case in both fileTypeOfPath and
 * createByType, or create returns null for it.
 */
#include "FileHandlingFactory.h"

#include "FileHandling.h"
#include "PlyFileHandling.h"
#include "SlcFileHandling.h"
#include "StlFileHandling.h"
#include "VstlFileHandling.h"

FileHandlingFactory *FileHandlingFactory::instance()
{
    // Made on the first call and not deleted, so the pointer stays usable while other statics are
    // destroyed at exit.
    static FileHandlingFactory *const factory = new FileHandlingFactory;
    return factory;
}

FileHandling *FileHandlingFactory::createByType(int fileType)
{
    switch (fileType) {
    case FileHandling::StlType:
        return new StlFileHandling;
    case FileHandling::PlyType:
        return new PlyFileHandling;
    case FileHandling::SlcType:
        return new SlcFileHandling;
    case FileHandling::VstlType:
        return new VstlFileHandling;
    default:
        return nullptr;
    }
}

FileHandling *FileHandlingFactory::create(const QString &path, StlObject *stlObj)
{
    const int fileType = fileTypeOfPath(path);
    if (fileType == FileHandling::UnknownType)
        return nullptr;
    FileHandling *handler = createByType(fileType);
    if (handler) {
        // The handler was made by its default constructor, which knows neither value, so both are
        // set before the caller can load or save with it.
        handler->_filePath = path;
        handler->_stlObj = stlObj;
    }
    return handler;
}

int FileHandlingFactory::fileTypeOfPath(const QString &path)
{
    // "scan.STL" gives "stl" and matches, while "part.stl.bak" gives "bak" and is unknown.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return FileHandling::UnknownType;
    // The whole text after the dot: a dot in a folder name runs on into the file name and
    // matches nothing.
    const QString extension = path.mid(dot + 1).toLower();
    if (extension == QLatin1String("stl"))
        return FileHandling::StlType;
    if (extension == QLatin1String("ply"))
        return FileHandling::PlyType;
    if (extension == QLatin1String("slc"))
        return FileHandling::SlcType;
    if (extension == QLatin1String("vstl"))
        return FileHandling::VstlType;
    return FileHandling::UnknownType;
}
