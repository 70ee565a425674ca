#pragma once

#include "Point3d.h"

#include <cstdint>
#include <vector>

class SegmentContourList;
class SliceLayer;

// Filled drawing of a slice: closed rings to triangles with the nonzero winding rule,
// so a hole is cut out where its ring runs opposite to the ring around it. vertices
// and indices are replaced by the tessellation (three indices per triangle); rings is
// the caller's scratch for the rings at height h. Returns the triangle count, 0 for
// no contours, -1 when memory runs out. A failing GLU tessellator creation throws
// std::runtime_error.

// The chains whose open flag is clear, each ring the starts of its segments and the
// end of the last.
int TesselateContours(const SegmentContourList &chains, double h, std::vector<Point3d> &vertices,
                      std::vector<std::int32_t> &indices, std::vector<std::vector<Point3d>> &rings);

// Every contour of the layer, its points in stored order whatever its orientation
// flag; 0 for a null or empty layer.
int TesselateContours2(const SliceLayer *layer, double h, std::vector<Point3d> &vertices,
                       std::vector<std::int32_t> &indices, std::vector<std::vector<Point3d>> &rings);
