#include "StlObject.h"

// Spatial queries answered by the mesh octree. Until the octree is part of the
// library no object can hold one, so every query answers as an object without an
// octree does: "nothing" (null, false, -1 or 0), and nothing is changed.

void StlObject::addTriangleToOctree(StlTriangle *) {}

int StlObject::insertVertexIntoOctree(StlVertex *) { return 0; }

StlVertex *StlObject::findVertex(const Point3d &) const { return nullptr; }

StlTriangle *StlObject::nearestTriangle(const Point3d &, const Point3d &, double &) const { return nullptr; }

bool StlObject::segmentHit(const Point3d &, const Point3d &, double &) const { return false; }

bool StlObject::collectNear(std::vector<StlVertex *> &, const Point3d &) const { return false; }

bool StlObject::steppedSegmentHit(const Point3d &, const Point3d &, double &) const { return false; }

int StlObject::collectTrianglesAbove(const StlShell *, const Point3d &, std::vector<TriangleHeight> &) const
{
    return 0;
}

double StlObject::verticalHitInShell(const Point3d &, const StlShell *) const { return -1; }

double StlObject::downFacingHitAbove(const Point3d &) const { return -1; }

double StlObject::distanceToSurface(const Point3d &, double) const { return -1; }

double StlObject::hitsWithinRadius(int, const Point3d &, double, double) const { return -1; }

bool StlObject::segmentHitInShell(const StlShell *, const Point3d &, const Point3d &, double, Point3d &) const
{
    return false;
}

bool StlObject::triangleNearSegment(const StlTriangle *, const Point3d &, std::vector<StlTriangle *> &, Point3d &,
                                    bool &) const
{
    return false;
}

void StlObject::closestVertexToLine(const Point3d &, const Point3d &, double &, StlVertex *&) const {}

int StlObject::hitsAbove(const Point3d &, std::set<StlTriangle *> &) const { return 0; }

double StlObject::nearestSurfacePoint(Point3d &, Point3d &, double) const { return -1; }

void StlObject::purgeOctree() {}

bool StlObject::resetOctreeForCut(PlanarCutter &) { return false; }

void StlObject::deleteOctree() { m_octree = nullptr; }

void StlObject::cloneOctreeInto(StlObject &) const {}
