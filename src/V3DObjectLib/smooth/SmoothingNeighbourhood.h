#pragma once

#include "Point3d.h"

#include <vector>

class StlTriangle;
class StlVertex;

// What every smoothing entry asks of the mesh around an element. Soft-deleted triangles
// are no part of the surface the user sees: they neither count as neighbours nor give
// vertices as neighbours. The lists are the caller's, reused from element to element, so
// that a pass allocates nothing per element once they have grown to the largest fan.

// The distinct other vertices of the live triangles at v, in list order.
void collectLiveNeighbourVertices(const StlVertex &v, std::vector<StlVertex *> &out);
// The other live triangles at the three vertices of t, each once.
void collectLiveNeighbourTriangles(const StlTriangle &t, std::vector<StlTriangle *> &out);
// Some live triangle at v has an area.
bool hasLiveTriangleWithArea(const StlVertex &v);
// With markedOnly, only a vertex with a live marked triangle is smoothed.
bool isVertexSelected(const StlVertex &v, bool markedOnly);
// v takes p unless a coordinate of p is not finite; whether it did.
bool moveVertexTo(StlVertex &v, const Point3d &p);
