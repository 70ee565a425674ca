/*
 * Serves a file through the stream interface. The constructor opens it and reports no failure;
 * Read and Stat check for the open file themselves.
 */
#include "FileStream.h"

#include "InterfaceTable.h"

FileStream::FileStream(const QString &path) : m_file(path)
{
    m_file.open(QIODevice::ReadOnly);
}

HRESULT FileStream::QueryInterface(REFIID iid, void **object)
{
    const InterfaceEntry table[] = {{&IID_IStream, this}};
    return searchInterfaceTable(table, iid, object);
}

HRESULT FileStream::Read(void *buffer, ULONG byteCount, ULONG *bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!m_file.isOpen())
        return STG_E_READFAULT;
    ULONG total = 0;
    // One read may give fewer bytes than asked for, so the loop goes on until the buffer is full
    // or a read gives 0, which ends it with S_OK and a smaller count.
    while (total < byteCount) {
        const qint64 read = m_file.read(static_cast<char *>(buffer) + total, qint64(byteCount - total));
        if (read < 0)
            return STG_E_READFAULT;
        if (read == 0)
            break;
        total += ULONG(read);
    }
    if (bytesRead)
        *bytesRead = total;
    return S_OK;
}

HRESULT FileStream::Stat(STATSTG *statistics, DWORD)
{
    if (!statistics || !m_file.isOpen())
        return STG_E_INVALIDFUNCTION;
    *statistics = {};
    statistics->size = std::uint64_t(m_file.size());
    return S_OK;
}
