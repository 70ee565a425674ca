#include "Quaterniond.h"

#include <algorithm>
#include <cmath>

void Quaterniond::setFromAxisAngle(double angle, const Point3d &axis)
{
    Point3d unit = axis;
    unit.normalize();
    const double s = std::sin(angle / 2);
    w = std::cos(angle / 2);
    x = s * unit.x;
    y = s * unit.y;
    z = s * unit.z;
}

void Quaterniond::fromMatrix(const Matrix3d &m)
{
    const double trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0) {
        const double r = std::sqrt(trace + 1);
        w = r / 2;
        x = (m(2, 1) - m(1, 2)) * 0.5 / r;
        y = (m(0, 2) - m(2, 0)) * 0.5 / r;
        z = (m(1, 0) - m(0, 1)) * 0.5 / r;
        return;
    }
    // Build from the largest diagonal element, ties to the lower index, so
    // that r stays well away from zero.
    int i = m(1, 1) > m(0, 0) ? 1 : 0;
    if (m(2, 2) > m(i, i))
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    double q[3];
    const double r = std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1);
    q[i] = r / 2;
    w = (m(k, j) - m(j, k)) * 0.5 / r;
    q[j] = (m(j, i) + m(i, j)) * 0.5 / r;
    q[k] = (m(k, i) + m(i, k)) * 0.5 / r;
    x = q[0];
    y = q[1];
    z = q[2];
}

void Quaterniond::inverse(Quaterniond &out) const
{
    const double n = w * w + x * x + y * y + z * z;
    if (n > 0)
        out = {w / n, -x / n, -y / n, -z / n};
    else
        out = {0, 0, 0, 0};
}

double Quaterniond::normalize(double threshold)
{
    const double len = std::sqrt(w * w + x * x + y * y + z * z);
    if (len > threshold) {
        w /= len;
        x /= len;
        y /= len;
        z /= len;
        return len;
    }
    w = x = y = z = 0;
    return 0;
}

void Quaterniond::toAxisAngle(double &angle, Point3d &axis)
{
    if (w > 1 && std::fabs(w - 1) >= 1e-6)
        normalize(1e-6);
    // Clamped so that a quaternion a rounding error away from unit length
    // (|w| just above 1) still gives a finite angle and axis.
    const double cw = std::clamp(w, -1.0, 1.0);
    angle = 2 * std::acos(cw);
    double s = std::sqrt(1 - cw * cw);
    if (std::fabs(s) < 0.0005)
        s = 1;
    axis = {x / s, y / s, z / s};
    if (std::fabs(angle) > 3.141592653)
        angle += angle > 0 ? -6.283185306 : 6.283185306;
}
