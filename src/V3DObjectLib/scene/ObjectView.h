#pragma once

#include "Point2D.h"
#include "Point3d.h"

#include <QRect>

// What a scene object needs of the 3D view it picks in: its GL context, its viewport and
// projection, and where a point of the world lands on its screen. The OpenGL widget
// implements it; tests implement it with a fixed projection.
class ObjectView
{
public:
    virtual ~ObjectView() = default;

    virtual void makeCurrent() = 0;
    // The GL viewport: x, y, width and height in pixels.
    virtual QRect viewport() const = 0;
    // Multiplies the view's projection onto the current (projection) matrix, on top of a
    // pick matrix the caller loaded; the model-view matrix holds the camera as the view's
    // drawing left it.
    virtual void setupProjection() = 0;
    // The view point of a world point: x to the right, y down from the view's top edge, in
    // pixels, as mouse positions are given.
    virtual Point2D worldToScreen(const Point3d &point) const = 0;
};
