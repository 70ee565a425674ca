#pragma once

#include "Matrix4d.h"

#include <cmath>

// Whether a matrix may place or reshape an object: every entry finite and a determinant
// clear of 0. Below 1e-12 a matrix flattens space, so a copy placed by it could not be
// turned back and a mesh baked through it would fold flat. Why it may not; null when it may.
inline const char *placementRefusal(const Matrix4d &matrix)
{
    constexpr double singularDeterminant = 1e-12;
    for (double entry : matrix.m)
        if (!std::isfinite(entry))
            return "an entry is not finite";
    if (!(std::fabs(matrix.determinant()) > singularDeterminant))
        return "the matrix is singular";
    return nullptr;
}
