#pragma once

#include "CClassFactory.h"
#include "ComTypes.h"
#include "Registry.h"
#include "ThumbnailLibraries.h"

#include <new>
#include <string>

// What the four entry points of a thumbnail library do: hand out the class factory of its
// own class, tell whether it may be unloaded, and register or unregister the class.

// One row of the registration table: string types carry their text, REG_DWORD its number.
struct RegistryEntry
{
    HKEY root;
    std::u16string subkey;
    // Null: the key's default value.
    const WCHAR *valueName;
    DWORD type;
    const WCHAR *data;
    DWORD number;
};

// One entry written: E_INVALIDARG for type 0, a string type without text, or a type that is
// neither a string nor REG_DWORD (nothing written); otherwise the store's error as an
// HRESULT (strings with their terminating null, (length + 1) × 2 bytes).
HRESULT setRegistryEntry(Registry &registry, const RegistryEntry &entry);

// The four rows under HKEY_CLASSES_ROOT: the class key with the description, its
// InprocServer32 key with the library's path and "ThreadingModel" "Apartment", and the
// extension's thumbnail handler key holding the class identifier. A failed row does not
// stop the others and nothing is rolled back; S_OK, or the last failure.
HRESULT registerServer(Registry &registry, const ServerIdentity &identity, const std::u16string &libraryPath);
// The class key's tree deleted (the extension's key stays); S_OK, or the error as an
// HRESULT (a class never registered: that of ERROR_FILE_NOT_FOUND).
HRESULT unregisterServer(Registry &registry, const ServerIdentity &identity);

// S_OK when no factory or provider of this library lives, S_FALSE otherwise.
HRESULT canUnloadNow();

// E_INVALIDARG for a null out pointer, CLASS_E_CLASSNOTAVAILABLE for any class but the
// library's own, E_OUTOFMEMORY, or the new factory's answer for the interface (the caller
// then holds its only reference). The out pointer is left as it is on the first three.
template <typename Library>
HRESULT getClassObject(REFCLSID classId, REFIID iid, void **object)
{
    if (!object)
        return E_INVALIDARG;
    if (classId != Library::Identity.classId)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto *factory = new (std::nothrow) CClassFactory<Library>;
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT result = factory->QueryInterface(iid, object);
    factory->Release();
    return result;
}
