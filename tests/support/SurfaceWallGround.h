#pragma once

#include "WallGround.h"

// The wall's questions answered by a support surface, for the tests and benchmarks of
// walls. Surface is a SupportSurface whose subclass makes m_baseHeight public, so that
// the wall's validation can hand its base height over as the surface's owner would.
template <typename Surface>
class SurfaceWallGround : public SupportGen::WallGround
{
public:
    explicit SurfaceWallGround(Surface &surface) : m_surface(surface) {}
    double surfaceHeightAt(const Point3d &p) const override { return m_surface.surfaceHeightAt(p); }
    double objectHeightBelow(const Point3d &p, double reference, double offset) const override
    {
        return m_surface.objectHeightBelow(p, reference, offset);
    }
    double objectHeightBelowAt(const Point3d &p, double radius, double reference) const override
    {
        return m_surface.objectHeightBelowAt(p, radius, reference);
    }
    bool outlineSegmentIntersection(const Point3d &point, const Point3d &direction, Point3d &out) const override
    {
        return m_surface.outlineSegmentIntersection(point, direction, out);
    }
    Point3d boundsMin() const override { return m_surface.boundsMin(); }
    void setBaseHeight(double height) override { m_surface.m_baseHeight = height; }

    bool outlineSegmentHit(const Point2D &point, const Point2D &direction, double (&out)[4]) const override
    {
        return m_surface.outlineSegmentHit(point, direction, out);
    }

private:
    Surface &m_surface;
};
