/*
 * Records overlap twice, as a flag on the triangle and as an entry in the shell's list. The noise
 * test reads the flags of the shell's own triangles, so it never consults that list. The
 * representative point is a separate search that asks isShellOverlap instead.
 */
#include "StlShell.h"

#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>

void StlShell::addOverlapTriangle(StlTriangle *t)
{
    if (!t)
        return;
    t->setOverlapping(true);
    m_overlapTriangles.push_back(t);
}

void StlShell::clearOverlapTriangles()
{
    // Flags go first, since the list is what tells which triangles to reset.
    for (StlTriangle *t : m_overlapTriangles)
        t->setOverlapping(false);
    m_overlapTriangles.clear();
}

bool StlShell::isNoiseWithOverlaps() const
{
    if (!isNoise())
        return false;
    const auto overlapping = [](const StlTriangle *t) { return t->isOverlapping(); };
    return std::any_of(m_triangles.begin(), m_triangles.end(), overlapping) ||
           std::any_of(m_invertedTriangles.begin(), m_invertedTriangles.end(), overlapping);
}

namespace {

// Live, clear of shell overlaps, inside the surface (three Regular edges) and not a sliver.
bool isRepresentative(const StlTriangle &t)
{
    if (t.isDeleted() || t.isShellOverlap())
        return false;
    for (int i = 0; i < 3; ++i)
        if (!t.edge(i) || t.edge(i)->kind() != EdgeKind::Regular)
            return false;
    const Point3d p0 = t.vertex(0)->position();
    // The cross product's length is twice the area: legs 0.1 and 0.005 give 0.0005, which fails.
    return (t.vertex(1)->position() - p0).cross(t.vertex(2)->position() - p0).length() > 0.001;
}

int takePointOf(const StlTriangle &t, Point3d &point, Point3d *normal, int result)
{
    t.centroid(point);
    if (normal)
        t.getNormal(*normal);
    return result;
}

} // namespace

int StlShell::representativePoint(Point3d &point, Point3d *normal) const
{
    // Only one list is searched; the main list serves when the inverted one is empty.
    const TriangleList &list = m_invertedTriangles.empty() ? m_triangles : m_invertedTriangles;
    if (list.empty())
        return 0;
    for (const StlTriangle *t : list)
        if (isRepresentative(*t))
            return takePointOf(*t, point, normal, 1);
    // This fallback is unfiltered, so it may be a deleted triangle.
    return takePointOf(*list.front(), point, normal, 0);
}
