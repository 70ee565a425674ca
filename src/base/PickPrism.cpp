/*
 * Finds where a swept quadrilateral cuts a box by reducing each box face to a clip of two flat
 * quadrilaterals. A face is projected along the sweep direction onto the prism's plane, clipped
 * there, and the resulting points are slid back along the same direction onto the face. The box
 * routine repeats this for six faces and merges coinciding points. The point-in-polygon test
 * stands apart and counts edge crossings along a ray towards larger x.
 */
#include "PickPrism.h"

#include "GeometryTests2d.h"
#include "GeometryTests3d.h"

#include <algorithm>
#include <cmath>

namespace {

struct Quad
{
    Point3d corners[4];
};

// Reads four entries without a check, so callers test the list size first.
inline Quad quadOf(const std::vector<Point3d *> &corners)
{
    return {{*corners[0], *corners[1], *corners[2], *corners[3]}};
}

// Uses the first three corners only; the length is the area of the parallelogram their two edges
// span.
inline Point3d quadNormal(const Quad &q)
{
    return (q.corners[1] - q.corners[0]).cross(q.corners[2] - q.corners[1]);
}

inline bool isFinite(const Quad &q)
{
    for (const Point3d &p : q.corners) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    }
    return true;
}

int clipQuads(const Quad &a, const Quad &b, std::vector<Point3d> &out)
{
    // The zero-normal test below cannot stand in for this one, because a NaN normal does not
    // compare equal to zero.
    if (!isFinite(a) || !isFinite(b))
        return 0;
    const Point3d normalA = quadNormal(a);
    const Point3d normalB = quadNormal(b);
    // Point3d equality has a tolerance of 1e-6, so a 0.0005 by 0.001 rectangle, with a normal of
    // length 5e-7, counts as having no area.
    if (normalA == Point3d() || normalB == Point3d())
        return 0;
    // Seen along the axis of its largest normal component, the quadrilateral keeps its largest
    // projected area and cannot collapse to a line.
    const int dropped = normalA.dominantAxis();
    for (int i = 0; i < 4; ++i) {
        if (pointProjectsIntoPolygon(a.corners[i], b.corners, 4, normalB))
            out.push_back(a.corners[i]);
        if (pointProjectsIntoPolygon(b.corners[i], a.corners, 4, normalA))
            out.push_back(b.corners[i]);
        // The edge ending at corner i starts at the corner before it; for i = 0 that is corner 3,
        // which closes the ring.
        const Point3d &from = a.corners[(i + 3) % 4];
        const Point3d &to = a.corners[i];
        for (int j = 0; j < 4; ++j) {
            Point3d crossing;
            if (crossSegmentsProjected(from, to, b.corners[(j + 3) % 4], b.corners[j], dropped,
                                       crossing))
                out.push_back(crossing);
        }
    }
    return static_cast<int>(out.size());
}

int clipFace(const Quad &face, const std::vector<Point3d *> &prism, const Point3d &direction,
             std::vector<Point3d> &out)
{
    out.clear();
    if (prism.size() != 4)
        return 0;
    Quad projected;
    // The target plane passes through the prism's first corner, perpendicular to direction, so the
    // prism's corners must lie in it for the clip to be between coplanar shapes.
    for (int i = 0; i < 4; ++i)
        face.corners[i].projectOntoPlane(*prism[0], direction, projected.corners[i]);
    clipQuads(projected, quadOf(prism), out);
    const Point3d faceNormal = quadNormal(face);
    const double along = direction.dot(faceNormal);
    // NaN is not equal to 0 and needs its own test. The points found so far lie in the prism's
    // plane, not on the face, so they are discarded.
    if (along == 0 || std::isnan(along)) { // the face runs along the prism
        out.clear();
        return 0;
    }
    // Solves for the step that puts p on the face's plane; the lengths of direction and normal
    // cancel. From z = 0 to a face at z = 5 along (0, 0, 2), the factor is 2.5 and the move 5.
    for (Point3d &p : out)
        p += direction * ((face.corners[0] - p).dot(faceNormal) / along);
    return static_cast<int>(out.size());
}

} // namespace

int clipCoplanarQuads(const std::vector<Point3d *> &a, const std::vector<Point3d *> &b,
                      std::vector<Point3d> &out)
{
    if (a.size() != 4 || b.size() != 4)
        return 0;
    return clipQuads(quadOf(a), quadOf(b), out);
}

int clipBoxFaceByPrism(const std::vector<Point3d *> &face, const std::vector<Point3d *> &prism,
                       const Point3d &direction, std::vector<Point3d> &out)
{
    if (face.size() != 4) {
        out.clear();
        return 0;
    }
    return clipFace(quadOf(face), prism, direction, out);
}

int prismBoxIntersection(const Point3d &boxMin, const Point3d &boxMax,
                         const std::vector<Point3d *> &prism, const Point3d &direction,
                         std::vector<Point3d> &out)
{
    out.clear();
    const Point3d d = boxMax - boxMin;
    const Point3d dx(d.x, 0, 0);
    const Point3d dy(0, d.y, 0);
    const Point3d dz(0, 0, d.z);
    const Point3d &o = boxMin;
    // Corners go round each face in ring order, since the clip treats consecutive corners as
    // edges.
    const Quad faces[6] = {
        {{o, o + dx, o + dx + dz, o + dz}},
        {{o + dy, o + dy + dx, o + dy + dx + dz, o + dy + dz}},
        {{o, o + dy, o + dy + dz, o + dz}},
        {{o + dx, o + dx + dy, o + dx + dy + dz, o + dx + dz}},
        {{o, o + dx, o + dx + dy, o + dy}},
        {{o + dz, o + dz + dx, o + dz + dx + dy, o + dz + dy}},
    };
    std::vector<Point3d> found;
    for (const Quad &face : faces) {
        clipFace(face, prism, direction, found);
        for (const Point3d &p : found) {
            // Neighbouring faces share edges and corners, so one vertex can turn up several times;
            // the first within 1e-6 is kept.
            if (std::find(out.begin(), out.end(), p) == out.end())
                out.push_back(p);
        }
    }
    return static_cast<int>(out.size());
}

bool pointInPolygon2D(const std::vector<Point2D> &polygon, double x, double y)
{
    const std::size_t count = polygon.size();
    if (count < 4)
        return false;
    int crossings = 0;
    Point2D prev = polygon[0];
    for (std::size_t i = 0; i < count; ++i) {
        const Point2D cur = polygon[i];
        const Point2D next = polygon[(i + 1) % count];
        const Point2D start = prev;
        prev = cur;
        // Written as a negation so that a NaN y skips each edge and the result is false.
        if (!(std::min(start.y, cur.y) - 1e-6 <= y && y <= std::max(start.y, cur.y) + 1e-6))
            continue;
        if (std::fabs(y - start.y) < 1e-6) {
            if (std::fabs(x - start.x) < 1e-6)
                return true;
            if (x < start.x - 1e-6)
                ++crossings;
        } else if (std::fabs(y - cur.y) < 1e-6) {
            if (std::fabs(x - cur.x) < 1e-6)
                return true;
            // A vertex the line only touches is counted here and again as the next
            // edge's start; one it crosses only there.
            if (x < cur.x - 1e-6 && (y - start.y) * (y - next.y) * 1000000 > 1e-6)
                ++crossings;
        } else if (std::fabs(start.y - cur.y) < 1e-6) {
            if (std::min(start.x, cur.x) < x && x <= std::max(start.x, cur.x))
                return true;
        } else {
            // The ends differ in height by at least 1e-6 here, so the division is defined. On the
            // edge (2, 0) to (4, 4), y = 1 gives t = 0.25 and xi = 2.5: x = 1 counts a crossing, x
            // = 3 does not.
            const double t = (y - start.y) / (cur.y - start.y);
            if (t >= -1e-6) {
                const double xi = start.x + t * (cur.x - start.x);
                if (std::fabs(xi - x) < 1e-6)
                    return true;
                if (x + 1e-6 < xi)
                    ++crossings;
            }
        }
    }
    return crossings % 2 == 1;
}
