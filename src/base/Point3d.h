#pragma once

#include "Matrix3d.h"
#include "Point2D.h"

#include <cmath>
#include <type_traits>

// A point or vector in space. It is stored by value in every mesh vertex, so it
// stays three plain doubles: no virtual functions, no heap member, and every
// operation inline. Tolerances are absolute, in millimetres.
struct Point3d
{
    double x = 0;
    double y = 0;
    double z = 0;

    constexpr Point3d() = default;
    constexpr Point3d(double px, double py, double pz) : x(px), y(py), z(pz) {}

    // --- arithmetic, no tolerances --------------------------------------

    constexpr Point3d operator+(const Point3d &o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Point3d operator-(const Point3d &o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Point3d operator*(double s) const { return {x * s, y * s, z * s}; }
    // No test for zero: callers divide by known non-zero values.
    constexpr Point3d operator/(double s) const { return {x / s, y / s, z / s}; }

    constexpr Point3d &operator+=(const Point3d &o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Point3d &operator-=(const Point3d &o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Point3d &operator*=(double s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Point3d &operator/=(double s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    static constexpr Point3d scaled(double s, const Point3d &v) { return v * s; }

    constexpr Point3d plusScalar(double s) const { return {x + s, y + s, z + s}; }
    constexpr Point3d minusScalar(double s) const { return {x - s, y - s, z - s}; }
    constexpr Point3d &addScalar(double s)
    {
        x += s;
        y += s;
        z += s;
        return *this;
    }
    constexpr Point3d &subtractScalar(double s)
    {
        x -= s;
        y -= s;
        z -= s;
        return *this;
    }

    constexpr Point3d negated() const { return {-x, -y, -z}; }

    constexpr double dot(const Point3d &o) const { return x * o.x + y * o.y + z * o.z; }

    // this x other
    constexpr Point3d cross(const Point3d &o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    static constexpr Point3d cross(const Point3d &a, const Point3d &b) { return a.cross(b); }
    // Writes this x other into out (which may be this or other) and returns it.
    constexpr Point3d &crossInto(const Point3d &o, Point3d &out) const
    {
        out = cross(o);
        return out;
    }

    constexpr double squaredLength() const { return x * x + y * y + z * z; }
    double length() const { return std::sqrt(squaredLength()); }

    constexpr double squaredDistance(const Point3d &o) const { return (*this - o).squaredLength(); }
    constexpr double squaredDistanceTo(const Point3d &o) const { return squaredDistance(o); }
    static constexpr double squaredDistance(const Point3d &a, const Point3d &b)
    {
        return a.squaredDistance(b);
    }
    double distance(const Point3d &o) const { return std::sqrt(squaredDistance(o)); }
    static double distance(const Point3d &a, const Point3d &b) { return a.distance(b); }
    double distanceXY(const Point3d &o) const
    {
        const double dx = x - o.x;
        const double dy = y - o.y;
        return std::sqrt(dx * dx + dy * dy);
    }

    // --- normalising -----------------------------------------------------

    // Scales to unit length and returns the former length. A vector already
    // within 1e-12 of unit squared length is left alone (returning 1), so stored
    // normals do not drift when normalised again; a near-zero vector becomes
    // exactly zero (returning 0) instead of being divided by a tiny length.
    double normalize()
    {
        const double s = squaredLength();
        if (s < 1e-15) {
            *this = Point3d();
            return 0;
        }
        if (std::fabs(s - 1) < 1e-12)
            return 1;
        const double len = std::sqrt(s);
        *this /= len;
        return len;
    }

    // Scales to unit length by the vector's own length and returns that length; only the
    // zero vector stays zero (returning 0). For a facet's normal and doubled area, where
    // normalize's cut-off would take a live sliver for a facet without area. Components
    // whose squares underflow are scaled up first, so that they still give a unit vector.
    double normalizeByLength()
    {
        constexpr double Underflowing = 0x1p-900;
        double s = squaredLength();
        if (!(s < Underflowing)) {
            const double len = std::sqrt(s);
            *this /= len;
            return len;
        }
        if (x == 0 && y == 0 && z == 0)
            return 0;
        constexpr double Up = 0x1p600;
        *this *= Up;
        s = squaredLength();
        const double len = std::sqrt(s);
        *this /= len;
        return len / Up;
    }

    // As normalize, without the shortcut near unit length.
    Point3d &makeUnit()
    {
        const double s = squaredLength();
        if (s < 1e-15)
            *this = Point3d();
        else
            *this /= std::sqrt(s);
        return *this;
    }

    // --- comparisons -----------------------------------------------------

    bool isWithin(const Point3d &o, double t) const
    {
        const Point3d d = *this - o;
        return std::fabs(d.x) <= t && std::fabs(d.y) <= t && std::fabs(d.z) <= t
               && d.squaredLength() <= t * t;
    }

    bool isSame(const Point3d &o) const { return isWithin(o, 1e-6); }

    // Looser than isSame: within 1e-6 on every axis is enough.
    bool operator==(const Point3d &o) const
    {
        const Point3d d = *this - o;
        if (std::fabs(d.x) <= 1e-6 && std::fabs(d.y) <= 1e-6 && std::fabs(d.z) <= 1e-6)
            return true;
        return std::sqrt(d.squaredLength()) <= 1e-6;
    }
    bool operator!=(const Point3d &o) const { return !(*this == o); }

    // isSame on the differences rounded to single precision, for coordinates
    // that came from float data.
    bool samePointFloat(const Point3d &o) const
    {
        const double dx = static_cast<float>(x - o.x);
        const double dy = static_cast<float>(y - o.y);
        const double dz = static_cast<float>(z - o.z);
        return std::fabs(dx) <= 1e-6 && std::fabs(dy) <= 1e-6 && std::fabs(dz) <= 1e-6
               && dx * dx + dy * dy + dz * dz <= 1e-12;
    }

    bool isParallel(const Point3d &o) const
    {
        const Point3d c = cross(o);
        return std::fabs(c.x) < 1e-6 && std::fabs(c.y) < 1e-6 && std::fabs(c.z) < 1e-6;
    }

    // Inclusive, no tolerance.
    constexpr bool isInBox(const Point3d &min, const Point3d &max) const
    {
        return min.x <= x && x <= max.x && min.y <= y && y <= max.y && min.z <= z && z <= max.z;
    }

    // Strictly between a and b: the end points themselves are not on the segment.
    bool isOnSegment(const Point3d &a, const Point3d &b) const
    {
        return (*this - a).isParallel(b - a) && (*this - b).dot(*this - a) < 0;
    }

    // --- axis helpers ----------------------------------------------------

    // Index of the largest |component|; x wins ties with y and z, y wins ties with z.
    int dominantAxis() const
    {
        const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
        if (ay <= ax)
            return ax >= az ? 0 : 2;
        return ay >= az ? 1 : 2;
    }

    // Index of the smallest |component|; x wins ties, then y.
    int minorAxis() const
    {
        const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
        if (ay >= ax)
            return ax <= az ? 0 : 2;
        return ay <= az ? 1 : 2;
    }

    // The two other axes, (axis + 1) mod 3 then (axis + 2) mod 3.
    constexpr Point2D dropAxis(int axis) const
    {
        if (axis == 0)
            return {y, z};
        if (axis == 1)
            return {z, x};
        return {x, y};
    }

    // --- angles ----------------------------------------------------------

    // Radians; 0 against a (near) zero vector. The cosine is clamped because
    // rounding can push it just outside [-1, 1].
    double angleTo(const Point3d &o) const
    {
        const double l = length() * o.length();
        if (l <= 1e-9)
            return 0;
        const double c = dot(o) / l;
        if (c > 1)
            return 0;
        if (c < -1)
            return 3.141592653;
        return std::acos(c);
    }

    // --- projections and distances ----------------------------------------

    // In place: the component along d. No test for a zero direction.
    constexpr Point3d &projectOnto(const Point3d &d)
    {
        *this = d * (dot(d) / d.dot(d));
        return *this;
    }

    // In place: removes the component along n, unless it is already below 1e-6.
    Point3d &removeComponentAlong(const Point3d &n)
    {
        const double k = dot(n);
        if (std::fabs(k) >= 1e-6)
            *this -= n * (k / n.dot(n));
        return *this;
    }

    // Foot of the perpendicular onto the line through a along d; out may be this.
    constexpr Point3d &closestPointOnLine(const Point3d &a, const Point3d &d, Point3d &out) const
    {
        out = a + d * ((*this - a).dot(d) / d.dot(d));
        return out;
    }

    // Onto the plane through q with normal n (any length); out may be this.
    Point3d &projectOntoPlane(const Point3d &q, const Point3d &n, Point3d &out) const
    {
        const Point3d offset = *this - q;
        if (offset.squaredLength() < 1e-10) {
            out = q;
            return out;
        }
        const double k = offset.dot(n);
        if (std::fabs(k) < 1e-6)
            out = *this;
        else
            out = *this - n * (k / n.dot(n));
        return out;
    }

    // Squared distance to the segment a-b. A segment of zero length counts as
    // the point a, where the general formula would divide 0 by 0.
    constexpr double squaredDistanceToSegment(const Point3d &a, const Point3d &b) const
    {
        const Point3d d = b - a;
        const Point3d pa = *this - a;
        const double m = d.dot(pa);
        const double dd = d.dot(d);
        if (m < 0 || dd == 0)
            return pa.squaredLength();
        if (m > dd)
            return squaredDistance(b);
        return (dd * pa.squaredLength() - m * m) / dd;
    }

    // Squared distance to the plane through q with normal n (any non-zero length).
    constexpr double pointPlaneSquaredDistance(const Point3d &q, const Point3d &n) const
    {
        const double k = dot(n) - q.dot(n);
        return k * k / n.dot(n);
    }

    // Widens the box (min, max) to hold this point. One coordinate never moves
    // both ends, so the box must start from a real point or an inverted box.
    constexpr void extendBox(Point3d &min, Point3d &max) const
    {
        extendRange(x, min.x, max.x);
        extendRange(y, min.y, max.y);
        extendRange(z, min.z, max.z);
    }

    // --- rotations -------------------------------------------------------

    // p = M p, M in row order.
    constexpr Point3d &multiplyMatrix3(const Matrix3d &mat)
    {
        const double *m = mat.m;
        *this = {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z,
                 m[6] * x + m[7] * y + m[8] * z};
        return *this;
    }

    // Rotation by theta radians about the unit axis k through the origin, by
    // Rodrigues' formula.
    Point3d &rodriguesRotate(const Point3d &k, double theta)
    {
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        *this = *this * c + k.cross(*this) * s + k * (k.dot(*this) * (1 - c));
        return *this;
    }

    // The same rotation through its explicit matrix; equal to rodriguesRotate
    // for unit axes only.
    Point3d &rotateAroundAxis(const Point3d &k, double theta)
    {
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        const double t = 1 - c;
        const double kx2 = k.x * k.x, ky2 = k.y * k.y, kz2 = k.z * k.z;
        *this = {x * (kx2 + (ky2 + kz2) * c) + y * (k.x * k.y * t - k.z * s)
                     + z * (k.x * k.z * t + k.y * s),
                 x * (k.x * k.y * t + k.z * s) + y * (ky2 + (kx2 + kz2) * c)
                     + z * (k.y * k.z * t - k.x * s),
                 x * (k.x * k.z * t - k.y * s) + y * (k.y * k.z * t + k.x * s)
                     + z * (kz2 + (kx2 + ky2) * c)};
        return *this;
    }

private:
    static constexpr void extendRange(double v, double &lo, double &hi)
    {
        if (lo > v)
            lo = v;
        else if (v > hi)
            hi = v;
    }
};

// No coordinate is NaN or infinite.
inline bool isFinite(const Point3d &p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Vertex arrays hold millions of these and are copied as raw memory.
static_assert(sizeof(Point3d) == 3 * sizeof(double), "Point3d must stay three doubles");
static_assert(std::is_trivially_copyable<Point3d>::value, "Point3d must copy as raw memory");

// Squared distance from q to the line through a along d (d non-zero).
constexpr double pointLineSquaredDistance(const Point3d &a, const Point3d &q, const Point3d &d)
{
    const Point3d v = q - a;
    const double k = v.dot(d);
    return v.squaredLength() - k * k / d.squaredLength();
}

// Squared distance from p to the plane through q with normal n.
constexpr double pointPlaneSquaredDistance(const Point3d &p, const Point3d &q, const Point3d &n)
{
    return p.pointPlaneSquaredDistance(q, n);
}
