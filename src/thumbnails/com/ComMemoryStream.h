#pragma once

#include "ComTypes.h"
#include "RefCount.h"

#include <QByteArray>

#include <cstdint>

// A stream over bytes in memory, for tests and the fuzz targets: Stat gives the bytes' size,
// or another size the behaviour names (a stream that lies about its length); Stat or Read
// can be made to fail, and Read can be made to stop after a given number of bytes per
// call. It lives on the stack or in a member: Release never deletes it.
class ComMemoryStream : public IStream
{
public:
    struct Behaviour
    {
        HRESULT statResult = S_OK;
        HRESULT readResult = S_OK;
        // The size Stat reports, when not negative.
        std::int64_t reportedSize = -1;
        // The most bytes one Read hands out, when not negative.
        std::int64_t readLimit = -1;
    };

    explicit ComMemoryStream(QByteArray bytes);
    ComMemoryStream(QByteArray bytes, Behaviour behaviour);

    HRESULT QueryInterface(REFIID iid, void **object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Read(void *buffer, ULONG byteCount, ULONG *bytesRead) override;
    HRESULT Stat(STATSTG *statistics, DWORD flags) override;

    int statCalls() const { return m_statCalls; }
    int readCalls() const { return m_readCalls; }
    // The references taken and not given back.
    int heldReferences() const { return m_references; }

private:
    QByteArray m_bytes;
    Behaviour m_behaviour;
    std::int64_t m_position = 0;
    int m_statCalls = 0;
    int m_readCalls = 0;
    int m_references = 0;
};
