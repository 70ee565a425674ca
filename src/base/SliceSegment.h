#pragma once

#include "Point2D.h"

#include <cmath>

class SegmentChain;
class StlTriangle;

// One directed segment of a slice, in the slice plane.
struct SliceSegment
{
    Point2D start;
    Point2D end;
    SliceSegment *prev = nullptr;
    SliceSegment *next = nullptr;
    // The chain it belongs to; null for segments made to close or join chains.
    SegmentChain *chain = nullptr;
    // The mesh triangle the slice cut it from; null for made segments.
    const StlTriangle *triangle = nullptr;
    // 1 when the segment starts on a border edge of the mesh (set by the slicer).
    unsigned char borderStart = 0;
    // Drawn highlighted when 1; nothing here sets it.
    unsigned char highlight = 0;

    SliceSegment(const Point2D &segmentStart, const Point2D &segmentEnd)
        : start(segmentStart), end(segmentEnd)
    {
    }

    void reverse();
    double length() const;
    // The smaller squared distance from p to the two ends; startNearer is set when
    // the start is strictly nearer.
    double nearestEndDistance(const Point2D &p, bool &startNearer) const;
};

// Both coordinates differ by less than tolerance.
inline bool pointsClose(const Point2D &p, const Point2D &q, double tolerance)
{
    return std::fabs(p.x - q.x) < tolerance && std::fabs(p.y - q.y) < tolerance;
}
