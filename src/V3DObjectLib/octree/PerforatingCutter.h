#pragma once

#include "Point3d.h"

#include <vector>

class StlTriangle;
struct VertexPairRecord;

// What the perforation walk of the mesh octree needs of a cutter: whether it can reach a
// cube, and the cut of one triangle. The perforator implements it.
class PerforatingCutter
{
public:
    virtual ~PerforatingCutter() = default;
    // The cutter may touch the cube (corner, side).
    virtual bool reachesCube(const Point3d &corner, double side) const = 0;
    // A triangle wholly inside the cutter is deleted; any other is cut with the cutter's
    // triangles, which gives it an intersection record when they cross. Crossings that
    // shrink to a point go to lonePoints.
    virtual void hitTriangle(StlTriangle *triangle, std::vector<VertexPairRecord> &lonePoints) = 0;
};
