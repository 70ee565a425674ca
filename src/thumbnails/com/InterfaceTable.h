#pragma once

#include "ComTypes.h"

#include <cstddef>

// The table-driven interface search that answers QueryInterface: an object lists the
// interfaces it implements, in the order they are searched, and the search hands out the
// matching one with a reference added. IUnknown is answered with the first entry, so that
// every request for it gives the same pointer.
struct InterfaceEntry
{
    const IID *iid;
    IUnknown *object;
};

// E_POINTER when object is null; S_OK with the interface and one reference added; or
// E_NOINTERFACE with *object cleared.
HRESULT searchInterfaceTable(const InterfaceEntry *table, std::size_t count, REFIID iid, void **object);

template <std::size_t N>
HRESULT searchInterfaceTable(const InterfaceEntry (&table)[N], REFIID iid, void **object)
{
    return searchInterfaceTable(table, N, iid, object);
}
