/*
 * Hands the object's spatial questions and tree upkeep to m_octree and turns what the tree writes
 * into its out parameters into one result. The root cube goes along with the geometric calls, so
 * m_octreeOrigin and m_octreeSize must still be the values the tree was filled with. prepareOctree
 * creates the tree and deleteOctree removes it; in between, inserts also need m_octreeCellSize.
 * The two searches that start from the nearest triangle also give up while isOctreeBusy() holds.
 */
#include "StlObject.h"

#include "MeshOctree.h"
#include "PlanarCutter.h"
#include "StlEdge.h"
#include "StlTriangle.h"

// Spatial queries answered by the mesh octree over the object's cube (octreeOrigin,
// octreeSize). Without an octree every query answers "nothing" (null, false, -1 or
// 0) and changes nothing.

namespace {

// Start of the searches that report a height or a distance, or -1 when unchanged.
constexpr double NoHitYet = 999999999999;

// A search that found nothing leaves best equal to NoHitYet, which fails the strict comparison:
// 12.5 comes back as 12.5, 999999999999 as -1.
double hitOrNone(double best) { return best < NoHitYet ? best : -1; }

} // namespace

void StlObject::addTriangleToOctree(StlTriangle *t)
{
    if (m_octree)
        m_octree->insertTriangle(m_octreeCellSize, m_octreeOrigin, m_octreeSize, t);
}

// Stores the vertex in the tree only; its index and its place in m_vertices are set by
// appendVertex or insertVertices.
int StlObject::insertVertexIntoOctree(StlVertex *v)
{
    return m_octree ? m_octree->insert(m_octreeCellSize, m_octreeOrigin, m_octreeSize, v) : 0;
}

StlVertex *StlObject::findVertex(const Point3d &p) const
{
    return m_octree ? m_octree->findVertex(m_octreeOrigin, m_octreeSize, p) : nullptr;
}

StlTriangle *StlObject::nearestTriangle(const Point3d &p, const Point3d &, double &distance) const
{
    // An early null leaves distance as the caller set it, so the pointer has to be tested before
    // distance is read.
    if (!m_octree || isOctreeBusy())
        return nullptr;
    StlTriangle *nearest = nullptr;
    m_octree->nearestTriangle(m_octreeOrigin, m_octreeSize, p, distance, nearest);
    return nearest;
}

bool StlObject::segmentHit(const Point3d &a, const Point3d &b, double &distance) const
{
    return m_octree && m_octree->segmentHit(m_octreeOrigin, m_octreeSize, a, b, distance);
}

bool StlObject::collectNear(std::vector<StlVertex *> &found, const Point3d &p) const
{
    // The reach follows the cell size: a mesh of up to 10000 triangles in a cube of side 30 has
    // cells of 30 / 15 = 2, so 1 is passed here.
    return m_octree && m_octree->collectNear(m_octreeOrigin, m_octreeSize, p, m_octreeCellSize / 2, found);
}

bool StlObject::steppedSegmentHit(const Point3d &start, const Point3d &direction, double &step) const
{
    return m_octree && m_octree->lineMeetsMesh(m_octreeOrigin, m_octreeSize, start, direction, step);
}

int StlObject::collectTrianglesAbove(const StlShell *shell, const Point3d &p, std::vector<TriangleHeight> &records) const
{
    if (m_octree)
        m_octree->trianglesAbove(m_octreeOrigin, m_octreeSize, shell, p, records);
    // The result is 0 with or without hits; the answer is in records.
    return 0;
}

double StlObject::verticalHitInShell(const Point3d &p, const StlShell *shell) const
{
    if (!m_octree)
        return -1;
    double best = NoHitYet;
    m_octree->verticalHitInShell(m_octreeOrigin, m_octreeSize, p, shell, best);
    return hitOrNone(best);
}

double StlObject::downFacingHitAbove(const Point3d &p) const
{
    if (!m_octree)
        return -1;
    double best = NoHitYet;
    m_octree->downFacingHitAbove(m_octreeOrigin, m_octreeSize, p, best);
    return hitOrNone(best);
}

double StlObject::distanceToSurface(const Point3d &p, double bound) const
{
    // This search starts at -1 instead of NoHitYet, so an untouched best already means "nothing"
    // and needs no hitOrNone.
    double best = -1;
    if (m_octree)
        m_octree->upFacingHitBetween(m_octreeOrigin, m_octreeSize, p, bound, best);
    return best;
}

double StlObject::hitsWithinRadius(int count, const Point3d &p, double radius, double bound) const
{
    double best = -1;
    // count must not be negative, because the cast would turn -1 into 4294967295.
    if (m_octree)
        m_octree->hitsWithinRadius(m_octreeOrigin, m_octreeSize, static_cast<std::uint32_t>(count), p, radius, bound,
                                   best);
    return best;
}

bool StlObject::segmentHitInShell(const StlShell *shell, const Point3d &a, const Point3d &b, double distance,
                                  Point3d &hit) const
{
    return m_octree && m_octree->segmentHitInShell(m_octreeOrigin, m_octreeSize, shell, a, b, distance, hit);
}

double StlObject::lowestSurfaceHeightAt(const Point3d &p, std::uint32_t surfaceId) const
{
    if (!m_octree)
        return -1;
    double best = NoHitYet;
    m_octree->lowestSurfaceHeightAt(m_octreeOrigin, m_octreeSize, p, surfaceId, best);
    return hitOrNone(best);
}

bool StlObject::segmentHitOnSurface(std::uint32_t surfaceId, const Point3d &a, const Point3d &b, double lift,
                                    Point3d &hit) const
{
    return m_octree && m_octree->segmentHitOnSurface(m_octreeOrigin, m_octreeSize, surfaceId, a, b, lift, hit);
}

bool StlObject::triangleNearSegment(const StlTriangle *triangle, const Point3d &p, std::vector<StlTriangle *> &found,
                                    Point3d &hit, bool &flag) const
{
    if (!m_octree || !triangle || !triangle->normal())
        return false;
    // The line runs through the point along the triangle's normal.
    StlTriangle *nearest = nullptr;
    // Starts huge so that the first candidate can beat it; it is a squared distance and stays
    // local.
    double bestSquared = NoHitYet;
    const bool answer = m_octree->triangleNearSegment(m_octreeOrigin, m_octreeSize, p, *triangle->normal(), triangle,
                                                      nearest, hit, flag, bestSquared);
    // At most one triangle is added per call, and found keeps its earlier entries. The return
    // value is the tree's own answer, not whether a triangle was added.
    if (nearest)
        found.push_back(nearest);
    return answer;
}

void StlObject::closestVertexToLine(const Point3d &a, const Point3d &b, double &distance, StlVertex *&vertex) const
{
    if (m_octree)
        m_octree->closestVertexToLine(m_octreeOrigin, m_octreeSize, a, b, distance, vertex);
}

int StlObject::hitsAbove(const Point3d &p, std::set<StlTriangle *> &hits) const
{
    if (!m_octree)
        return 0;
    // The tree reports each triangle with its shell; only the triangles are wanted here, so the
    // map is a throwaway.
    std::map<StlTriangle *, StlShell *> withShells;
    m_octree->triangleSetAbove(m_octreeOrigin, m_octreeSize, p, withShells);
    for (const auto &hit : withShells)
        hits.insert(hit.first);
    // 1 means that the tree was searched, even if nothing was hit; hits is added to and never
    // cleared.
    return 1;
}

// p and direction are both input and output. They stay unchanged when no triangle is found or the
// line misses it, but they already hold the surface point and the normal when the last ray finds
// nothing and -1 is returned.
double StlObject::nearestSurfacePoint(Point3d &p, Point3d &direction, double distance) const
{
    if (!m_octree || isOctreeBusy())
        return -1;
    StlTriangle *nearest = nullptr;
    m_octree->nearestTriangle(m_octreeOrigin, m_octreeSize, p, distance, nearest);
    Point3d onSurface;
    if (!nearest || !nearest->intersectLine(p, direction, onSurface))
        return -1;
    // From the surface back through the wall: the nearest hit against the normal.
    p = onSurface;
    direction = *nearest->normal();
    double thickness = 1e15;
    m_octree->rayHit(m_octreeOrigin, m_octreeSize, p, direction, thickness);
    return thickness < 1e15 ? thickness : -1;
}

void StlObject::purgeOctree()
{
    if (m_octree)
        m_octree->purgeDeleted();
}

bool StlObject::resetOctreeForCut(PlanarCutter &cutter)
{
    if (!m_octree)
        return false;
    m_octree->collectForPlanarCut(m_octreeOrigin, m_octreeSize, cutter);
    // The walk marks each triangle it has cut, so that one stored in several leaves is cut
    // once; the marks and any edge scratch go before the next pass.
    clearTriangleStateBits();
    for (std::uint32_t i = 0; i < m_edgeCount; ++i)
        if (m_edges[i])
            m_edges[i]->setState(0);
    return true;
}

void StlObject::deleteOctree()
{
    if (!m_octree)
        return;
    // The items are cleared while the nodes still exist; the nodes go after that.
    m_octree->clearItems(MeshOctree::ClearAll);
    delete m_octree;
    // prepareOctree creates a tree, and a new cell size, only when this pointer is null, and the
    // queries test it too.
    m_octree = nullptr;
}

void StlObject::cloneOctreeInto(StlObject &other) const
{
    if (!m_octree)
        return;
    // other must be a different object, since its tree is deleted before this one is copied. Its
    // cube and cell size are not assigned here and have to match this object's for later queries.
    // When this object has no tree, other keeps the one it has.
    other.deleteOctree();
    other.m_octree = new MeshOctree;
    m_octree->cloneNode(*other.m_octree, other);
}
