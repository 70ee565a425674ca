#pragma once

#include "Point2D.h"
#include "Point3d.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

// Small inline helpers shared by the geometric operations of the mesh records. They
// run inside octree and pair loops, so they stay header-inline and allocate nothing.
namespace ElementGeometry {

// Positions of the three vertex slots.
inline void loadCorners(const StlTriangle &t, Point3d p[3])
{
    for (int i = 0; i < 3; ++i)
        p[i] = t.vertex(i)->position();
}

// The stored normal, or the zero vector for a triangle that has none.
inline Point3d normalOf(const StlTriangle &t)
{
    Point3d n;
    t.getNormal(n);
    return n;
}

inline double axisValue(const Point3d &p, int axis)
{
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

// The end of e that is not v (end 0 when v is neither end).
inline StlVertex *farEnd(const StlEdge &e, const StlVertex *v)
{
    return e.vertex(0) == v ? e.vertex(1) : e.vertex(0);
}

// Squared distance from q to the line through a along d; a zero direction makes the
// line the point a, where the general formula would divide by zero. Rounding never
// makes it negative.
inline double squaredDistanceToLine(const Point3d &q, const Point3d &a, const Point3d &d)
{
    if (d.squaredLength() == 0)
        return q.squaredDistance(a);
    const double s = pointLineSquaredDistance(a, q, d);
    return s > 0 ? s : 0;
}

} // namespace ElementGeometry
