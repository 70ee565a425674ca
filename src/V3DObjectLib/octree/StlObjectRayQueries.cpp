#include "StlObject.h"

#include "GeometryTests3d.h"
#include "MeshOctree.h"
#include "PointHashSet.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <limits>
#include <set>

// Queries along a ray through the mesh octree, and the hand-over of new vertices and
// triangles to it. A ray through a shared edge or corner meets several triangles at
// one point; the point hash set counts such a point once.

namespace {

// Where the ray meets the triangle's plane ahead of its origin: false when it does not.
bool hitOnPlane(const StlTriangle &t, const Point3d &origin, const Point3d &direction, Point3d &hit)
{
    Point3d normal;
    t.getNormal(normal);
    return intersectRayPlane(origin, direction, t.vertex(0)->position(), normal, hit) == 1;
}

} // namespace

int StlObject::isPointInside(const Point3d &p) const
{
    if (!m_octree || isOctreeBusy())
        return 0;
    // Nearly straight up: a ray exactly along a shared edge (the face diagonals of
    // grid-aligned models, right above their centres) meets neither triangle, since a
    // triangle counts only crossings strictly inside it. Tilting the ray by unequal
    // tiny amounts keeps it off such edges.
    const Point3d up(1.3e-5, 0.7e-5, 1);
    std::set<StlTriangle *> crossed;
    if (!m_octree->collectRayHits(m_octreeOrigin, m_octreeSize, p, up, &crossed))
        return 0;

    PointHashSet hits;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    Point3d lowestNormal;
    Point3d highestNormal;
    for (const StlTriangle *t : crossed) {
        Point3d hit;
        if (!hitOnPlane(*t, p, up, hit) || hits.contains(hit))
            continue;
        hits.insert(hit);
        Point3d normal;
        t->getNormal(normal);
        if (hit.z < lowest) {
            lowest = hit.z;
            lowestNormal = normal;
        }
        if (hit.z > highest) {
            highest = hit.z;
            highestNormal = normal;
        }
    }
    if (hits.size() == 1)
        return 1;
    // Seen from inside, the nearest and the farthest surface above both face up, or
    // an odd number of surfaces lies above.
    const double u = lowestNormal.z * highestNormal.z;
    if (u > 0.000001)
        return 1;
    if (u < -0.000001)
        return hits.size() % 2 == 1 ? 1 : 0;
    return 0;
}

int StlObject::rayHitPoints(const Point3d &origin, const Point3d &direction, std::vector<Point3d> &points) const
{
    if (!m_octree || isOctreeBusy())
        return 0;
    std::set<StlTriangle *> crossed;
    if (!m_octree->collectRayHits(m_octreeOrigin, m_octreeSize, origin, direction, &crossed))
        return 0;
    PointHashSet hits;
    for (const StlTriangle *t : crossed) {
        Point3d hit;
        if (!hitOnPlane(*t, origin, direction, hit) || hits.contains(hit))
            continue;
        hits.insert(hit);
        points.push_back(hit);
    }
    return static_cast<int>(points.size());
}

int StlObject::insertVerticesIntoOctree(const std::deque<StlVertex *> &vertices)
{
    if (!m_octree)
        return 1;
    for (StlVertex *v : vertices)
        if (v)
            insertVertexIntoOctree(v);
    return 0;
}

int StlObject::insertTrianglesIntoOctree(const std::deque<StlTriangle *> &triangles)
{
    if (!m_octree)
        return 1;
    for (StlTriangle *t : triangles)
        if (t)
            addTriangleToOctree(t);
    return 0;
}

void StlObject::insertTriangleRangeIntoOctree(const std::vector<StlTriangle *> &triangles)
{
    if (m_octree)
        m_octree->insertTriangles(m_octreeCellSize, m_octreeOrigin, m_octreeSize, triangles);
}
