#pragma once

#include "Matrix3d.h"
#include "Point3d.h"

// A rotation quaternion, scalar part first, right-handed. Only normalize and
// toAxisAngle cope with non-unit values; the rest assume unit length.
struct Quaterniond
{
    double w = 1;
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr Quaterniond() = default;
    constexpr Quaterniond(double pw, double px, double py, double pz) : w(pw), x(px), y(py), z(pz) {}
    Quaterniond(double angle, const Point3d &axis) { setFromAxisAngle(angle, axis); }

    // Angle in radians; the axis need not be unit length. A zero axis gives
    // (cos(angle/2), 0, 0, 0).
    void setFromAxisAngle(double angle, const Point3d &axis);

    constexpr void toMatrix3(Matrix3d &out) const
    {
        out.m[0] = 1 - 2 * (y * y + z * z);
        out.m[1] = 2 * (x * y - w * z);
        out.m[2] = 2 * (x * z + w * y);
        out.m[3] = 2 * (x * y + w * z);
        out.m[4] = 1 - 2 * (x * x + z * z);
        out.m[5] = 2 * (y * z - w * x);
        out.m[6] = 2 * (x * z - w * y);
        out.m[7] = 2 * (y * z + w * x);
        out.m[8] = 1 - 2 * (x * x + y * y);
    }
    void fromMatrix(const Matrix3d &m);

    // out = this (x) other: applied to a vector, other rotates first. out may
    // be this or other.
    constexpr void multiply(const Quaterniond &o, Quaterniond &out) const
    {
        out = {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
               w * o.y + y * o.w + z * o.x - x * o.z, w * o.z + z * o.w + x * o.y - y * o.x};
    }

    // Zero when this is the zero quaternion.
    void inverse(Quaterniond &out) const;

    // Inline so that a loop over many points builds the matrix once. out may
    // be the point.
    constexpr void rotate(Point3d &out, const Point3d &point) const
    {
        Matrix3d m;
        toMatrix3(m);
        out = point;
        out.multiplyMatrix3(m);
    }
    constexpr void rotateAround(Point3d &out, const Point3d &point, const Point3d &centre) const
    {
        rotate(out, point - centre);
        out += centre;
    }

    // Divides by the length and returns it; at or below the threshold sets all
    // four to 0 and returns 0.
    double normalize(double threshold);

    // Angle in [-3.141592653, 3.141592653]; the axis is not normalised further.
    void toAxisAngle(double &angle, Point3d &axis);
};
