/*
 * Works on a segment's two end points, keeping distances squared except in length.
 */
#include "SliceSegment.h"

#include "GeometryTests2d.h"

#include <utility>

// Swaps the points only; prev and next stay as they are.
void SliceSegment::reverse()
{
    std::swap(start, end);
}

double SliceSegment::length() const
{
    return std::sqrt(squaredDistance2D(start, end));
}

double SliceSegment::nearestEndDistance(const Point2D &p, bool &startNearer) const
{
    const double toStart = squaredDistance2D(p, start);
    const double toEnd = squaredDistance2D(p, end);
    startNearer = toStart < toEnd;
    return startNearer ? toStart : toEnd;
}
