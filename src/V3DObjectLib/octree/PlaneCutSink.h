#pragma once

#include "Point3d.h"

// What the planar-cut walk of the mesh octree needs of a cutter: its plane, and a place
// for the crossing segments it finds. The planar cutter implements it.
class PlaneCutSink
{
public:
    virtual ~PlaneCutSink() = default;
    virtual Point3d planePoint() const = 0;
    virtual Point3d planeNormal() const = 0;
    // One crossing of the plane with a triangle, in the order the triangle's section gives.
    virtual void addCutSegment(const Point3d &start, const Point3d &end) = 0;
};
