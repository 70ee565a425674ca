#pragma once

#include "VBaseStream.h"

#include <QPointer>

class QObject;
class QuaZip;
class QuaZipFile;

// The current entry of an open zip archive as a byte stream. It serves a whole project read;
// the reader picks each entry on the archive, then opens and closes it here.
class VZipFile : public VBaseStream
{
public:
    explicit VZipFile(QuaZip *archive, QObject *parent = nullptr);
    ~VZipFile() override;

    // Opens the archive's current entry for reading.
    bool open();
    // Closes the current entry.
    void close();

    bool write(const void *data, std::int64_t byteCount) override;
    bool read(void *buffer, std::int64_t byteCount) override;
    // The uncompressed size of the entry.
    std::int64_t size() override;
    // An entry cannot go back: only a forward move, made by reading and dropping bytes, succeeds.
    bool seek(std::int64_t offset) override;
    std::int64_t pos() const override;
    bool atEnd() const override;

private:
    QPointer<QuaZipFile> m_file;
    bool m_readFailed = false;
};
