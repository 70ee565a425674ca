#pragma once

#include "Bitmap.h"
#include "CThumbnailProvider.h"
#include "ComMemoryStream.h"
#include "PrimitiveSink.h"
#include "ThumbnailLibraries.h"
#include "ThumbnailRenderer.h"

#include <QByteArray>
#include <QImage>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <vector>

// What the thumbnail tests share: screenshots, pixel masks, readers and providers fed from
// bytes, and the built libraries loaded as the desktop loads them.

// The screenshot written as NAME.png into the run's screenshot folder (ScreenshotFolder.h);
// false when it cannot be written.
bool saveScreenshot(const QImage &image, const QString &name);

// The pixels a picture covers (alpha above 0), and the share of pixels two pictures of one
// size disagree on.
int coveredPixels(const QImage &image);
double maskDifference(const QImage &a, const QImage &b);

// The reader given bytes as the provider gives them: read from a stream, then prepared in
// the form its binary flag names. False when the stream could not be read.
template <typename Reader>
bool loadReader(Reader &reader, const QByteArray &bytes)
{
    ComMemoryStream stream(bytes);
    if (!reader.readStream(&stream))
        return false;
    if (reader.binary())
        reader.prepareForRenderBinary();
    else
        reader.prepareForRenderAscii();
    return true;
}

// What a reader draws, primitive by primitive.
struct RecordingSink : PrimitiveSink
{
    struct Strip
    {
        std::vector<float> xy;
        float z;
    };
    std::vector<std::array<float, 12>> triangles;
    std::vector<Strip> strips;

    void triangle(const float *normal, const float *corners) override;
    void lineStrip(const float *xy, std::size_t count, float z) override;
};

// A provider of the library, made by its class factory as the shell makes it, released
// when the handle goes.
template <typename Library>
struct ProviderRelease
{
    void operator()(CThumbnailProvider<Library> *provider) const { provider->Release(); }
};
template <typename Library>
using ProviderHandle = std::unique_ptr<CThumbnailProvider<Library>, ProviderRelease<Library>>;

template <typename Library>
ProviderHandle<Library> makeProvider()
{
    return ProviderHandle<Library>(new CThumbnailProvider<Library>);
}

// A picture a provider handed out, with whether it is the error picture; null when
// GetThumbnail gave none.
struct Thumbnail
{
    HRESULT result = E_FAIL;
    QImage image;
    bool showsError = false;
};

template <typename Library>
Thumbnail thumbnailOf(CThumbnailProvider<Library> &provider, unsigned edge)
{
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    Thumbnail thumbnail;
    thumbnail.result = provider.GetThumbnail(edge, &bitmap, &alpha);
    if (bitmap) {
        thumbnail.image = bitmap->image;
        thumbnail.showsError = bitmap->showsError;
        deleteBitmap(bitmap);
    }
    return thumbnail;
}

// The thumbnail of the bytes from a new provider of the library.
template <typename Library>
Thumbnail thumbnailOfBytes(const QByteArray &bytes, unsigned edge)
{
    ProviderHandle<Library> provider = makeProvider<Library>();
    ComMemoryStream stream(bytes);
    provider->Initialize(&stream, 0);
    return thumbnailOf(*provider, edge);
}

// The reader's model drawn edge × edge by the back-end.
template <typename Reader>
QImage renderReader(const Reader &reader, unsigned edge, RenderBackend backend)
{
    const ThumbnailScene scene{reader.bounds(), [&reader](PrimitiveSink &sink) { reader.render(sink); }};
    return renderThumbnail(scene, edge, backend);
}

// Whether the OpenGL back-end draws here (a display, Mesa): its tests are skipped where not.
bool openGlDraws();

// The environment of this process for a program a test runs: in the sanitizer build, its
// leak report leaves out what Qt's offscreen platform and fontconfig leave behind
// (LeakSuppressions.txt).
QProcessEnvironment programEnvironment();

// The four entry points of a built thumbnail library, loaded by its path.
struct LoadedLibrary
{
    HRESULT (*getClassObject)(REFCLSID, REFIID, void **) = nullptr;
    HRESULT (*canUnloadNow)() = nullptr;
    HRESULT (*registerServer)() = nullptr;
    HRESULT (*unregisterServer)() = nullptr;
    bool isLoaded() const { return getClassObject && canUnloadNow && registerServer && unregisterServer; }
};
LoadedLibrary loadThumbnailLibrary(const char *path);
