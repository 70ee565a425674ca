#pragma once

#include "Point3d.h"

#include <cmath>

// A line through a point along a direction of any non-zero length.
struct Line3d
{
    Point3d point;
    Point3d direction;

    constexpr Line3d() = default;
    constexpr Line3d(const Point3d &p, const Point3d &d) : point(p), direction(d) {}

    // Against the plane through planePoint with planeNormal: 0 when the line is
    // parallel to the plane, 2 when it lies in it, 1 when it meets it in out.
    int intersectPlane(Point3d &out, const Point3d &planePoint, const Point3d &planeNormal) const
    {
        const double a = planeNormal.dot(direction);
        const double b = planeNormal.dot(point - planePoint);
        if (std::fabs(a) < 1e-6)
            return std::fabs(b) < 1e-6 ? 2 : 0;
        out = point - direction * (b / a);
        return 1;
    }

    // The point of this line closest to the line through otherPoint along
    // otherDirection; false for parallel lines. The plane used holds the other
    // line and the common perpendicular of the two.
    bool closestPointToLine(Point3d &out, const Point3d &otherPoint, const Point3d &otherDirection) const
    {
        const Point3d n = direction.cross(otherDirection).cross(otherDirection);
        return intersectPlane(out, otherPoint, n) == 1;
    }
};
