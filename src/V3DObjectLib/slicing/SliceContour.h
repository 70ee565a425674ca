#pragma once

#include "Point2D.h"
#include "SlicePoint.h"
#include "SlicePointListAllocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Matrix4d;
struct Point3d;

// One closed 2D ring of a slice layer. It owns its points. Coordinates are the
// object's, in single precision; x runs to the right and y up, so an outer boundary
// runs counter-clockwise and a hole clockwise.
class SliceContour
{
public:
    // Empty, both flags 1, extents 0, no index buffer.
    SliceContour() = default;
    ~SliceContour();
    SliceContour(const SliceContour &) = delete;
    SliceContour &operator=(const SliceContour &) = delete;

    // The point list already ends with a copy of its first point.
    bool closed = true;
    // 1 when the signed area is positive; set by updateOrientation.
    bool counterClockwise = true;
    // GL element buffer of the drawing; copies start with 0.
    std::uint32_t indexBuffer = 0;
    // The ring in order; readers fill it directly with new points.
    SlicePointList points;
    // Width and height of the bounding box where a reader sets them, else 0.
    float extentX = 0;
    float extentY = 0;

    // Appends count points, rounded to single precision, taken from the pool at once.
    void appendPoints(const Point2D *source, std::size_t count);
    // x, y of every point in order: two floats per point.
    void copyPointsTo(float *out) const;

    // The extents become the width and height of the points' box; 0 without points.
    void updateExtents();
    // With fewer than three points the flag is kept; otherwise it follows the sign of
    // the fan sum from the first point. Returns the flag.
    bool updateOrientation();
    // Positive for counter-clockwise rings; the edge from the last point to the first
    // counts.
    double signedArea() const;
    // The closed perimeter.
    double length() const;
    // updateOrientation, signedArea and length in one pass over the points, to the bit.
    void measure(double &area, double &perimeter);

    // Horizontal ray towards +x, 1e-5 on heights and 1e-6 on the crossing; a point on
    // an edge is inside. Fewer than four points contain nothing; there is no edge from
    // the last point back to the first.
    bool contains(float x, float y) const;
    // Whether the segment a (x and y used) to b meets an edge; fewer than four points
    // never do.
    bool intersectsSegment(const Point3d &a, const Point2D &b) const;

    void translate(float dx, float dy);
    void scale(float sx, float sy);
    // About centre, counter-clockwise unless clockwise is set; in single precision.
    void rotate(double angleDegrees, const Point2D &centre, bool clockwise);
    // Axis 0 (x) or 1 (y): the coordinate becomes value minus itself and the point
    // order is reversed, so the orientation stays. Another axis changes nothing.
    void mirror(int axis, double value);
    // x' = m0·x + m4·y + m12, y' = m1·x + m5·y + m13.
    void transform(const Matrix4d &matrix);

    // Sets the four bytes rows[r][c], rows[r+1][c], rows[r][c+1], rows[r+1][c+1] to 1
    // for every point (mapped by matrix first when one is given), with r and c the
    // truncated cell numbers of (y − y0) / cell and (x − x0) / cell. A point whose four
    // cells do not all lie in the rowCount × columnCount grid is skipped.
    void markFootprint(unsigned char *const *rows, int rowCount, int columnCount, double x0, double y0,
                       double cell, const Matrix4d *matrix) const;

    // Flags and points; extents and index buffer 0.
    SliceContour *clone() const;
    // Null without points; otherwise flags, points and extents.
    SliceContour *copyNonEmpty() const;

private:
    void copyPointsFrom(const SliceContour &source);
};
