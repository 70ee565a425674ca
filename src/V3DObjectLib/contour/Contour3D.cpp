/*
 * Keeps a polygon in space as heap points and answers questions about its orientation, size and
 * containment. Containment is decided in two dimensions: planeOutline() turns the points so that
 * the normal points up, and the query point is given the same turn before the polygon test. The
 * orientation flag and the bounds are stored values, so code that changes points through points()
 * or appendPoint() must call computeOrientation() and updateBounds() before relying on them.
 */
#include "Contour3D.h"

#include "GeometryTests3d.h"
#include "PickPrism.h"
#include "Point2D.h"
#include "Quaterniond.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace {

// Normals closer than this (in radians, or per axis) to ±z need no turn into the plane.
constexpr double FlatTolerance = 1e-6;
// Edges shorter than this count as no edge.
constexpr double ShortestEdge = 1e-6;

const Point3d Up{0, 0, 1};

// The polygon's (x, y) in the frame where the normal points up, and the query point's.
std::vector<Point2D> planePolygon(const std::vector<Point3d *> &points, const Quaterniond *turn)
{
    std::vector<Point2D> polygon;
    polygon.reserve(points.size());
    for (const Point3d *p : points) {
        Point3d q = *p;
        if (turn)
            turn->rotate(q, *p);
        polygon.emplace_back(q.x, q.y);
    }
    return polygon;
}

bool pointsDown(const Point3d &normal)
{
    // Works on a copy, so the caller's normal keeps its length.
    Point3d unit = normal;
    unit.makeUnit();
    return unit.isWithin({0, 0, -1}, FlatTolerance);
}

} // namespace

Contour3D::Contour3D(const Point3d *points, std::size_t count)
{
    m_points.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        appendPoint(points[i]);
    computeOrientation();
    updateBounds();
}

Contour3D::~Contour3D() { clear(); }

void Contour3D::clear()
{
    for (Point3d *p : m_points)
        delete p;
    // Swapping with an empty vector gives up the capacity as well, which clear() on the vector
    // need not do.
    std::vector<Point3d *>().swap(m_points);
}

void Contour3D::close()
{
    if (!m_points.empty() && !m_points.back()->isSame(*m_points.front()))
        appendPoint(*m_points.front());
}

void Contour3D::reverse() { std::reverse(m_points.begin(), m_points.end()); }

void Contour3D::offsetAlongNormal(double distance)
{
    m_normal.normalize();
    const Point3d shift = m_normal * distance;
    for (Point3d *p : m_points)
        *p += shift;
}

void Contour3D::rotate(const Quaterniond &rotation, const Point3d &centre)
{
    for (Point3d *p : m_points)
        rotation.rotateAround(*p, *p, centre);
    // The normal is a direction, so it is turned without the centre; the centre would shift it.
    rotation.rotate(m_normal, m_normal);
    updateBounds();
}

bool Contour3D::subdivide(double spacing)
{
    if (m_points.size() < 2 || !(spacing > 0) || !std::isfinite(spacing))
        return true;
    // Built into a new list rather than inserted in place, which would move the tail
    // once per new point.
    std::vector<Point3d *> refined;
    // An edge of length 10 with spacing 3 gives floor(3.33) = 3 new points, at 3, 6 and 9 from its
    // start. The existing points are moved over as pointers, not copied, so ownership passes to
    // the new list with the swap.
    for (std::size_t i = 0; i + 1 < m_points.size(); ++i) {
        const Point3d &from = *m_points[i];
        const Point3d edge = *m_points[i + 1] - from;
        refined.push_back(m_points[i]);
        const double count = std::floor(edge.length() / spacing);
        // Checked before the conversion to size_t, which is undefined for a value out of range.
        // The negated form also catches a NaN length.
        if (!(count < static_cast<double>(std::numeric_limits<std::size_t>::max() / sizeof(Point3d))))
            throw std::bad_alloc();
        Point3d direction = edge;
        direction.normalize();
        for (std::size_t j = 1; j <= static_cast<std::size_t>(count); ++j)
            refined.push_back(new Point3d(from + direction * (static_cast<double>(j) * spacing)));
    }
    // The loop adds only the start of each edge, so the final point is added here.
    refined.push_back(m_points.back());
    m_points.swap(refined);
    return true;
}

bool Contour3D::computeOrientation()
{
    if (m_normal == Point3d() || m_points.size() < 3)
        return m_counterClockwise;
    m_normal.normalize();
    const Point3d &origin = *m_points[0];
    Point3d previous = *m_points[1] - origin;
    double sum = 0;
    for (std::size_t i = 2; i < m_points.size(); ++i) {
        const Point3d current = *m_points[i] - origin;
        // Each term is twice the signed area of one fan triangle. For the unit square (0,0),
        // (1,0), (1,1), (0,1) with normal +z the terms are 1 and 1, and the sum is 2, so it is
        // counter-clockwise; in reverse order it is -2. Triangles outside a concave polygon cancel
        // out by sign.
        sum += previous.cross(current).dot(m_normal);
        previous = current;
    }
    m_counterClockwise = sum > 0;
    return m_counterClockwise;
}

void Contour3D::updateBounds()
{
    // Starts with an inverted box, so the first point sets both ends; without points it stays
    // inverted.
    m_min = {EmptyMin, EmptyMin, EmptyMin};
    m_max = {-EmptyMin, -EmptyMin, -EmptyMin};
    for (const Point3d *p : m_points) {
        m_min = {std::min(m_min.x, p->x), std::min(m_min.y, p->y), std::min(m_min.z, p->z)};
        m_max = {std::max(m_max.x, p->x), std::max(m_max.y, p->y), std::max(m_max.z, p->z)};
    }
}

void Contour3D::edgeLengthRange(double &shortest, double &longest) const
{
    shortest = EmptyMin;
    longest = -EmptyMin;
    for (std::size_t i = 0; i + 1 < m_points.size(); ++i) {
        const double d = m_points[i]->distance(*m_points[i + 1]);
        if (std::fabs(d) < ShortestEdge)
            continue;
        shortest = std::min(shortest, d);
        longest = std::max(longest, d);
    }
}

Contour3D::PlaneOutline Contour3D::planeOutline() const
{
    PlaneOutline outline;
    const double angle = m_normal.angleTo(Up);
    // A normal along -z is excluded because the turning axis below would shrink to zero length.
    outline.turned = std::fabs(angle) >= FlatTolerance && !pointsDown(m_normal);
    // The axis is normal × z, which is (y, -x, 0). For normal (1, 0, 0) it is (0, -1, 0), and a
    // quarter turn about it takes +x to +z.
    if (outline.turned)
        outline.turn.setFromAxisAngle(angle, {m_normal.y, -m_normal.x, 0});
    outline.polygon = planePolygon(m_points, outline.turned ? &outline.turn : nullptr);
    return outline;
}

bool Contour3D::containsPoint(const PlaneOutline &outline, const Point3d &p)
{
    Point3d query = p;
    if (outline.turned)
        outline.turn.rotate(query, p);
    return pointInPolygon2D(outline.polygon, query.x, query.y);
}

bool Contour3D::containsPoint(const Point3d &p) const { return containsPoint(planeOutline(), p); }

int Contour3D::containsContour(const Contour3D &other) const { return containsContour(planeOutline(), other); }

int Contour3D::containsContour(const PlaneOutline &outline, const Contour3D &other) const
{
    if (other.m_points.empty())
        return 0;
    // The cheap box test runs first and spares most polygon tests. Only the other's first point is
    // tested, which settles the matter for contours that do not cross. The outline must come from
    // this contour, and both boxes must be current.
    return boxInsideBox(other.m_min, other.m_max, m_min, m_max) && containsPoint(outline, *other.m_points.front()) ? 1 : 0;
}
