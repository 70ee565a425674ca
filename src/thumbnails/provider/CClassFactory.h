#pragma once

#include "CThumbnailProvider.h"
#include "ComTypes.h"
#include "InterfaceTable.h"
#include "RefCount.h"

#include <new>

// The class factory of one library's provider. It holds one count of the library's live
// objects while it lives; LockServer does not hold the library.
template <typename Library>
class CClassFactory final : public IClassFactory
{
public:
    CClassFactory() { ModuleObjects::add(); }
    CClassFactory(const CClassFactory &) = delete;
    CClassFactory &operator=(const CClassFactory &) = delete;

    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        const InterfaceEntry table[] = {{&IID_IClassFactory, static_cast<IClassFactory *>(this)}};
        return searchInterfaceTable(table, iid, object);
    }

    ULONG AddRef() override { return m_references.increment(); }

    ULONG Release() override { return m_references.release(this); }

    // CLASS_E_NOAGGREGATION with an outer object, E_POINTER without an out pointer,
    // E_OUTOFMEMORY, or the new provider's answer for the interface: a provider that does
    // not have it is destroyed again.
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **object) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        if (!object)
            return E_POINTER;
        *object = nullptr;
        auto *provider = new (std::nothrow) CThumbnailProvider<Library>;
        if (!provider)
            return E_OUTOFMEMORY;
        const HRESULT result = provider->QueryInterface(iid, object);
        provider->Release();
        return result;
    }

    HRESULT LockServer(BOOL) override { return E_NOTIMPL; }

private:
    friend class RefCount;
    ~CClassFactory() { ModuleObjects::release(); }

    RefCount m_references;
};
