#pragma once

#include "Point3d.h"

// Coordinate 0, 1 or 2 of a point (any other axis gives z), for the passes that work on
// one axis chosen at run time.
inline double &axisCoordinate(Point3d &p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

// The box (min, max) reflected about a / 2 on one axis: the corners exchange roles there,
// so the box stays ordered.
inline void mirrorBoxOnAxis(Point3d &min, Point3d &max, int axis, double a)
{
    const double low = axisCoordinate(min, axis);
    axisCoordinate(min, axis) = a - axisCoordinate(max, axis);
    axisCoordinate(max, axis) = a - low;
}
