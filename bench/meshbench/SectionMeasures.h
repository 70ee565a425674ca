#pragma once

#include "Contour3D.h"
#include "PlanarCutter.h"
#include "Quaterniond.h"

#include <cmath>
#include <cstdint>

// What the section stage and the section benchmark report of a cutter's kept contours:
// how many are open, their summed point-to-point length, and their summed absolute
// shoelace area in the plane frame (an open contour closed by its last edge).
struct SectionMeasures {
    std::int64_t open = 0;
    double length = 0;
    double area = 0;
};

inline bool sectionContourIsOpen(const Contour3D &contour)
{
    const auto &points = contour.points();
    return points.size() < 2 || !points.front()->isSame(*points.back());
}

inline double sectionContourLength(const Contour3D &contour)
{
    const auto &points = contour.points();
    double length = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += points[i]->distance(*points[i - 1]);
    return length;
}

inline double sectionContourArea(const Contour3D &contour, const Quaterniond &toPlane)
{
    const auto &points = contour.points();
    if (points.empty())
        return 0;
    Point3d previous;
    toPlane.rotate(previous, *points.back());
    double twice = 0;
    for (const Point3d *p : points) {
        Point3d current;
        toPlane.rotate(current, *p);
        twice += previous.x * current.y - current.x * previous.y;
        previous = current;
    }
    return std::fabs(twice) / 2;
}

inline SectionMeasures measureSection(PlanarCutter &cutter)
{
    SectionMeasures measures;
    for (const Contour3D *contour : cutter.contours()) {
        measures.open += sectionContourIsOpen(*contour) ? 1 : 0;
        measures.length += sectionContourLength(*contour);
        measures.area += sectionContourArea(*contour, cutter.rotation());
    }
    return measures;
}
