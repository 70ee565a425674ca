#pragma once

#include "Point2D.h"

#include <array>

namespace SupportGen {

// The round supports (the Cylinder column, the tree's tubes) use rings of 30 points at
// 12-degree steps, point k at angle k x RingStep from the x axis.
constexpr int RingPoints = 30;
constexpr double RingStep = 0.2094395102;

// Cosine and sine of every ring angle, computed once: the tree and the cylinder ask for
// them for every ring they build.
const std::array<Point2D, RingPoints> &ringDirections();

} // namespace SupportGen
