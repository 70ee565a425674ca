#pragma once

#include "Point2D.h"

#include <cstddef>
#include <vector>

class SliceContour;
struct Matrix4d;
struct Point3d;

// One layer of a sliced object: its height, its thickness and its closed contours.
// The layer owns its contours; every copy is deep. An entry may be null after
// copyNonEmpty, and every operation passes over such entries.
class SliceLayer
{
public:
    // No contours, thickness 0.025, z 0.
    SliceLayer() = default;
    ~SliceLayer();
    SliceLayer(const SliceLayer &) = delete;
    SliceLayer &operator=(const SliceLayer &) = delete;

    std::vector<SliceContour *> contours;
    float thickness = 0.025f;
    float z = 0;

    // Null when i is out of range.
    SliceContour *contourAt(int i) const;

    // Every contour through the matrix; then thickness · m10 and z := m10 · z + m14.
    void transform(const Matrix4d &matrix);
    // Axis 0 or 1 only; value is twice the mirror centre. Mirroring in z belongs to the
    // slice stack, which also reverses the layer order.
    void mirror(int axis, double value);
    // z += v.z and every contour moved by (v.x, v.y). Returns 1.
    int translate(const Point3d &v);
    // About a centre in the layer plane, counter-clockwise unless clockwise. Returns 1.
    int rotate(double angleDegrees, const Point2D &centre, bool clockwise);
    // z and thickness times s.z, every contour scaled by (s.x, s.y). Returns 1.
    int scale(const Point3d &s);

    // SliceContour::markFootprint for every contour.
    void markFootprint(unsigned char *const *rows, int rowCount, int columnCount, double x0, double y0,
                       double cell, const Matrix4d *matrix) const;

    // Inside when more counter-clockwise than clockwise contours contain the point, so
    // a point in a hole is outside. Nothing is inside a layer without contours.
    bool contains(float x, float y) const;
    // Any contour meets the segment (SliceContour::intersectsSegment).
    bool intersectsSegment(const Point3d &a, const Point2D &b) const;
    // Any contour edge, lifted to the layer height and dropped onto the plane of the
    // four corners (normal given), overlaps the quadrilateral. Edges are taken from the
    // last point to the first, then in order.
    bool crossesQuad(const Point3d *corners, const Point3d &normal) const;

    // Sums over the contours: signed areas, perimeters, point counts, extentX + extentY.
    double area() const;
    double perimeter() const;
    int pointCount() const;
    float extentSum() const;

    // Same thickness and z, a SliceContour::clone of every contour.
    SliceLayer *clone() const;
    // Same thickness and z, SliceContour::copyNonEmpty of every contour (null entries
    // for empty ones).
    SliceLayer *copyNonEmpty() const;
};
