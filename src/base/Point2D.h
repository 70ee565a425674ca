#pragma once

// A two-dimensional point or vector; the slice, cut-profile and support code
// work with the double instantiation, `Point2D`.
template <typename T>
struct BasicPoint2D
{
    T x = 0;
    T y = 0;

    constexpr BasicPoint2D() = default;
    constexpr BasicPoint2D(T px, T py) : x(px), y(py) {}

    constexpr BasicPoint2D operator+(const BasicPoint2D &o) const { return {x + o.x, y + o.y}; }
    constexpr BasicPoint2D operator-(const BasicPoint2D &o) const { return {x - o.x, y - o.y}; }
    constexpr BasicPoint2D operator*(double s) const { return {T(x * s), T(y * s)}; }

    // The vector turned a quarter turn counter-clockwise.
    constexpr BasicPoint2D perpendicular() const { return {-y, x}; }
};

using Point2D = BasicPoint2D<double>;
