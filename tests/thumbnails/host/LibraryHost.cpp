#include "Bitmap.h"
#include "ComMemoryStream.h"
#include "ComTypes.h"
#include "ThumbnailClasses.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

// AddressSanitizer's strict string checks take the X11 keyboard library's strndup of a
// string that is not terminated within its bound for an overflow.
extern "C" const char *__asan_default_suppressions()
{
    return "interceptor_via_lib:libxkbcommon-x11.so\n";
}

// thumbnail-library-host LIBRARY: a process without a Qt application of its own that loads
// a thumbnail library, as a desktop process might, and reports on one line what the library
// made at its load (whether an application now exists, whether it is a GUI one, on which
// platform) and what it drew of a small text STL: "application=1 gui=1 platform=offscreen
// picture=32x32 error=0". Exits 1 when the library cannot be loaded or draws nothing.
int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return 1;
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void **);
    auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
    void *object = nullptr;
    if (!getClassObject || getClassObject(MeshPeekIdentity.classId, IID_IClassFactory, &object) != S_OK)
        return 1;
    auto *factory = static_cast<IClassFactory *>(object);
    if (factory->CreateInstance(nullptr, IID_IInitializeWithStream, &object) != S_OK)
        return 1;
    factory->Release();
    auto *initialize = static_cast<IInitializeWithStream *>(object);
    ComMemoryStream stream(QByteArray("solid t facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 "
                                      "vertex 0 1 0 endloop endfacet endsolid t\n"));
    initialize->Initialize(&stream, 0);
    initialize->QueryInterface(IID_IThumbnailProvider, &object);
    initialize->Release();
    auto *provider = static_cast<IThumbnailProvider *>(object);
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    provider->GetThumbnail(32, &bitmap, &alpha);
    provider->Release();
    std::printf("application=%d gui=%d platform=%s picture=%dx%d error=%d\n", QCoreApplication::instance() != nullptr,
                qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr,
                qPrintable(QGuiApplication::platformName()), bitmap ? bitmap->image.width() : 0,
                bitmap ? bitmap->image.height() : 0, bitmap ? int(bitmap->showsError) : 1);
    const bool drawn = bitmap != nullptr;
    deleteBitmap(bitmap);
    return drawn ? 0 : 1;
}
