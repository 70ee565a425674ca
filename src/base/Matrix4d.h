#pragma once

#include "Point3d.h"

#include <utility>

// An affine 4x4 transform in OpenGL's column order: element (r, c) at index
// 4c + r, the translation at 12, 13, 14. The order lets a transform go to the
// drawing code as it is. translate, scale and rotateXYZ multiply on the right,
// so the new factor acts on a point first.
struct Matrix4d
{
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr double operator()(int r, int c) const { return m[4 * c + r]; }
    constexpr double &operator()(int r, int c) { return m[4 * c + r]; }

    constexpr void setIdentity() { *this = Matrix4d(); }

    // this x other: the right operand acts on a point first.
    constexpr Matrix4d operator*(const Matrix4d &o) const
    {
        Matrix4d p;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                p.m[4 * c + r] = m[r] * o.m[4 * c] + m[4 + r] * o.m[4 * c + 1]
                                 + m[8 + r] * o.m[4 * c + 2] + m[12 + r] * o.m[4 * c + 3];
        return p;
    }

    constexpr void copy(const Matrix4d &o)
    {
        if (&o != this)
            *this = o;
    }

    constexpr void setTranslation(const Point3d &t)
    {
        m[12] = t.x;
        m[13] = t.y;
        m[14] = t.z;
    }

    // this = this x T(t)
    constexpr void translate(const Point3d &t)
    {
        for (int r = 0; r < 4; ++r)
            m[12 + r] += m[r] * t.x + m[4 + r] * t.y + m[8 + r] * t.z;
    }

    // this = this x diag(s.x, s.y, s.z, 1)
    constexpr void scale(const Point3d &s)
    {
        for (int r = 0; r < 4; ++r) {
            m[r] *= s.x;
            m[4 + r] *= s.y;
            m[8 + r] *= s.z;
        }
    }

    // this = this x R, R rotating about z first, then y, then x by the angles in
    // degrees; with inverse set, the exact inverse of that rotation.
    void rotateXYZ(const Point3d &degrees, bool inverse = false);

    // Affine mapping: the fourth row is ignored, there is no division by w.
    constexpr Point3d map(const Point3d &p) const
    {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }

    constexpr Point3d mapVector(const Point3d &v) const
    {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    // For flat slice contours: x and y only.
    constexpr std::pair<float, float> map2D(float x, float y) const
    {
        return {static_cast<float>(m[0] * x + m[4] * y + m[12]),
                static_cast<float>(m[1] * x + m[5] * y + m[13])};
    }

    bool isIdentity() const;

    // The determinant of all sixteen entries.
    double determinant() const;

    // Replaces the matrix by its inverse. A determinant of exactly 0 leaves the
    // identity and throws std::runtime_error("Singular matrix."); there is no
    // tolerance, so a nearly singular matrix is inverted.
    void inverse();
};

// The affine rotation by angle radians about the line through axisPoint along
// the unit direction u.
void rotationMatrixAroundAxis(double angle, const Point3d &axisPoint, const Point3d &u, Matrix4d &out);
