#include "ComServer.h"
#include "IniRegistry.h"
#include "ThumbnailLibraries.h"
#include "ThumbnailModule.h"

// The four entry points of one thumbnail library, the only names it exports. The file is
// built once per library, THUMBNAIL_LIBRARY naming its traits (ThumbnailLibraries.h):
// SlicePeekLibrary for libslicepeek.so, MeshPeekLibrary for libmeshpeek.so.
using ExportedLibrary = THUMBNAIL_LIBRARY;

#define THUMBNAIL_EXPORT extern "C" __attribute__((visibility("default")))

THUMBNAIL_EXPORT HRESULT DllGetClassObject(REFCLSID classId, REFIID iid, void **object)
{
    return getClassObject<ExportedLibrary>(classId, iid, object);
}

THUMBNAIL_EXPORT HRESULT DllCanUnloadNow()
{
    return canUnloadNow();
}

THUMBNAIL_EXPORT HRESULT DllRegisterServer()
{
    try {
        IniRegistry registry(IniRegistry::defaultPath());
        return registerServer(registry, ExportedLibrary::Identity, thumbnailModulePath());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

THUMBNAIL_EXPORT HRESULT DllUnregisterServer()
{
    try {
        IniRegistry registry(IniRegistry::defaultPath());
        return unregisterServer(registry, ExportedLibrary::Identity);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// The library's attach: run by the loader when the library is loaded into a process.
__attribute__((constructor)) static void attachExportedLibrary()
{
    attachThumbnailModule(reinterpret_cast<const void *>(&DllGetClassObject));
}
