/*
 * Serves a byte array through Read and Stat, with the behaviour given at construction changing
 * sizes and results. Reads share one position that moves forward by what each hands out, and both
 * calls are counted before they can fail. References are counted but decide nothing, so the owner
 * sets the lifetime.
 */
#include "ComMemoryStream.h"

#include "InterfaceTable.h"

#include <algorithm>
#include <cstring>
#include <utility>

ComMemoryStream::ComMemoryStream(QByteArray bytes) : ComMemoryStream(std::move(bytes), Behaviour())
{
}

ComMemoryStream::ComMemoryStream(QByteArray bytes, Behaviour behaviour)
    : m_bytes(std::move(bytes)), m_behaviour(behaviour)
{
}

HRESULT ComMemoryStream::QueryInterface(REFIID iid, void **object)
{
    const InterfaceEntry table[] = {{&IID_IStream, this}};
    return searchInterfaceTable(table, iid, object);
}

ULONG ComMemoryStream::AddRef()
{
    // m_references leaves out the owner's own reference, hence the + 1: the first AddRef returns 2
    // and its matching Release 1.
    return ULONG(++m_references + 1);
}

ULONG ComMemoryStream::Release()
{
    return ULONG(--m_references + 1);
}

HRESULT ComMemoryStream::Read(void *buffer, ULONG byteCount, ULONG *bytesRead)
{
    ++m_readCalls;
    if (bytesRead)
        *bytesRead = 0;
    if (m_behaviour.readResult != S_OK)
        return m_behaviour.readResult;
    if (!buffer && byteCount > 0)
        return STG_E_INVALIDFUNCTION;
    // With 10 bytes, position 8 and byteCount 4, moved is 2; at the end it is 0, still with S_OK.
    std::int64_t moved = std::min<std::int64_t>(byteCount, m_bytes.size() - m_position);
    if (m_behaviour.readLimit >= 0)
        moved = std::min(moved, m_behaviour.readLimit);
    if (moved > 0)
        std::memcpy(buffer, m_bytes.constData() + m_position, std::size_t(moved));
    m_position += moved;
    if (bytesRead)
        *bytesRead = ULONG(moved);
    return S_OK;
}

HRESULT ComMemoryStream::Stat(STATSTG *statistics, DWORD)
{
    ++m_statCalls;
    if (m_behaviour.statResult != S_OK)
        return m_behaviour.statResult;
    if (!statistics)
        return STG_E_INVALIDFUNCTION;
    *statistics = {};
    statistics->size = std::uint64_t(m_behaviour.reportedSize >= 0 ? m_behaviour.reportedSize : m_bytes.size());
    return S_OK;
}
