/*
 * Supplies what a format's handler inherits: load chooses between the text and binary loaders by
 * the file's first bytes, and the other operations have plain default answers that a format can
 * override.
 */
#include "FileHandling.h"

#include "SplittingFile.h"
#include "VStdFile.h"

FileHandling::FileHandling() = default;

FileHandling::FileHandling(const QString &filePath, StlObject *stlObj)
    : _filePath(filePath), _stlObj(stlObj)
{
}

FileHandling::~FileHandling() = default;

int FileHandling::load()
{
    // A file that is empty or cannot be opened fails the test too, and so goes to loadBinaryFile.
    return isAsciiFile() ? loadAsciiFile() : loadBinaryFile();
}

std::int64_t FileHandling::estimateMemory(VBaseStream *)
{
    return 0;
}

int FileHandling::loadFromStream(VBaseStream *)
{
    return 0;
}

int FileHandling::saveToStream(VBaseStream *)
{
    return 0;
}

int FileHandling::glanceLoading()
{
    return 1;
}

int FileHandling::doSplittingFile()
{
    return 1;
}

bool FileHandling::isAscii(VBaseStream &stream)
{
    if (stream.atEnd())
        return false;
    unsigned char bytes[100] = {};
    // A short file is judged by what it holds: the bytes it lacks stay zero.
    stream.read(bytes, sizeof bytes);
    for (int i = 0; i < 99; ++i) {
        // One such byte is enough, so an accented letter in UTF-8 near the start makes a text file
        // count as binary.
        if (bytes[i] >= 0x80)
            return false;
    }
    return true;
}

bool FileHandling::isAsciiFile() const
{
    VStdFile file(_filePath, VStdFile::ReadBinary);
    return file.isOpen() && isAscii(file);
}

bool FileHandling::canSplit() const
{
    return _fileType == StlType || _fileType == PlyType;
}

SplittingFile *FileHandling::splittingFile() const
{
    return _splittingFile.get();
}
