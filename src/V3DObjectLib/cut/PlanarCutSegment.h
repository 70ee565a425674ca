#pragma once

#include "GeometryTests2d.h"
#include "Point2D.h"
#include "Point3d.h"

#include <cstdint>
#include <vector>

struct PlanarCutSegment;

// A point of a plane section, shared by the section segments that meet there. Its
// position is in model coordinates, or in the plane frame while the cutter has turned
// its points (PlanarCutter).
struct PlanarCutPoint {
    explicit PlanarCutPoint(const Point3d &p) : x(p.x), y(p.y), z(p.z) {}

    Point3d position() const { return {x, y, z}; }
    void setPosition(const Point3d &p)
    {
        x = p.x;
        y = p.y;
        z = p.z;
    }

    double x, y, z;
    std::vector<PlanarCutSegment *> segments; // starting or ending here, in the order added
    std::uint8_t visited = 0;                 // a contour has passed through
};

// A section segment between two shared points. Retired: it takes no further part (its
// ends are one point, it was replaced by two pieces, or a contour has used it).
struct PlanarCutSegment {
    PlanarCutPoint *start = nullptr;
    PlanarCutPoint *end = nullptr;
    std::uint8_t retired = 0;
};

// The box tree's square test for section segments: x and y of the two ends.
inline bool touchesSquare(const PlanarCutSegment &s, const Point2D &corner, double side)
{
    return segmentTouchesSquare({s.start->x, s.start->y}, {s.end->x, s.end->y}, corner, side);
}
