// The two heights every support kind needs at a point under the surface: where the
// supported surface is, and where the object (or the platform) below is. Both are ray
// queries of the mesh object's octree, selected by the surface id, and both are measured
// against baseHeight: the support bodies end that far below the supported surface and
// their teeth fill the gap.

#include "SupportSurface.h"

#include "StlObject.h"

namespace {

// The surface is not above the point.
constexpr double NotUnderSurface = -1e5;
// Nothing below: the support stands on the platform.
constexpr double NothingBelow = -1;
// A height this close outside the surface's box still lies on it.
constexpr double BoxTolerance = 0.00001;
// An offset below this asks for the limit at the top of the support body.
constexpr double NoOffset = -1e-6;

} // namespace

double SupportSurface::surfaceHeightAt(const Point3d &p) const
{
    const StlObject *object = m_triangles.empty() ? nullptr : meshObject();
    if (!object)
        return NotUnderSurface;
    // The object answers -1 where no triangle of the surface lies over the point; the box
    // test turns that into "not under the surface" for any surface above -0.99999.
    const double h = object->lowestSurfaceHeightAt(p, surfaceId());
    if (m_boundsMin.z - BoxTolerance < h && h < m_boundsMax.z + BoxTolerance)
        return h - m_baseHeight;
    return NotUnderSurface;
}

double SupportSurface::objectHeightBelow(const Point3d &p, double reference, double offset) const
{
    const StlObject *object = m_triangles.empty() ? nullptr : meshObject();
    if (!object)
        return NothingBelow;
    const double limit = offset < NoOffset ? m_baseHeight + reference : offset + reference;
    return object->distanceToSurface(p, limit);
}

double SupportSurface::objectHeightBelowAt(const Point3d &p, double radius, double reference) const
{
    const StlObject *object = m_triangles.empty() ? nullptr : meshObject();
    if (!object)
        return NothingBelow;
    const double limit = m_baseHeight + reference - radius;
    return object->hitsWithinRadius(int(surfaceId()), p, radius, limit);
}

bool SupportSurface::intersectObject(const Point3d &a, const Point3d &b, Point3d &out) const
{
    const StlObject *object = m_triangles.empty() ? nullptr : meshObject();
    return object && object->segmentHitOnSurface(surfaceId(), a, b, m_baseHeight, out);
}
