/*
 * Writes a thumbnail class into the registry, removes it again, and answers whether the library
 * may be unloaded. Registration builds a table of rows and passes each to setRegistryEntry, which
 * picks the data pointer and byte count by value type and turns the store's error into an HRESULT.
 * Removal goes straight to the store.
 */
#include "ComServer.h"

#include "Trace.h"

#include <string>

namespace {

// The key of the shell's thumbnail handlers under an extension.
const std::u16string ThumbnailHandlerKey = u"\\shellex\\{E357FCCD-A995-4576-B01F-234630154E96}";

std::size_t registryTextLength(const WCHAR *text)
{
    std::size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

} // namespace

HRESULT setRegistryEntry(Registry &registry, const RegistryEntry &entry)
{
    const void *data = nullptr;
    DWORD bytes = 0;
    switch (entry.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        if (!entry.data)
            return E_INVALIDARG;
        data = entry.data;
        // Counted in bytes with the terminating null: "Apartment" has 9 characters, so (9 + 1) * 2
        // = 20.
        bytes = DWORD((registryTextLength(entry.data) + 1) * sizeof(WCHAR));
        break;
    case REG_DWORD:
        data = &entry.number;
        bytes = sizeof entry.number;
        break;
    default:
        return E_INVALIDARG;
    }
    return hresultFromWin32(registry.setValue(entry.root, entry.subkey.c_str(), entry.valueName, entry.type, data, bytes));
}

HRESULT registerServer(Registry &registry, const ServerIdentity &identity, const std::u16string &libraryPath)
{
    trace("Start registering... \n");
    const std::u16string classKey = u"CLSID\\" + std::u16string(identity.classIdText);
    const std::u16string serverKey = classKey + u"\\InprocServer32";
    // The rows own their subkeys but only point at their text, so libraryPath and identity must
    // stay unchanged until the loop ends.
    const RegistryEntry entries[] = {
        {HKEY_CLASSES_ROOT, classKey, nullptr, REG_SZ, identity.description, 0},
        {HKEY_CLASSES_ROOT, serverKey, nullptr, REG_SZ, libraryPath.c_str(), 0},
        {HKEY_CLASSES_ROOT, serverKey, u"ThreadingModel", REG_SZ, u"Apartment", 0},
        {HKEY_CLASSES_ROOT, identity.extension + ThumbnailHandlerKey, nullptr, REG_SZ, identity.classIdText, 0},
    };
    HRESULT result = S_OK;
    for (std::size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i) {
        const HRESULT written = setRegistryEntry(registry, entries[i]);
        trace("Registry entry %1: %2\n", i, written);
        if (written < 0) {
            trace("Registry entry %1 failed: %2\n", i, written);
            // A later failure replaces an earlier one, and a later success does not clear it: if
            // rows 1 and 3 fail, row 3's code is returned.
            result = written;
        }
    }
    return result;
}

HRESULT unregisterServer(Registry &registry, const ServerIdentity &identity)
{
    const std::u16string classKey = u"CLSID\\" + std::u16string(identity.classIdText);
    return hresultFromWin32(registry.deleteTree(HKEY_CLASSES_ROOT, classKey.c_str()));
}

HRESULT canUnloadNow()
{
    return ModuleObjects::count() == 0 ? S_OK : S_FALSE;
}
