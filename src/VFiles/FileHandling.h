#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class SplittingFile;
class StlObject;
class VBaseStream;
struct Matrix4d;

// Reads or writes one mesh file for one mesh object. A handler is made for one operation (a
// load, a save, a memory estimate, or a glance followed by a split) and deleted right after it.
// Loads, saves and estimates answer 1 for success and 0 for failure.
class FileHandling
{
public:
    // Type codes, by extension.
    enum FileType {
        UnknownType = -1,
        StlType = 0,
        PlyType = 1,
        SlcType = 2,
        VstlType = 3,
    };

    FileHandling();
    FileHandling(const QString &filePath, StlObject *stlObj);
    virtual ~FileHandling();

    FileHandling(const FileHandling &) = delete;
    FileHandling &operator=(const FileHandling &) = delete;

    // loadAsciiFile when the file looks like text, else loadBinaryFile.
    virtual int load();
    // Bytes a load needs, 0 when it cannot tell; without a stream it looks at _filePath.
    virtual std::int64_t estimateMemory(VBaseStream *stream = nullptr);
    virtual int loadAsciiFile() = 0;
    virtual int loadFromStream(VBaseStream *stream);
    virtual int loadBinaryFile() = 0;
    virtual int saveAsciiFile() = 0;
    virtual int saveToStream(VBaseStream *stream);
    virtual int saveBinaryFile() = 0;
    // 1 complete, 2 data ended early or part files not opened, 4 memory short, 0 failure.
    virtual int glanceLoading();
    virtual int doSplittingFile();

    // True when none of the first 99 of the next 100 bytes is 0x80 or above; bytes missing at
    // the end count as zero. False when the stream is already at its end. Moves the position.
    static bool isAscii(VBaseStream &stream);
    // The test above on the start of _filePath; false when it cannot be opened.
    bool isAsciiFile() const;
    bool canSplit() const;
    SplittingFile *splittingFile() const;

    QString _filePath;           // or the entry name inside a project archive
    StlObject *_stlObj = nullptr; // filled or written; not owned
    std::int32_t _hostByteOrder = 1; // the host stores numbers little-endian
    std::int64_t _fileSize = 0;  // set by the readers that report progress by bytes
    std::int32_t _fileType = UnknownType;
    std::unique_ptr<SplittingFile> _splittingFile; // only the formats that can be split have one
    Matrix4d *_transform = nullptr; // when set, writers write transformed geometry; not owned
};
