#pragma once

#include "Point2D.h"
#include "Point3d.h"
#include "Quaterniond.h"

#include <cstddef>
#include <vector>

// A polygon of points in space with the normal of its plane, closed when its last point
// repeats the first. The planar cut collects the outline of a section into it; the
// support model measures its edges. The contour owns its points (heap copies, never
// shared with another contour), listed in a vector sized to them: a section makes
// thousands of short contours, and a queue's first block alone would outweigh their
// points. The bounds follow the points only when updateBounds runs: after construction
// from points and after a rotation.
class Contour3D
{
public:
    // No points, normal (0, 0, 0), bounds empty (min at the largest double, max at its
    // negative), counterClockwise 0.
    Contour3D() = default;
    // Copies of the count points, then the orientation (unchanged: the normal is still
    // zero) and the bounds.
    Contour3D(const Point3d *points, std::size_t count);
    Contour3D(const Contour3D &) = delete;
    Contour3D &operator=(const Contour3D &) = delete;
    ~Contour3D();

    std::vector<Point3d *> &points() { return m_points; }
    const std::vector<Point3d *> &points() const { return m_points; }
    // Takes a copy of the point.
    void appendPoint(const Point3d &p) { m_points.push_back(new Point3d(p)); }
    const Point3d &normal() const { return m_normal; }
    void setNormal(const Point3d &normal) { m_normal = normal; }
    const Point3d &min() const { return m_min; }
    const Point3d &max() const { return m_max; }
    bool isCounterClockwise() const { return m_counterClockwise; }

    // Deletes every point and releases the list's storage.
    void clear();
    // Appends a copy of the first point unless the last one is already there (within
    // 1e-6 on every axis and 1e-12 in squared distance).
    void close();
    void reverse();
    // Normalises the normal in place, then moves every point by normal x distance.
    void offsetAlongNormal(double distance);
    // Every point about the centre, the normal about the origin; then the bounds.
    void rotate(const Quaterniond &rotation, const Point3d &centre);
    // Inserts points spacing apart along every edge present at the start, from its first
    // point on: an edge of length L gets trunc(L / spacing) new points, the last on its
    // end when L is a multiple of the spacing. Fewer than two points, or a spacing that
    // is not positive and finite, leave the contour unchanged. Always true.
    bool subdivide(double spacing);
    // Whether the corners turn counter-clockwise seen from the tip of the normal, from
    // the fan of cross products about the first point; with a zero normal or fewer than
    // three points the stored flag is kept. The normal is normalised in place.
    bool computeOrientation();
    void updateBounds();
    // Shortest and longest distance between consecutive points (no closing edge),
    // ignoring distances below 1e-6; with none the values stay at the largest double
    // and its negative.
    void edgeLengthRange(double &shortest, double &longest) const;
    // Crossing-number test in the contour's plane, turned onto +z; a normal along -z only
    // mirrors the polygon, so it is tested unturned like one along +z. An open contour of
    // three points, or any with fewer than four points, contains nothing.
    bool containsPoint(const Point3d &p) const;
    // 1 when the other's first point lies inside this contour and its box inside this
    // contour's box (0.001 of slack), else 0; an empty other gives 0.
    int containsContour(const Contour3D &other) const;

    // The contour turned into its plane once, for many tests against it: containsPoint
    // and containsContour on the outline answer as on the contour.
    struct PlaneOutline {
        std::vector<Point2D> polygon;
        Quaterniond turn;
        bool turned = false;
    };
    PlaneOutline planeOutline() const;
    static bool containsPoint(const PlaneOutline &outline, const Point3d &p);
    int containsContour(const PlaneOutline &outline, const Contour3D &other) const;

private:
    std::vector<Point3d *> m_points; // owned
    bool m_counterClockwise = false;
    Point3d m_normal;
    Point3d m_min{EmptyMin, EmptyMin, EmptyMin};
    Point3d m_max{-EmptyMin, -EmptyMin, -EmptyMin};

    static constexpr double EmptyMin = 1.7976931348623157e308;
};
