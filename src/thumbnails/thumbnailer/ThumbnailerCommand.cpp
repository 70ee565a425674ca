/*
 * Checks a command line and draws one thumbnail through a shared library picked by the input's
 * extension. The run looks the library up, loads it, has its class factory make a provider, feeds
 * that from a file stream and saves the picture it draws as PNG. A step that fails writes its
 * reason into problem and ends the run. Interfaces and the bitmap sit in owning pointers, so an
 * early return gives back what was obtained so far.
 */
#include "ThumbnailerCommand.h"

#include "Bitmap.h"
#include "ComTypes.h"
#include "FileStream.h"
#include "ThumbnailClasses.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <dlfcn.h>

#include <memory>

namespace {

// The library that serves an extension, with its class.
struct ServingLibrary
{
    const char *extension;
    const char *fileName;
    const ServerIdentity &identity;
};

const ServingLibrary ServingLibraries[] = {
    {".slc", "libslicepeek.so", SlicePeekIdentity},
    {".stl", "libmeshpeek.so", MeshPeekIdentity},
};

const ServingLibrary *libraryFor(const QString &input)
{
    // The extension is compared with its dot and in any case: "part.STL" is served, "partstl" is
    // not.
    for (const ServingLibrary &library : ServingLibraries)
        if (input.endsWith(QLatin1String(library.extension), Qt::CaseInsensitive))
            return &library;
    return nullptr;
}

// A COM interface pointer that releases its reference when it goes.
template <typename Interface>
struct ComReleaser
{
    void operator()(Interface *object) const { object->Release(); }
};
template <typename Interface>
using ComPointer = std::unique_ptr<Interface, ComReleaser<Interface>>;

struct BitmapDeleter
{
    void operator()(Bitmap *bitmap) const { deleteBitmap(bitmap); }
};

using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void **);

// The library's class factory entry; the library stays loaded (it is never unloaded).
GetClassObject loadLibrary(const ServingLibrary &library, const QStringList &folders, QString &problem)
{
    for (const QString &folder : folders) {
        // A folder without the file is passed over, but the first file found decides: if it does
        // not load or lacks the entry, later folders are not tried.
        const QString path = QDir(folder).absoluteFilePath(QLatin1String(library.fileName));
        if (!QFileInfo::exists(path))
            continue;
        // RTLD_NOW resolves the library's functions here, so a missing one is reported as a load
        // problem instead of ending the process at a later call. RTLD_LOCAL keeps its symbols from
        // serving libraries loaded afterwards.
        void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            problem = QStringLiteral("cannot load %1: %2").arg(path, QString::fromLocal8Bit(dlerror()));
            return nullptr;
        }
        auto entry = reinterpret_cast<GetClassObject>(dlsym(handle, "DllGetClassObject"));
        if (!entry)
            problem = QStringLiteral("%1 has no DllGetClassObject").arg(path);
        return entry;
    }
    problem = QStringLiteral("%1 not found in %2").arg(QLatin1String(library.fileName), folders.join(QLatin1String(", ")));
    return nullptr;
}

// The provider's picture of the file, or null with the reason.
std::unique_ptr<Bitmap, BitmapDeleter> drawThumbnail(GetClassObject getClassObject, const CLSID &classId,
                                                      const ThumbnailerCommand::Arguments &arguments, QString &problem)
{
    // Reused for each interface asked for. A ComPointer takes the result over before the next call
    // overwrites it.
    void *object = nullptr;
    if (getClassObject(classId, IID_IClassFactory, &object) != S_OK) {
        problem = QStringLiteral("the library gives no class factory");
        return nullptr;
    }
    const ComPointer<IClassFactory> factory(static_cast<IClassFactory *>(object));
    if (factory->CreateInstance(nullptr, IID_IInitializeWithStream, &object) != S_OK) {
        problem = QStringLiteral("the library makes no provider");
        return nullptr;
    }
    const ComPointer<IInitializeWithStream> initialize(static_cast<IInitializeWithStream *>(object));
    FileStream stream(arguments.input);
    if (!stream.isOpen() || initialize->Initialize(&stream, 0) != S_OK) {
        problem = QStringLiteral("cannot read %1").arg(arguments.input);
        return nullptr;
    }
    if (initialize->QueryInterface(IID_IThumbnailProvider, &object) != S_OK) {
        problem = QStringLiteral("the provider draws no thumbnails");
        return nullptr;
    }
    const ComPointer<IThumbnailProvider> provider(static_cast<IThumbnailProvider *>(object));
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    const HRESULT drawn = provider->GetThumbnail(arguments.size, &bitmap, &alpha);
    // Owned before the result is checked, so a bitmap handed out along with a failure code is
    // deleted too.
    std::unique_ptr<Bitmap, BitmapDeleter> picture(bitmap);
    if (drawn != S_OK || !picture) {
        problem = QStringLiteral("no picture could be drawn");
        return nullptr;
    }
    return picture;
}

bool savePng(const QImage &image, const QString &path)
{
    // QSaveFile writes to a temporary file that replaces path only in commit. If writing fails,
    // commit is not reached and a picture already at path stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "png");
    return writer.write(image) && file.commit();
}

} // namespace

bool ThumbnailerCommand::parse(const QStringList &arguments, Arguments &parsed, QString &problem)
{
    if (arguments.size() != 4 || arguments[0] != QLatin1String("-s")) {
        problem = QStringLiteral("usage: velmora-thumbnailer -s SIZE INPUT OUTPUT.png");
        return false;
    }
    bool isNumber = false;
    // Text, a negative number or one too large for uint leaves isNumber false; the test for 0 is
    // needed because "0" converts well.
    const uint size = arguments[1].toUInt(&isNumber);
    if (!isNumber || size == 0 || size > MaxSize) {
        problem = QStringLiteral("SIZE must be a number from 1 to %1, not \"%2\"").arg(MaxSize).arg(arguments[1]);
        return false;
    }
    if (!libraryFor(arguments[2])) {
        problem = QStringLiteral("INPUT must be an .slc or .stl file, not \"%1\"").arg(arguments[2]);
        return false;
    }
    if (arguments[3].isEmpty()) {
        problem = QStringLiteral("OUTPUT must be a path");
        return false;
    }
    // Filled only after all checks have passed, so a refused command line leaves parsed untouched.
    parsed = {size, arguments[2], arguments[3]};
    return true;
}

ThumbnailerCommand::ExitCode ThumbnailerCommand::run(const Arguments &arguments, const QStringList &libraryFolders,
                                                     QString &problem)
{
    const ServingLibrary *library = libraryFor(arguments.input);
    if (!library) {
        problem = QStringLiteral("no library serves %1").arg(arguments.input);
        return WrongArguments;
    }
    const GetClassObject getClassObject = loadLibrary(*library, libraryFolders, problem);
    if (!getClassObject)
        return Unusable;
    const std::unique_ptr<Bitmap, BitmapDeleter> picture =
        drawThumbnail(getClassObject, library->identity.classId, arguments, problem);
    if (!picture)
        return Unusable;
    // The provider can succeed and still hand over a picture flagged as showing an error. It is
    // not saved, so OUTPUT is left alone and the caller gets Unusable.
    if (picture->showsError) {
        problem = QStringLiteral("%1 holds nothing that can be drawn").arg(arguments.input);
        return Unusable;
    }
    if (!savePng(picture->image, arguments.output)) {
        problem = QStringLiteral("cannot write %1").arg(arguments.output);
        return Unusable;
    }
    return Drawn;
}
