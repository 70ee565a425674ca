/*
 * Passes each layer operation on to the contours and combines their answers. Height and thickness
 * live in the layer, x and y in the contours, so transform, translate and scale have to change
 * both levels together. The small helpers at the top hold the walk over the contour list and its
 * null test; the point, segment and quadrilateral tests walk it themselves, the last two to stop
 * at the first hit. Only the quadrilateral test works in space, and it needs the layer's z for
 * that.
 */
#include "SliceLayer.h"

#include "GeometryTests3d.h"
#include "Matrix4d.h"
#include "Point3d.h"
#include "SliceContour.h"

#include <memory>

namespace {

// A layer edge at height z, dropped onto the plane of the quadrilateral.
Point3d liftedOntoPlane(const SlicePoint &p, float z, const Point3d &planePoint, const Point3d &normal)
{
    Point3d out;
    Point3d(p.x, p.y, z).projectOntoPlane(planePoint, normal, out);
    return out;
}

bool contourCrossesQuad(const SliceContour &contour, float z, const Point3d *corners, const Point3d &normal)
{
    const std::size_t n = contour.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        // At i = 0 the edge runs from the last point to the first. It closes a ring that does not
        // repeat its first point, and has no length in one that does. Without points the loop is
        // skipped, so n - 1 never wraps.
        const SlicePoint &from = *contour.points[i == 0 ? n - 1 : i - 1];
        const Point3d a = liftedOntoPlane(from, z, corners[0], normal);
        const Point3d b = liftedOntoPlane(*contour.points[i], z, corners[0], normal);
        if (segmentOverlapsFace(corners, a, b))
            return true;
    }
    return false;
}

// Calls apply on every contour that is not null.
template <typename Contours, typename Apply>
void forEachContour(Contours &contours, Apply apply)
{
    for (auto *contour : contours)
        if (contour)
            apply(*contour);
}

// The sum of measure over the contours that are not null.
template <typename Sum, typename Measure>
Sum sumOverContours(const SliceLayer &layer, Sum sum, Measure measure)
{
    for (const SliceContour *contour : layer.contours)
        if (contour)
            sum += measure(*contour);
    // The type of the start value decides the arithmetic: 0.0 sums in double, 0.0f in float,
    // std::size_t(0) in whole numbers.
    return sum;
}

// A deep copy whose contours are made by copyContour; null entries stay null.
template <typename CopyContour>
SliceLayer *copyLayer(const SliceLayer &layer, CopyContour copyContour)
{
    auto copy = std::make_unique<SliceLayer>();
    copy->thickness = layer.thickness;
    copy->z = layer.z;
    // Reserving first keeps push_back from allocating, so a contour just made cannot be lost on
    // its way into the list. If a copy throws, the unique_ptr deletes the layer with the contours
    // it already holds.
    copy->contours.reserve(layer.contours.size());
    for (const SliceContour *contour : layer.contours)
        copy->contours.push_back(contour ? copyContour(*contour) : nullptr);
    return copy.release();
}

} // namespace

SliceLayer::~SliceLayer()
{
    for (SliceContour *contour : contours)
        delete contour;
}

SliceContour *SliceLayer::contourAt(int i) const
{
    return i >= 0 && std::size_t(i) < contours.size() ? contours[std::size_t(i)] : nullptr;
}

void SliceLayer::transform(const Matrix4d &matrix)
{
    forEachContour(contours, [&](SliceContour &c) { c.transform(matrix); });
    const float m10 = float(matrix.m[10]), m14 = float(matrix.m[14]);
    // Thickness is a height difference, so it takes the scale but not the shift: with m10 = 2 and
    // m14 = 5, a layer at z 3 of thickness 0.5 goes to z 11 and thickness 1.
    thickness = thickness * m10;
    z = m10 * z + m14;
}

void SliceLayer::mirror(int axis, double value)
{
    if (axis != 0 && axis != 1)
        return;
    forEachContour(contours, [&](SliceContour &c) { c.mirror(axis, value); });
}

int SliceLayer::translate(const Point3d &v)
{
    z += float(v.z);
    forEachContour(contours, [&](SliceContour &c) { c.translate(float(v.x), float(v.y)); });
    return 1;
}

int SliceLayer::rotate(double angleDegrees, const Point2D &centre, bool clockwise)
{
    forEachContour(contours, [&](SliceContour &c) { c.rotate(angleDegrees, centre, clockwise); });
    return 1;
}

int SliceLayer::scale(const Point3d &s)
{
    z *= float(s.z);
    thickness *= float(s.z);
    forEachContour(contours, [&](SliceContour &c) { c.scale(float(s.x), float(s.y)); });
    return 1;
}

void SliceLayer::markFootprint(unsigned char *const *rows, int rowCount, int columnCount, double x0, double y0,
                               double cell, const Matrix4d *matrix) const
{
    forEachContour(contours, [&](const SliceContour &c) { c.markFootprint(rows, rowCount, columnCount, x0, y0, cell, matrix); });
}

// Relies on the stored counterClockwise flags, so they have to be current. A point in an outer
// ring gives 1 - 0 = 1, in its hole 1 - 1 = 0, and on an island in that hole 2 - 1 = 1, inside
// again.
bool SliceLayer::contains(float x, float y) const
{
    int outer = 0, holes = 0;
    for (const SliceContour *contour : contours) {
        if (!contour || !contour->contains(x, y))
            continue;
        if (contour->counterClockwise)
            ++outer;
        else
            ++holes;
    }
    return outer - holes > 0;
}

bool SliceLayer::intersectsSegment(const Point3d &a, const Point2D &b) const
{
    for (const SliceContour *contour : contours)
        if (contour && contour->intersectsSegment(a, b))
            return true;
    return false;
}

bool SliceLayer::crossesQuad(const Point3d *corners, const Point3d &normal) const
{
    for (const SliceContour *contour : contours)
        if (contour && contourCrossesQuad(*contour, z, corners, normal))
            return true;
    return false;
}

// Clockwise holes bring negative areas and so subtract themselves: a ring of 100 with a hole of 20
// gives 80. In perimeter their lengths add.
double SliceLayer::area() const
{
    return sumOverContours(*this, 0.0, [](const SliceContour &c) { return c.signedArea(); });
}

double SliceLayer::perimeter() const
{
    return sumOverContours(*this, 0.0, [](const SliceContour &c) { return c.length(); });
}

int SliceLayer::pointCount() const
{
    return int(sumOverContours(*this, std::size_t(0), [](const SliceContour &c) { return c.points.size(); }));
}

float SliceLayer::extentSum() const
{
    return sumOverContours(*this, 0.0f, [](const SliceContour &c) { return c.extentX + c.extentY; });
}

SliceLayer *SliceLayer::clone() const
{
    return copyLayer(*this, [](const SliceContour &contour) { return contour.clone(); });
}

// An entry that becomes null keeps its place, so contour indexes match those of this layer.
SliceLayer *SliceLayer::copyNonEmpty() const
{
    return copyLayer(*this, [](const SliceContour &contour) { return contour.copyNonEmpty(); });
}
