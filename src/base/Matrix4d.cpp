/*
 * Builds rotations and inverts 4x4 transforms for the column-order matrix type. Rotations are
 * written out as row tables, turned into a matrix by one helper, and either multiplied onto the
 * current transform or given a translation that holds an axis in place. Inversion and the
 * determinant share one cofactor pass, so the inverse needs no second expansion to find its
 * divisor.
 */
#include "Matrix4d.h"

#include <cmath>
#include <stdexcept>

namespace {

constexpr double kPi = 3.141592653;

// The result starts as the identity, so the fourth row and column stay 0, 0, 0, 1 and only the
// rotation block is filled.
Matrix4d fromRows(const double rows[3][3])
{
    Matrix4d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = rows[i][j];
    return r;
}

// Determinant of the 3x3 matrix left when row `skipRow` and column `skipCol`
// are struck out.
double minorDeterminant(const Matrix4d &a, int skipRow, int skipCol)
{
    // These list the surviving indices in ascending order, which the cofactor sign relies on;
    // striking row 1 leaves 0, 2, 3.
    int rows[3], cols[3];
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != skipRow)
            rows[n++] = i;
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != skipCol)
            cols[n++] = i;
    auto e = [&](int r, int c) { return a(rows[r], cols[c]); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1))
           - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0))
           + e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

// Adjugate by cofactor expansion: adj(r, c) = cofactor(c, r).
Matrix4d adjugate(const Matrix4d &a)
{
    Matrix4d adj;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const double sign = (r + c) % 2 == 0 ? 1.0 : -1.0;
            adj(c, r) = sign * minorDeterminant(a, r, c);
        }
    return adj;
}

// Expanded along the first column.
double determinantWithAdjugate(const Matrix4d &a, const Matrix4d &adj)
{
    return a.m[0] * adj.m[0] + a.m[1] * adj.m[4] + a.m[2] * adj.m[8] + a.m[3] * adj.m[12];
}

} // namespace

void Matrix4d::rotateXYZ(const Point3d &degrees, bool inverse)
{
    // An inverse needs both the negated angles and the reversed factor order below; negating alone
    // would undo only a turn about a single axis.
    const double sign = inverse ? -1.0 : 1.0;
    const double ax = sign * degrees.x * kPi / 180;
    const double ay = sign * degrees.y * kPi / 180;
    const double az = sign * degrees.z * kPi / 180;
    const double cx = std::cos(ax), sx = std::sin(ax);
    const double cy = std::cos(ay), sy = std::sin(ay);
    const double cz = std::cos(az), sz = std::sin(az);

    if (!inverse) {
        // Rx * Ry * Rz
        const double rows[3][3] = {{cz * cy, -sz * cy, sy},
                                   {cz * sy * sx + sz * cx, cz * cx - sz * sy * sx, -cy * sx},
                                   {sz * sx - cz * sy * cx, sz * sy * cx + cz * sx, cy * cx}};
        *this = *this * fromRows(rows);
    } else {
        // Rz(-az) * Ry(-ay) * Rx(-ax)
        const double rows[3][3] = {{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                                   {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                                   {-sy, cy * sx, cy * cx}};
        *this = *this * fromRows(rows);
    }
}

bool Matrix4d::isIdentity() const
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            const double v = (*this)(r, c);
            // The tests are negated so that a NaN entry, which fails each comparison, makes the
            // matrix count as not identity.
            if (r == c ? !(std::fabs(v - 1) < 1e-6) : !(std::fabs(v) <= 1e-6))
                return false;
        }
    return true;
}

double Matrix4d::determinant() const { return determinantWithAdjugate(*this, adjugate(*this)); }

void Matrix4d::inverse()
{
    // The adjugate is a separate copy because each cofactor reads the old entries. For a scale by
    // 2, the determinant is 8 and the adjugate diagonal 4, 4, 4, 8, giving 0.5, 0.5, 0.5, 1.
    const Matrix4d adj = adjugate(*this);
    const double det = determinantWithAdjugate(*this, adj);
    if (det == 0) {
        setIdentity();
        throw std::runtime_error("Singular matrix.");
    }
    const double f = 1 / det;
    for (int i = 0; i < 16; ++i)
        m[i] = adj.m[i] * f;
}

void rotationMatrixAroundAxis(double angle, const Point3d &a, const Point3d &dir, Matrix4d &out)
{
    const double u = dir.x, v = dir.y, w = dir.z;
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double u2 = u * u, v2 = v * v, w2 = w * w;
    const double rows[3][3] = {{u2 + (v2 + w2) * c, u * v * t - w * s, u * w * t + v * s},
                               {u * v * t + w * s, v2 + (u2 + w2) * c, v * w * t - u * s},
                               {u * w * t - v * s, v * w * t + u * s, w2 + (u2 + v2) * c}};
    // This assignment resets the translation, so it must come before the three lines below.
    out = fromRows(rows);
    // The translation is a minus the rotated a, which keeps the axis fixed. A quarter turn about z
    // through (1, 0, 0) gives (1, -1, 0): the point turns to (0, 1, 0) and is moved back to (1, 0,
    // 0).
    out.m[12] = (a.x * (v2 + w2) - u * (a.y * v + a.z * w)) * t + (a.y * w - a.z * v) * s;
    out.m[13] = (a.y * (u2 + w2) - v * (a.x * u + a.z * w)) * t + (a.z * u - a.x * w) * s;
    out.m[14] = (a.z * (u2 + v2) - w * (a.x * u + a.y * v)) * t + (a.x * v - a.y * u) * s;
}
