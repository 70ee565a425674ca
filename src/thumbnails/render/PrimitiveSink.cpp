/*
 * Checks coordinates for being finite and picks the normal a triangle is lit with, so that the
 * back-ends agree on both.
 */
#include "PrimitiveSink.h"

#include <cmath>

bool allFinite(const float *values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

void litNormal(const float *stored, const float *corners, float *out)
{
    if (allFinite(stored, 3) && (stored[0] != 0 || stored[1] != 0 || stored[2] != 0)) {
        out[0] = stored[0];
        out[1] = stored[1];
        out[2] = stored[2];
        return;
    }
    // Corners (0,0,0), (1,0,0), (0,1,0) give n = (0,0,1). Doubles keep the products of large float
    // coordinates from overflowing.
    const double u[3] = {double(corners[3]) - corners[0], double(corners[4]) - corners[1], double(corners[5]) - corners[2]};
    const double v[3] = {double(corners[6]) - corners[0], double(corners[7]) - corners[1], double(corners[8]) - corners[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Corners on one line have no normal; zeros come out instead of a division by zero.
    for (int i = 0; i < 3; ++i)
        out[i] = length > 0 && std::isfinite(length) ? float(n[i] / length) : 0.f;
}
