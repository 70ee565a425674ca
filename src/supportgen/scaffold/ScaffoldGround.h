#pragma once

#include "Point3d.h"

class SupportSurface;

namespace SupportGen {

// What a scaffold asks of the support surface it stands under. The surface answers from
// its own height queries; tests answer from a fake whose heights they set.
class ScaffoldGround
{
public:
    virtual ~ScaffoldGround() = default;
    // The height of the supported surface above p's XY less the base height; -1e5 when
    // the surface is not above the point.
    virtual double surfaceHeightAt(const Point3d &p) const = 0;
    // The highest up-facing face of the object at p's XY below reference + offset
    // (reference + base height for an offset below -1e-6); -1 when there is none.
    virtual double objectHeightBelow(const Point3d &p, double reference, double offset) const = 0;
    // The segment a-b meets the supported surface lowered by the base height; out is the
    // crossing.
    virtual bool intersectObject(const Point3d &a, const Point3d &b, Point3d &out) const = 0;
};

// The answers of a support surface; none (not under it, nothing below, no crossing)
// without one.
class SurfaceScaffoldGround : public ScaffoldGround
{
public:
    explicit SurfaceScaffoldGround(const SupportSurface *surface = nullptr) : m_surface(surface) {}
    double surfaceHeightAt(const Point3d &p) const override;
    double objectHeightBelow(const Point3d &p, double reference, double offset) const override;
    bool intersectObject(const Point3d &a, const Point3d &b, Point3d &out) const override;

private:
    const SupportSurface *m_surface;
};

} // namespace SupportGen
