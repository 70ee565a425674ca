#pragma once

#include "Point3d.h"

// Axis bookkeeping of the offset grid. A ray along axis a holds its fixed coordinates in
// the order (a + 1) mod 3, (a + 2) mod 3: a z-ray x then y, an x-ray y then z, a y-ray z
// then x. Its family is laid out in rows along the first of those axes and columns along
// the second, so that ray (row, column) of the z family is the z-ray through (x_row, y_column).
namespace GridAxes {

// The passes visit the families in this order: z-rays, x-rays, y-rays.
constexpr int FamilyOrder[3] = {2, 0, 1};

constexpr int next(int axis) { return (axis + 1) % 3; }
constexpr int after(int axis) { return (axis + 2) % 3; }

inline double component(const Point3d &p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }
inline double &component(Point3d &p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

} // namespace GridAxes
