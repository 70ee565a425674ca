#pragma once

#include "Aabb2D.h"
#include "Point2D.h"
#include "StlEdge.h"

// The box tree over mesh edges seen from above (x and y of their two vertices), as the
// support model's outlines keep it; it is queried with a segment of two Point3d or two
// Point2D ends.

// The tree's square test for edges: the edge's own test.
inline bool touchesSquare(const StlEdge &edge, const Point2D &corner, double side)
{
    return edge.touchesSquare(corner, side);
}

using StlEdgeTree = BaseType::Aabb2D<StlEdge>;
