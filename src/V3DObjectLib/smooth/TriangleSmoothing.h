#pragma once

class StlObject;

// The triangle entries of the smoothing table: filtered-normal smoothing. Each visits the
// object's valid triangles in index order (with markedOnly the marked ones only), finds a
// filtered normal from the live triangles around its three corners, moves its three
// vertices onto the plane through its centroid with that normal, and recomputes its
// normal. The vertices move in place, so later triangles see the earlier moves; the
// neighbours' normals are recomputed as they are read. A triangle whose neighbourhood
// gives no normal is left unchanged, and a vertex never takes a non-finite coordinate.

// The mean of the neighbours' normals weighted by their areas; neighbours with an area
// below 1e-6 or without a normal give nothing.
void smoothTrianglesMeanNormal(StlObject &object, bool markedOnly);
// The normal of the median neighbour by the angle between its normal and the triangle's
// normal (recomputed first).
void smoothTrianglesMedianNormal(StlObject &object, bool markedOnly);
// The normal of the median neighbour by that angle (to the triangle's stored normal)
// divided by the distance between the two centroids. A neighbour whose centroid is the
// triangle's counts as nearest when their normals agree and as farthest otherwise.
void smoothTrianglesWeightedMedian(StlObject &object, bool markedOnly);
