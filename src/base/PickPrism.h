#pragma once

#include "Point2D.h"
#include "Point3d.h"

#include <vector>

// Window picking of a sliced object needs the height range in which the pick
// prism (a quadrilateral swept along a direction) passes through the object's
// box. Corner lists hold four Point3d pointers; a list of another size clips to
// nothing.

// Appends to out the overlap vertices of two quadrilaterals in one plane (corners
// inside the other quadrilateral, then edge crossings; points may repeat) and
// returns the size of out; 0 with nothing appended when either has no area or a
// coordinate that is not finite.
int clipCoplanarQuads(const std::vector<Point3d *> &a, const std::vector<Point3d *> &b,
                      std::vector<Point3d> &out);

// Fills out with the vertices of the part of the box face inside the prism and
// returns their count. A face parallel to the direction gives none.
int clipBoxFaceByPrism(const std::vector<Point3d *> &face, const std::vector<Point3d *> &prism,
                       const Point3d &direction, std::vector<Point3d> &out);

// Fills out with the distinct vertices (no two equal within 1e-6) where the prism
// cuts the six faces of the box and returns their count. The caller sorts them
// by z for the height range.
int prismBoxIntersection(const Point3d &boxMin, const Point3d &boxMax,
                         const std::vector<Point3d *> &prism, const Point3d &direction,
                         std::vector<Point3d> &out);

// Tolerant point-in-polygon test on a closed list whose last point repeats the
// first: points within 1e-6 of a vertex or an edge are inside; fewer than four
// points is no polygon.
bool pointInPolygon2D(const std::vector<Point2D> &polygon, double x, double y);
