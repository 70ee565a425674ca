/*
 * Chooses the back-end that draws a scene. The camera is framed once, so the OpenGL and the
 * software picture show the same view.
 */
#include "ThumbnailRenderer.h"

#include "SoftwareRenderer.h"

#include <QGuiApplication>
#include <QThread>

bool openGlMayRunHere()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return application && QThread::currentThread() == application->thread()
           && QGuiApplication::platformName() != QLatin1String("offscreen");
}

QImage renderThumbnail(const ThumbnailScene &scene, unsigned edge, RenderBackend backend)
{
    if (edge == 0 || edge > MaxThumbnailEdge)
        return QImage();
    const ThumbnailCamera camera = ThumbnailCamera::frame(scene.bounds);
    if (backend != RenderBackend::Software && (backend == RenderBackend::OpenGl || openGlMayRunHere())) {
        QImage picture = renderWithOpenGl(scene, edge, camera);
        // Only Automatic goes on to the software back-end after a null picture; when OpenGl was
        // asked for, the null image is the answer.
        if (!picture.isNull() || backend == RenderBackend::OpenGl)
            return picture;
    }
    SoftwareRenderer renderer(edge, camera);
    if (!renderer.isValid())
        return QImage();
    scene.draw(renderer);
    renderer.finish();
    return renderer.image();
}
