#pragma once

#include <cfloat>
#include <cmath>

// The readers' way of growing a range: a value that lowers the minimum is taken into it,
// and only a value that does not is compared with the maximum. From the start values
// (minimum FLT_MAX, maximum -FLT_MAX) the first value of a range so sets the minimum alone.
// Values that are not finite stay out of every range.
constexpr float RangeStartMin = FLT_MAX;
constexpr float RangeStartMax = -FLT_MAX;

inline void lowerOrRaise(float value, float &min, float &max)
{
    if (!std::isfinite(value))
        return;
    if (value < min)
        min = value;
    else if (value > max)
        max = value;
}
