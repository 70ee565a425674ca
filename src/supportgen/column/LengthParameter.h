#pragma once

namespace SupportGen {

// Stores a length parameter (a radius, height, depth, width or thickness) of a column or
// tree: the value must be finite and not negative. Anything else is refused with a log
// line naming the support and the parameter, and the field keeps its value. 0 when
// stored, -1 when refused.
int storeLength(double &field, const char *support, const char *name, double value);

} // namespace SupportGen
