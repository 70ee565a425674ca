#pragma once

#include "Point2D.h"
#include "RecordPool.h"

#include <cstdint>

namespace SupportGen {

class SkePoint;
class Triangle2D;

// A side of an outline triangulation: its two end points and the (at most two)
// triangles on it. A side with two triangles is shared; the skeleton walks from
// triangle to triangle across shared sides and marks each side it passes as crossed.
class TriEdge2D : public PooledRecord<TriEdge2D>
{
public:
    TriEdge2D(SkePoint *a, SkePoint *b) : m_ends{a, b} {}
    TriEdge2D(const TriEdge2D &) = delete;
    TriEdge2D &operator=(const TriEdge2D &) = delete;

    SkePoint *end(int i) const { return m_ends[i & 1]; }
    // The side joins a and b, in either order.
    bool joins(const SkePoint *a, const SkePoint *b) const
    {
        return (m_ends[0] == a && m_ends[1] == b) || (m_ends[0] == b && m_ends[1] == a);
    }

    Triangle2D *triangle(int i) const { return m_triangles[i & 1]; }
    bool isShared() const { return m_triangles[1] != nullptr; }
    // Fills the first slot when it is empty, else the second.
    void attach(Triangle2D *t);
    // A triangle leaving the first slot lets the second move up.
    void removeTriangle(const Triangle2D *t);
    // The triangle across the side from t; null when the side has only t.
    Triangle2D *otherTriangle(const Triangle2D *t) const;

    bool isCrossed() const { return m_crossed; }
    void setCrossed(bool on) { m_crossed = on; }

    Point2D midpoint() const;
    double squaredLength() const;

private:
    bool m_crossed = false;
    SkePoint *m_ends[2];
    Triangle2D *m_triangles[2] = {nullptr, nullptr};
};

} // namespace SupportGen
