#pragma once

#include <algorithm>
#include <cmath>

#include "GeometryTests2d.h"
#include "Point2D.h"

// The plane region within a radius of a 2D segment: a rectangle of width 2r along the
// segment closed by two half discs. Scan-line code cuts it out of the intervals of its
// rows and columns. The record lives on the caller's stack for a pass over many
// segments: set the radius and the ends, call prepare after every change, then ask.
//
// The boundary queries (topAt … leftAt) assume that the line crosses the capsule; they are
// asked for an interval end that lies inside it (contains). A segment whose two ends are
// equal is a disc: prepare stores fixed unit normals for it, and no query divides by a
// zero extent (a vertical or horizontal segment takes its discs instead).
class Capsule2D
{
public:
    Capsule2D() = default;
    // The end pointers point into the record itself.
    Capsule2D(const Capsule2D &) = delete;
    Capsule2D &operator=(const Capsule2D &) = delete;

    void setRadius(double r) { m_radius = r; }
    double radius() const { return m_radius; }

    void setStart(double x, double y) { m_start = {x, y}; }
    void setEnd(double x, double y) { m_end = {x, y}; }
    // The x and y of each vertex become the two ends.
    template <typename Vertex>
    void setEnds(const Vertex &a, const Vertex &b)
    {
        setStart(a.x, a.y);
        setEnd(b.x, b.y);
    }
    double startX() const { return m_start.x; }
    double startY() const { return m_start.y; }
    double endX() const { return m_end.x; }
    double endY() const { return m_end.y; }

    // Derives the corners of the straight parts and the data of contains from the radius
    // and the ends.
    void prepare();

    // The squared distance from (x, y) to the segment is below (r + 1e-6)²: a point at
    // distance exactly r is inside. Inline: scan lines ask it for every interval end.
    bool contains(double x, double y) const
    {
        return pointSegmentSquaredDistance2D({x, y}, m_start, m_end, m_along, m_alongSquared) < m_reachSquared;
    }

    // The upper and the lower boundary y at abscissa x. Inline, like contains: scan lines
    // ask them for every interval end a capsule cuts.
    double topAt(double x) const
    {
        return boundaryAt<+1>(x, m_left->x, m_left->y, m_upperLeftX, m_upperLeftY, m_dx, m_dy);
    }
    double bottomAt(double x) const
    {
        return boundaryAt<-1>(x, m_left->x, m_left->y, m_lowerLeftX, m_lowerLeftY, m_dx, m_dy);
    }
    // The right and the left boundary x at ordinate y.
    double rightAt(double y) const
    {
        return boundaryAt<+1>(y, m_bottom->y, m_bottom->x, m_rightBottomY, m_rightBottomX, m_dyUp, m_dxUp);
    }
    double leftAt(double y) const
    {
        return boundaryAt<-1>(y, m_bottom->y, m_bottom->x, m_leftBottomY, m_leftBottomX, m_dyUp, m_dxUp);
    }

    // The y interval the capsule covers at abscissa x, in out; true when the line
    // crosses the capsule and out overlaps [low, high] by more than 0.00001 at each end.
    bool columnSpan(double x, double low, double high, double out[2]) const;
    // The x interval covered at ordinate y, with the same overlap test.
    bool rowSpan(double y, double low, double high, double out[2]) const;

private:
    static constexpr double BoundaryTolerance = 1e-6;

    // Half the chord of the end circles at distance d from their centre; 0 beyond the circle,
    // so that a line just outside by rounding gets a point, never NaN.
    double halfChord(double d) const { return std::sqrt(std::max(0.0, m_radius * m_radius - d * d)); }

    // One boundary of the four, in coordinates (u, v) along and across the line asked:
    // u the line's place, (endU, endV) the end that comes first along u, (cornerU, cornerV)
    // where this side's straight part leaves that end's circle, (du, dv) the straight part.
    // Side +1 is the upper (or right) boundary, -1 the lower (or left).
    template <int Side>
    double boundaryAt(double u, double endU, double endV, double cornerU, double cornerV, double du, double dv) const
    {
        const auto onCircle = [&](double centreV, double d) {
            return Side > 0 ? centreV + halfChord(d) : centreV - halfChord(d);
        };
        if (u < cornerU)
            return onCircle(endV, endU - u);
        if (u <= cornerU + du) {
            if (du > 0)
                return (u - cornerU) * dv / du + cornerV;
            return onCircle(Side > 0 ? std::max(endV, endV + dv) : std::min(endV, endV + dv), endU - u);
        }
        return onCircle(endV + dv, endU + du - u);
    }

    bool columnSpanOfVertical(double x, double out[2]) const;
    bool columnSpanOfHorizontal(double x, double out[2]) const;
    bool columnSpanOfSloped(double x, double out[2]) const;
    bool rowSpanOfHorizontal(double y, double out[2]) const;
    bool rowSpanOfVertical(double y, double out[2]) const;
    bool rowSpanOfSloped(double y, double out[2]) const;

    double m_radius = 0;
    Point2D m_start;
    Point2D m_end;
    const Point2D *m_left = &m_end;
    double m_lowerLeftX = 0;
    double m_lowerLeftY = 0;
    double m_upperLeftX = 0;
    double m_upperLeftY = 0;
    double m_dx = 0;
    double m_dy = 0;
    const Point2D *m_bottom = &m_end;
    double m_leftBottomX = 0;
    double m_leftBottomY = 0;
    double m_rightBottomX = 0;
    double m_rightBottomY = 0;
    double m_dxUp = 0;
    double m_dyUp = 0;
    // For contains: end minus start, its squared length, (r + 1e-6)².
    Point2D m_along;
    double m_alongSquared = 0;
    double m_reachSquared = 0;
};
