#pragma once

#include "ComTypes.h"

#include <QFile>

// A file behind the stream interface, read straight into the caller's buffer: the file's
// bytes are held nowhere else. Release never deletes it (it lives on the stack).
class FileStream : public IStream
{
public:
    // isOpen() tells whether the file could be opened for reading.
    explicit FileStream(const QString &path);

    bool isOpen() const { return m_file.isOpen(); }

    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // As many bytes as the file still holds, up to byteCount; STG_E_READFAULT when reading fails.
    HRESULT Read(void *buffer, ULONG byteCount, ULONG *bytesRead) override;
    HRESULT Stat(STATSTG *statistics, DWORD flags) override;

private:
    QFile m_file;
};
