/*
 * Cuts the capsule with vertical and horizontal lines. prepare sorts the ends by x and by y and
 * derives from them the straight sides that the queries read. columnSpan and rowSpan then pick a
 * vertical, horizontal or sloped variant, which joins the chords of the end discs with the
 * straight sides, and test the result against the caller's interval.
 */
#include "Capsule2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Below this extent a segment counts as vertical (or horizontal) for the span queries.
constexpr double FlatExtent = 0.00001;
// How far a span must reach into the query interval to overlap it.
constexpr double OverlapMargin = 0.00001;

// (-y, x) / |(-y, x)|, or `fallback` for the zero vector.
Point2D unitPerpendicular(double x, double y, const Point2D &fallback)
{
    // The direction turned a quarter to the left: (4, 3) has length 5 and gives (-0.6, 0.8).
    const double length = std::hypot(x, y);
    return length > 0 ? Point2D(-y / length, x / length) : fallback;
}

bool overlaps(const double out[2], double low, double high)
{
    // A mere touch is no overlap. A span with a NaN edge fails too, since comparisons with NaN are
    // false.
    return out[0] <= high - OverlapMargin && out[1] >= low + OverlapMargin;
}

// Merges the chord [centre - half, centre + half] into out, or takes it when none was found.
void includeChord(double centre, double half, bool &found, double out[2])
{
    if (found) {
        out[0] = std::min(out[0], centre - half);
        out[1] = std::max(out[1], centre + half);
    } else {
        out[0] = centre - half;
        out[1] = centre + half;
        found = true;
    }
}

} // namespace

void Capsule2D::prepare()
{
    // Equal x picks the end, so m_dx is never negative. That keeps n.y from being negative, which
    // makes +n the upper side and -n the lower. m_dy may have either sign.
    m_left = m_end.x > m_start.x ? &m_start : &m_end;
    const Point2D &right = m_left == &m_start ? m_end : m_start;
    m_dx = right.x - m_left->x;
    m_dy = right.y - m_left->y;
    // A zero-length segment has no direction: its normal points straight up.
    const Point2D n = unitPerpendicular(m_dx, m_dy, {0, 1});
    m_lowerLeftX = m_left->x - m_radius * n.x;
    m_lowerLeftY = m_left->y - m_radius * n.y;
    m_upperLeftX = m_left->x + m_radius * n.x;
    m_upperLeftY = m_left->y + m_radius * n.y;

    // The same by y: m_dyUp is never negative, so m never points right and +m is the left side.
    m_bottom = m_end.y > m_start.y ? &m_start : &m_end;
    const Point2D &top = m_bottom == &m_start ? m_end : m_start;
    m_dxUp = top.x - m_bottom->x;
    m_dyUp = top.y - m_bottom->y;
    // ... and this one straight to the left.
    const Point2D m = unitPerpendicular(m_dxUp, m_dyUp, {-1, 0});
    m_leftBottomX = m_bottom->x + m_radius * m.x;
    m_leftBottomY = m_bottom->y + m_radius * m.y;
    m_rightBottomX = m_bottom->x - m_radius * m.x;
    m_rightBottomY = m_bottom->y - m_radius * m.y;

    m_along = m_end - m_start;
    m_alongSquared = m_along.x * m_along.x + m_along.y * m_along.y;
    const double reach = m_radius + BoundaryTolerance;
    m_reachSquared = reach * reach;
}

bool Capsule2D::columnSpan(double x, double low, double high, double out[2]) const
{
    bool crossed;
    // A zero-length segment lands here, and in rowSpan in the horizontal case, so its disc is cut
    // without a division.
    if (std::fabs(m_dx) < FlatExtent)
        crossed = columnSpanOfVertical(x, out);
    else if (std::fabs(m_dy) < FlatExtent)
        crossed = columnSpanOfHorizontal(x, out);
    else
        crossed = columnSpanOfSloped(x, out);
    return crossed && overlaps(out, low, high);
}

bool Capsule2D::rowSpan(double y, double low, double high, double out[2]) const
{
    bool crossed;
    if (std::fabs(m_dy) < FlatExtent)
        crossed = rowSpanOfHorizontal(y, out);
    else if (std::fabs(m_dx) < FlatExtent)
        crossed = rowSpanOfVertical(y, out);
    else
        crossed = rowSpanOfSloped(y, out);
    return crossed && overlaps(out, low, high);
}

bool Capsule2D::columnSpanOfVertical(double x, double out[2]) const
{
    const Point2D &t = *m_bottom;
    const double d = std::fabs(t.x - x);
    if (d >= m_radius)
        return false;
    const double b = halfChord(d);
    // Ends (0, 0) and (0, 10) with radius 5 at x = 3 give b = 4 and the span [-4, 14].
    out[0] = t.y - b;
    out[1] = t.y + m_dyUp + b;
    return true;
}

bool Capsule2D::columnSpanOfHorizontal(double x, double out[2]) const
{
    const Point2D &l = *m_left;
    if (x < l.x - m_radius + BoundaryTolerance)
        return false;
    double b = m_radius;
    // Beyond either end that end's disc narrows the chord; between the ends the full radius holds.
    if (x < l.x)
        b = halfChord(l.x - x);
    else if (x >= l.x + m_dx) {
        if (x >= l.x + m_dx + m_radius - BoundaryTolerance)
            return false;
        b = halfChord(x - l.x - m_dx);
    }
    out[0] = l.y - b;
    out[1] = l.y + b;
    return true;
}

bool Capsule2D::columnSpanOfSloped(double x, double out[2]) const
{
    bool found = false;
    out[0] = out[1] = std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(m_start.x - x) < m_radius)
        includeChord(m_start.y, halfChord(m_start.x - x), found, out);
    if (std::fabs(m_end.x - x) < m_radius)
        includeChord(m_end.y, halfChord(m_end.x - x), found, out);
    // The straight side replaces the discs' edge because it lies on or outside both discs. With
    // ends (0, 0) and (4, 3), radius 5 and x = 0, the discs give [-5, 6] and the side starting at
    // (-3, 4) lifts the top to 6.25.
    if (m_upperLeftX < x && x < m_upperLeftX + m_dx) {
        out[1] = (x - m_upperLeftX) * m_dy / m_dx + m_upperLeftY;
        found = true;
    }
    // In that example the lower side starts only at x = 3, so the disc's -5 stays and the column
    // still counts as crossed.
    if (m_lowerLeftX < x && x < m_lowerLeftX + m_dx)
        out[0] = (x - m_lowerLeftX) * m_dy / m_dx + m_lowerLeftY;
    else if (!found)
        return false;
    return true;
}

bool Capsule2D::rowSpanOfHorizontal(double y, double out[2]) const
{
    // The ends' y differ by less than FlatExtent, so one distance serves both discs.
    const double d = std::fabs(m_bottom->y - y);
    if (d >= m_radius)
        return false;
    const double a = halfChord(d);
    out[0] = m_left->x - a;
    out[1] = m_left->x + m_dx + a;
    return true;
}

bool Capsule2D::rowSpanOfVertical(double y, double out[2]) const
{
    const Point2D &t = *m_bottom;
    if (y < t.y - m_radius + BoundaryTolerance)
        return false;
    double a = m_radius;
    if (y < t.y)
        a = halfChord(t.y - y);
    else if (y >= t.y + m_dyUp) {
        if (y >= t.y + m_dyUp + m_radius - BoundaryTolerance)
            return false;
        a = halfChord(y - t.y - m_dyUp);
    }
    // The two ends' x differ by less than FlatExtent here.
    out[0] = t.x - a;
    out[1] = m_left->x + a;
    return true;
}

bool Capsule2D::rowSpanOfSloped(double y, double out[2]) const
{
    bool found = false;
    out[0] = out[1] = std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(m_start.y - y) < m_radius)
        includeChord(m_start.x, halfChord(m_start.y - y), found, out);
    if (std::fabs(m_end.y - y) < m_radius)
        includeChord(m_end.x, halfChord(m_end.y - y), found, out);
    // The sloped column case with x and y exchanged: the left side sets out[0] and the right side
    // out[1].
    if (m_leftBottomY < y && y < m_leftBottomY + m_dyUp) {
        out[0] = (y - m_leftBottomY) * m_dxUp / m_dyUp + m_leftBottomX;
        found = true;
    }
    if (m_rightBottomY < y && y < m_rightBottomY + m_dyUp)
        out[1] = (y - m_rightBottomY) * m_dxUp / m_dyUp + m_rightBottomX;
    else if (!found)
        return false;
    return true;
}
