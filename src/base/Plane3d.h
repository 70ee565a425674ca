#pragma once

#include "Point3d.h"

#include <cmath>

// A plane through a point with a normal of any non-zero length.
struct Plane3d
{
    Point3d point;
    Point3d normal;

    constexpr Plane3d() = default;
    constexpr Plane3d(const Point3d &p, const Point3d &n) : point(p), normal(n) {}

    // Intersection with the plane through point2 with normal2: 0 when the planes
    // are parallel and distinct, 1 when they are the same plane, 2 when they meet
    // in the line through outPoint along outDirection (normal x normal2, not
    // normalised; outPoint has 0 on the axis of that direction's largest
    // component).
    int intersect(Point3d &outPoint, Point3d &outDirection, const Point3d &point2,
                  const Point3d &normal2) const
    {
        const Point3d d = normal.cross(normal2);
        const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
        if (ax + ay + az < 1e-6)
            return normal.dot(point2 - point) == 0 ? 1 : 0;

        const Point3d &n1 = normal;
        const Point3d &n2 = normal2;
        const double e1 = n1.dot(point);
        const double e2 = n2.dot(point2);
        if (ax > ay && ax > az)
            outPoint = {0, (e1 * n2.z - e2 * n1.z) / d.x, (e2 * n1.y - e1 * n2.y) / d.x};
        else if (ay >= ax && ay > az)
            outPoint = {(e2 * n1.z - e1 * n2.z) / d.y, 0, (e1 * n2.x - e2 * n1.x) / d.y};
        else
            outPoint = {(e1 * n2.y - e2 * n1.y) / d.z, (e2 * n1.x - e1 * n2.x) / d.z, 0};
        outDirection = d;
        return 2;
    }
};
