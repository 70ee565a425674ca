/*
 * Forwards height and outline queries from columns and walls to one shared support surface. No
 * result is cached and no height is kept here, so each answer reflects the surface's state at the
 * moment of the call.
 */
#include "SurfaceGround.h"

#include "SupportSurface.h"

double SurfaceGround::objectHeightBelow(const Point3d &p, double startHeight) const
{
    return m_surface.objectHeightBelow(p, startHeight, 0.0);
}

double SurfaceGround::baseHeight() const
{
    return m_surface.baseHeight();
}

double SurfaceGround::surfaceHeightAt(const Point3d &p) const
{
    return m_surface.surfaceHeightAt(p);
}

double SurfaceGround::objectHeightBelow(const Point3d &p, double reference, double offset) const
{
    return m_surface.objectHeightBelow(p, reference, offset);
}

double SurfaceGround::objectHeightBelowAt(const Point3d &p, double radius, double reference) const
{
    return m_surface.objectHeightBelowAt(p, radius, reference);
}

bool SurfaceGround::outlineSegmentIntersection(const Point3d &point, const Point3d &direction, Point3d &out) const
{
    return m_surface.outlineSegmentIntersection(point, direction, out);
}

Point3d SurfaceGround::boundsMin() const
{
    return m_surface.boundsMin();
}

void SurfaceGround::setBaseHeight(double height)
{
    // The wall's parameter validation ends with this call; the value goes straight to the surface,
    // since this adapter holds no copy.
    m_surface.setBaseHeight(height);
}

bool SurfaceGround::outlineSegmentHit(const Point2D &point, const Point2D &direction, double (&out)[4]) const
{
    return m_surface.outlineSegmentHit(point, direction, out);
}
