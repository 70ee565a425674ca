/*
 * Walks the table in order, comparing ids by value, and adds the reference before returning, so
 * the caller owes one Release.
 */
#include "InterfaceTable.h"

HRESULT searchInterfaceTable(const InterfaceEntry *table, std::size_t count, REFIID iid, void **object)
{
    if (!object)
        return E_POINTER;
    for (std::size_t i = 0; i < count; ++i) {
        if (*table[i].iid == iid || (i == 0 && iid == IID_IUnknown)) {
            table[i].object->AddRef();
            *object = table[i].object;
            return S_OK;
        }
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
