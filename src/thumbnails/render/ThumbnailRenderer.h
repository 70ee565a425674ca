#pragma once

#include "PrimitiveSink.h"
#include "ThumbnailCamera.h"

#include <QImage>

#include <functional>

// A model ready to be drawn: the box the camera frames, and the reader's drawing.
struct ThumbnailScene
{
    ThumbnailBounds bounds;
    std::function<void(PrimitiveSink &)> draw;
};

enum class RenderBackend {
    // OpenGL where a context can be made on this thread of a windowing platform, else the
    // software back-end; the offscreen platform always takes the software one.
    Automatic,
    OpenGl,
    Software,
};

// The scene drawn edge × edge pixels in Format_ARGB32, alpha not premultiplied: the model
// in grey on a fully transparent background. A null image when the back-end cannot run
// (OpenGL asked for and no context), edge is 0 or above MaxEdge, or memory runs out.
QImage renderThumbnail(const ThumbnailScene &scene, unsigned edge, RenderBackend backend = RenderBackend::Automatic);

// The largest picture drawn: 8192 × 8192 pixels take 256 MiB, and the depth buffer as much.
constexpr unsigned MaxThumbnailEdge = 8192;

// The OpenGL back-end alone: a null image when no context, surface or framebuffer of the
// size can be had.
QImage renderWithOpenGl(const ThumbnailScene &scene, unsigned edge, const ThumbnailCamera &camera);
// Whether the OpenGL back-end may be tried here: a windowing platform (not offscreen) of a
// GUI application, on its thread, which supports OpenGL.
bool openGlMayRunHere();
