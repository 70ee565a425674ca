#pragma once

// A 3x3 rotation matrix in row order: element (r, c) at index 3r + c.
struct Matrix3d
{
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    constexpr double operator()(int r, int c) const { return m[3 * r + c]; }
    constexpr double &operator()(int r, int c) { return m[3 * r + c]; }
};
