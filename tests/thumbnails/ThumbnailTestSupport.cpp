/*
 * Backs the thumbnail tests with picture measures, a recorder of drawn primitives, a probe for
 * OpenGL, an environment for child programs and a loader for built libraries. Pixels are judged by
 * alpha alone, so colour and shading do not change a count or a mask difference. Failures come
 * back as values to check: false, a difference of 1, or a library whose pointers stay null.
 */
#include "ThumbnailTestSupport.h"

#include "ScreenshotFolder.h"

#include <dlfcn.h>

bool saveScreenshot(const QImage &image, const QString &name)
{
    return image.save(screenshotPath(name + QStringLiteral(".png")), "PNG");
}

int coveredPixels(const QImage &image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 0;
    return covered;
}

double maskDifference(const QImage &a, const QImage &b)
{
    // Pictures that cannot be compared count as wholly different; the null check also keeps the
    // division below from 0 / 0. One differing pixel in two 2 × 2 pictures gives 0.25.
    if (a.size() != b.size() || a.isNull())
        return 1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += (qAlpha(a.pixel(x, y)) > 0) != (qAlpha(b.pixel(x, y)) > 0);
    return double(differing) / (double(a.width()) * a.height());
}

void RecordingSink::triangle(const float *normal, const float *corners)
{
    // Floats 0 to 2 hold the normal, 3 to 11 the three corners.
    std::array<float, 12> record;
    std::copy(normal, normal + 3, record.begin());
    std::copy(corners, corners + 9, record.begin() + 3);
    triangles.push_back(record);
}

void RecordingSink::lineStrip(const float *xy, std::size_t count, float z)
{
    strips.push_back({std::vector<float>(xy, xy + 2 * count), z});
}

bool openGlDraws()
{
    const float normal[3] = {0, 0, 1};
    const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const ThumbnailScene scene{{{0, 0, 0}, {1, 1, 0}, {0.5f, 0.5f, 0}},
                               [&](PrimitiveSink &sink) { sink.triangle(normal, corners); }};
    return !renderThumbnail(scene, 8, RenderBackend::OpenGl).isNull();
}

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString leakOptions = environment.value(QStringLiteral("LSAN_OPTIONS"));
    // Options are joined by colons, so those the caller already set stay in force.
    environment.insert(QStringLiteral("LSAN_OPTIONS"), (leakOptions.isEmpty() ? QString() : leakOptions + QLatin1Char(':'))
                                                           + QStringLiteral("suppressions=" LEAK_SUPPRESSIONS));
    return environment;
}

LoadedLibrary loadThumbnailLibrary(const char *path)
{
    LoadedLibrary library;
    // The handle is never closed, which keeps the four pointers valid until the process ends.
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return library;
    library.getClassObject = reinterpret_cast<decltype(library.getClassObject)>(dlsym(handle, "DllGetClassObject"));
    library.canUnloadNow = reinterpret_cast<decltype(library.canUnloadNow)>(dlsym(handle, "DllCanUnloadNow"));
    library.registerServer = reinterpret_cast<decltype(library.registerServer)>(dlsym(handle, "DllRegisterServer"));
    library.unregisterServer =
        reinterpret_cast<decltype(library.unregisterServer)>(dlsym(handle, "DllUnregisterServer"));
    return library;
}
