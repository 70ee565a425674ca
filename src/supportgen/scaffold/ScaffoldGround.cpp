/*
 * Forwards the scaffold's height and crossing queries to a support surface, and substitutes a
 * fixed answer meaning nothing was found when it was made without one.
 */
#include "ScaffoldGround.h"

#include "SupportSurface.h"

namespace SupportGen {

double SurfaceScaffoldGround::surfaceHeightAt(const Point3d &p) const
{
    return m_surface ? m_surface->surfaceHeightAt(p) : -1e5;
}

double SurfaceScaffoldGround::objectHeightBelow(const Point3d &p, double reference, double offset) const
{
    return m_surface ? m_surface->objectHeightBelow(p, reference, offset) : -1;
}

bool SurfaceScaffoldGround::intersectObject(const Point3d &a, const Point3d &b, Point3d &out) const
{
    return m_surface && m_surface->intersectObject(a, b, out);
}

} // namespace SupportGen
