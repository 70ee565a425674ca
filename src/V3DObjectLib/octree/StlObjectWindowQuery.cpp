#include "StlObject.h"

#include "GeometryTests2d.h"
#include "MeshOctree.h"
#include "PickPrism.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Whether anything of the mesh lies in a window's prism. Seen along the prism's direction
// the prism is its window and every triangle and octree cube its shadow, so the question is
// asked in the plane across the direction: a cube whose shadow's box misses the window's is
// passed over with all its triangles, and a triangle is in the prism when its shadow meets
// the window.

namespace {

bool isFiniteCorner(const Point3d &p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Coordinates in the plane across the direction.
struct ShadowPlane
{
    Point3d u;
    Point3d v;

    explicit ShadowPlane(Point3d direction)
    {
        direction.normalize();
        const Point3d helper = std::fabs(direction.x) < 0.9 ? Point3d(1, 0, 0) : Point3d(0, 1, 0);
        u = direction.cross(helper);
        u.normalize();
        v = direction.cross(u);
    }
    Point2D operator()(const Point3d &p) const { return {p.dot(u), p.dot(v)}; }
};

struct ShadowBox
{
    Point2D min{1e300, 1e300};
    Point2D max{-1e300, -1e300};

    void include(const Point2D &p)
    {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    bool meets(const ShadowBox &o) const
    {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
};

struct WindowShadow
{
    const ShadowPlane &plane;
    std::vector<Point2D> outline; // closed: the first corner again at the end
    ShadowBox box;
};

bool pointInShadowTriangle(const Point2D &p, const Point2D (&t)[3])
{
    const bool counterClockwise = cross2D(t[1] - t[0], t[2] - t[0]) >= 0;
    return counterClockwise ? pointInTriangle2DCCW(p, t[0], t[1], t[2]) : pointInTriangle2DCCW(p, t[0], t[2], t[1]);
}

bool triangleShadowMeetsWindow(const StlTriangle &triangle, const WindowShadow &window)
{
    Point2D t[3];
    ShadowBox box;
    for (int k = 0; k < 3; ++k) {
        t[k] = window.plane(triangle.vertex(k)->position());
        box.include(t[k]);
    }
    if (!box.meets(window.box))
        return false;
    for (const Point2D &corner : t)
        if (pointInPolygon2D(window.outline, corner.x, corner.y))
            return true;
    for (std::size_t i = 0; i + 1 < window.outline.size(); ++i) {
        if (pointInShadowTriangle(window.outline[i], t))
            return true;
        for (int k = 0; k < 3; ++k)
            if (segmentsIntersect2D(window.outline[i], window.outline[i + 1], t[k], t[(k + 1) % 3]))
                return true;
    }
    return false;
}

bool cubeShadowMeetsWindow(const Point3d &corner, double side, const WindowShadow &window)
{
    // The leaves hold triangles that reach a little beyond their cube.
    const double margin = 0.0001 * side;
    const Point3d low = corner.minusScalar(margin);
    const double extent = side + 2 * margin;
    ShadowBox box;
    for (int i = 0; i < 8; ++i)
        box.include(window.plane(low + Point3d(i & 4 ? extent : 0, i & 2 ? extent : 0, i & 1 ? extent : 0)));
    return box.meets(window.box);
}

bool nodeMeetsWindow(const MeshOctree &node, const Point3d &corner, double side, const WindowShadow &window)
{
    if (!cubeShadowMeetsWindow(corner, side, window))
        return false;
    if (node.isLeaf()) {
        StlTriangle *const *triangles = node.triangles();
        for (std::uint32_t i = 0; i < node.triangleCount(); ++i)
            if (!triangles[i]->isDeleted() && triangleShadowMeetsWindow(*triangles[i], window))
                return true;
        return false;
    }
    for (int i = 0; i < 8; ++i)
        if (const MeshOctree *child = node.child(i))
            if (nodeMeetsWindow(*child, MeshOctree::childCorner(corner, side, i), side / 2, window))
                return true;
    return false;
}

} // namespace

bool StlObject::octreeWindowQuery(const Point3d window[4], const Point3d &direction) const
{
    if (!m_octree || !isFiniteCorner(direction) || direction.squaredLength() < 1e-15)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!isFiniteCorner(window[i]))
            return false;
    const ShadowPlane plane(direction);
    WindowShadow shadow{plane, {}, {}};
    for (int i = 0; i <= 4; ++i) {
        shadow.outline.push_back(plane(window[i % 4]));
        shadow.box.include(shadow.outline.back());
    }
    return nodeMeetsWindow(*m_octree, m_octreeOrigin, m_octreeSize, shadow);
}
