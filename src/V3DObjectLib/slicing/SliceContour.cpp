/*
 * Holds a ring of single-precision points and measures, tests, moves and copies it. The contour
 * owns its point records and returns them together when it is destroyed. The area, length and
 * orientation sums include the edge from the last point to the first, while contains and
 * intersectsSegment walk only stored edges and so need the first point repeated at the end.
 * Orientation and extents are stored figures: moving the points does not refresh them, so
 * updateOrientation and updateExtents have to be called after a change that affects them.
 */
#include "SliceContour.h"

#include "GeometryTests2d.h"
#include "Matrix4d.h"
#include "Point3d.h"
#include "RingMeasure.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <type_traits>

namespace {

// Point-in-ring tolerances: on heights, and on the distance to the crossing.
constexpr double HeightTolerance = 1e-5;
constexpr double CrossingTolerance = 1e-6;
// Degrees to radians, as the rotation has always converted them.
constexpr double RadiansPerDegree = 3.141592653 / 180;

// A crossing flips the inside state in contains; a point on an edge ends the walk at once.
enum class EdgeVerdict { Miss, Crossing, OnEdge };

// One edge prev → cur against the ray from (px, py) towards +x.
EdgeVerdict rayMeetsEdge(const SlicePoint &prev, const SlicePoint &cur, double px, double py)
{
    const double x0 = prev.x, y0 = prev.y, x1 = cur.x, y1 = cur.y;
    if (py < std::min(y0, y1) - HeightTolerance || py > std::max(y0, y1) + HeightTolerance)
        return EdgeVerdict::Miss;
    // A vertex at the ray's height counts once, as the start of its edge.
    if (std::fabs(py - y0) < HeightTolerance)
        return x0 > px ? EdgeVerdict::Crossing : EdgeVerdict::Miss;
    // The end vertex is left to the next edge, which starts there. In the diamond (1,0), (2,1),
    // (1,2), (0,1), the ray from (1,1) meets (2,1) twice: the edge ending there misses and the
    // edge starting there crosses, so the count is one and the point is inside.
    if (std::fabs(py - y1) < HeightTolerance)
        return EdgeVerdict::Miss;
    if (std::fabs(y0 - y1) < HeightTolerance)
        return std::min(x0, x1) < px && px < std::max(x0, x1) ? EdgeVerdict::OnEdge : EdgeVerdict::Miss;
    // Nearly level edges have returned above, so the divisor is at least HeightTolerance in size.
    const double t = (py - y0) / (y1 - y0);
    const double xc = x0 + t * (x1 - x0);
    if (t < HeightTolerance)
        return EdgeVerdict::Miss;
    // On an edge 10 high this is the last 0.0001, of which the height test above took only the
    // last 0.00001. The rest still counts as a crossing, since the next edge does not see the ray
    // at its start.
    if (t > 1 - HeightTolerance)
        return px < xc ? EdgeVerdict::Crossing : EdgeVerdict::Miss;
    if (std::fabs(xc - px) < CrossingTolerance)
        return EdgeVerdict::OnEdge;
    return px < xc ? EdgeVerdict::Crossing : EdgeVerdict::Miss;
}

// The cell number of offset / cell when the cell and the next both lie in [0, count).
bool footprintCell(double offset, double cell, int count, int &out)
{
    const double q = offset / cell;
    // Tested in double before the cast, so NaN and values too large for an int are turned away.
    // With count 4, 2.9 gives cell 2 with 3 as its neighbour, 3.0 is refused, and -0.4 truncates
    // to cell 0.
    if (!(q > -1.0 && q < double(count) - 1.0))
        return false;
    out = static_cast<int>(q);
    return true;
}

Point2D asPoint2D(const SlicePoint &p)
{
    return {p.x, p.y};
}

} // namespace

// A stack holds millions of points: a contour gives its records back in one trip to the
// pool, not one locked release a point (which made freeing a loaded stack take several
// times as long as loading it).
SliceContour::~SliceContour()
{
    // The release runs no destructors, which is only right while a point has nothing to clean up.
    static_assert(std::is_trivially_destructible<SlicePoint>::value, "a point's record is all there is to free");
    SlicePoint::releaseRecords(points.size(), reinterpret_cast<void *const *>(points.data()));
}

void SliceContour::appendPoints(const Point2D *source, std::size_t count)
{
    // Both lists grow before any record is taken, so the push_back calls below cannot fail and
    // strand records outside the contour.
    points.reserve(points.size() + count);
    // Kept by each thread: a fresh list for every contour costs more than its points.
    thread_local std::vector<void *> blocks;
    blocks.resize(count);
    SlicePoint::allocateRecords(count, blocks.data());
    for (std::size_t i = 0; i < count; ++i)
        points.push_back(new (blocks[i]) SlicePoint(float(source[i].x), float(source[i].y)));
}

// The caller provides room for two floats per point, filled as x, y pairs.
void SliceContour::copyPointsTo(float *out) const
{
    for (const SlicePoint *p : points) {
        *out++ = p->x;
        *out++ = p->y;
    }
}

void SliceContour::updateExtents()
{
    extentX = extentY = 0;
    if (points.empty())
        return;
    float minX = points[0]->x, maxX = minX, minY = points[0]->y, maxY = minY;
    for (const SlicePoint *p : points) {
        minX = std::min(minX, p->x);
        maxX = std::max(maxX, p->x);
        minY = std::min(minY, p->y);
        maxY = std::max(maxY, p->y);
    }
    extentX = maxX - minX;
    extentY = maxY - minY;
}

// Adds the cross products of the triangles fanned out from the first point. For (0,0), (1,0),
// (1,1), (0,0) the terms are 1 and 0, so the ring is counter-clockwise; the repeated point adds
// nothing. A zero sum counts as clockwise, and fewer than three points leave the flag as it was.
bool SliceContour::updateOrientation()
{
    const std::size_t n = points.size();
    if (n < 3)
        return counterClockwise;
    double sum = 0;
    for (std::size_t i = 2; i < n; ++i)
        sum += RingMeasure::fanTerm(*points[0], *points[i - 1], *points[i]);
    counterClockwise = sum > 0;
    return counterClockwise;
}

// Positive for a counter-clockwise ring: (0,0), (1,0), (1,1) gives the terms 1, 0 and -2, hence
// 0.5. A repeated first point adds a zero term.
double SliceContour::signedArea() const
{
    const std::size_t n = points.size();
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += RingMeasure::shoelaceTerm(*points[i == 0 ? n - 1 : i - 1], *points[i]);
    return -0.5 * sum;
}

// The closing edge is counted whatever closed says; when the first point is repeated, that edge
// has zero length.
double SliceContour::length() const
{
    const std::size_t n = points.size();
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += RingMeasure::edgeLength(*points[i == 0 ? n - 1 : i - 1], *points[i]);
    return sum;
}

void SliceContour::measure(double &area, double &perimeter)
{
    const std::size_t n = points.size();
    // The ring is seeded with its last point because the closing edge is added first, in the same
    // order as in signedArea and length. An empty ring only needs a placeholder.
    RingMeasure ring(n > 0 ? *points[n - 1] : SlicePoint());
    for (const SlicePoint *p : points)
        ring.add(*p);
    counterClockwise = ring.counterClockwise(counterClockwise);
    area = ring.signedArea();
    perimeter = ring.length();
}

// Counts the edges met by a ray towards +x; an odd number means inside. Fewer than four points
// cannot be a closed triangle.
bool SliceContour::contains(float x, float y) const
{
    if (points.size() < 4)
        return false;
    bool inside = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
        switch (rayMeetsEdge(*points[i - 1], *points[i], x, y)) {
        case EdgeVerdict::OnEdge:
            return true;
        case EdgeVerdict::Crossing:
            inside = !inside;
            break;
        case EdgeVerdict::Miss:
            break;
        }
    }
    return inside;
}

// Works in the plane, so the height of a is ignored. Only the edges are tested: a segment lying
// well inside the ring gives false.
bool SliceContour::intersectsSegment(const Point3d &a, const Point2D &b) const
{
    if (points.size() < 4)
        return false;
    const Point2D start(a.x, a.y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (segmentsIntersect2D(asPoint2D(*points[i - 1]), asPoint2D(*points[i]), start, b))
            return true;
    }
    return false;
}

void SliceContour::translate(float dx, float dy)
{
    for (SlicePoint *p : points) {
        p->x += dx;
        p->y += dy;
    }
}

// Scales about the origin, not the ring's centre. If exactly one factor is negative the winding
// turns round while counterClockwise keeps its old value.
void SliceContour::scale(float sx, float sy)
{
    for (SlicePoint *p : points) {
        p->x *= sx;
        p->y *= sy;
    }
}

void SliceContour::rotate(double angleDegrees, const Point2D &centre, bool clockwise)
{
    float angle = float(angleDegrees * RadiansPerDegree);
    if (clockwise)
        angle = -angle;
    const float c = std::cos(angle), s = std::sin(angle);
    const float cx = float(centre.x), cy = float(centre.y);
    for (SlicePoint *p : points) {
        // Both offsets are read before either coordinate is written, since the new y needs the old
        // x.
        const float x = p->x - cx, y = p->y - cy;
        p->x = c * x - s * y + cx;
        p->y = s * x + c * y + cy;
    }
}

void SliceContour::mirror(int axis, double value)
{
    if (axis != 0 && axis != 1)
        return;
    const float v = float(value);
    for (SlicePoint *p : points) {
        float &coordinate = axis == 0 ? p->x : p->y;
        // Reflects about half the value: with 10, a coordinate of 3 becomes 7, so the mirror line
        // is at 5.
        coordinate = v - coordinate;
    }
    // Mirroring turns the winding round; reversing the order turns it back, so counterClockwise
    // stays valid.
    std::reverse(points.begin(), points.end());
}

void SliceContour::transform(const Matrix4d &matrix)
{
    for (SlicePoint *p : points) {
        const auto mapped = matrix.map2D(p->x, p->y);
        p->x = mapped.first;
        p->y = mapped.second;
    }
}

// Marks a block of two by two cells for each point; edges between points are not filled in. With
// x0 at 0 and cell 0.5, x = 1.3 marks columns 2 and 3. Cells are only ever set, so several
// contours can share one grid.
void SliceContour::markFootprint(unsigned char *const *rows, int rowCount, int columnCount, double x0, double y0,
                                 double cell, const Matrix4d *matrix) const
{
    for (const SlicePoint *p : points) {
        std::pair<float, float> q(p->x, p->y);
        if (matrix)
            q = matrix->map2D(p->x, p->y);
        int row, column;
        if (!footprintCell(q.second - y0, cell, rowCount, row) || !footprintCell(q.first - x0, cell, columnCount, column))
            continue;
        rows[row][column] = 1;
        rows[row + 1][column] = 1;
        rows[row][column + 1] = 1;
        rows[row + 1][column + 1] = 1;
    }
}

// Appends to what is there. For a new contour, as in clone, the reserve keeps push_back from
// failing once a point is made.
void SliceContour::copyPointsFrom(const SliceContour &source)
{
    points.reserve(source.points.size());
    for (const SlicePoint *p : source.points)
        points.push_back(new SlicePoint(*p));
}

// The extents are not copied here; copyNonEmpty adds them. The caller owns the copy.
SliceContour *SliceContour::clone() const
{
    auto copy = std::make_unique<SliceContour>();
    copy->closed = closed;
    copy->counterClockwise = counterClockwise;
    copy->copyPointsFrom(*this);
    return copy.release();
}

SliceContour *SliceContour::copyNonEmpty() const
{
    if (points.empty())
        return nullptr;
    SliceContour *copy = clone();
    copy->extentX = extentX;
    copy->extentY = extentY;
    return copy;
}
