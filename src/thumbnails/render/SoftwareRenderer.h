#pragma once

#include "PrimitiveSink.h"
#include "ThumbnailCamera.h"

#include <QImage>

#include <vector>

// The software back-end: rasterises what a reader draws into an edge × edge picture with a
// depth buffer, as the OpenGL back-end's fixed-function state would: the same camera and
// orthographic box (what lies outside it in depth is clipped), depth test less-or-equal,
// triangles flat-lit from both sides by fixedLightingGrey (a triangle seen from behind is
// lit with its normal reversed), lines lit with the current normal (the last triangle's,
// or +z before any), pixel centres sampled, nothing blended. The background stays fully
// transparent. Values that are not finite, or that land far outside the picture, never
// become pixel coordinates.
class SoftwareRenderer : public PrimitiveSink
{
public:
    // An empty picture when the memory for edge × edge pixels is not there.
    SoftwareRenderer(unsigned edge, const ThumbnailCamera &camera);

    bool isValid() const { return !m_image.isNull(); }
    // The picture so far, in Format_ARGB32.
    const QImage &image() const { return m_image; }

    void triangle(const float *normal, const float *corners) override;
    void lineStrip(const float *xy, std::size_t count, float z) override;

private:
    // A point of the model in window coordinates: x and y in pixels from the picture's
    // lower left corner, depth 0 (nearest) to 1. False when not finite.
    bool toWindow(double x, double y, double z, double *window) const;
    void plot(int column, int row, double depth, QRgb colour);
    void segment(const double *from, const double *to, QRgb colour);
    QRgb lineColour() const;

    unsigned m_edge;
    ThumbnailCamera m_camera;
    QImage m_image;
    std::vector<float> m_depth;
    double m_currentNormal[3] = {0, 0, 1};
};
