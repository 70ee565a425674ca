#pragma once

#include "Point2D.h"
#include "Point3d.h"

namespace SupportGen {

// What a wall asks of the support surface it stands under. The surface answers from its
// own height queries; tests and benchmarks answer from a mesh object or a fake.
class WallGround
{
public:
    virtual ~WallGround() = default;
    // The height of the supported surface above p's XY less the base height; -1e5 when
    // the surface is not above the point.
    virtual double surfaceHeightAt(const Point3d &p) const = 0;
    // The highest up-facing face of the object at p's XY below reference + offset
    // (reference + base height for an offset below -1e-6); -1 when there is none.
    virtual double objectHeightBelow(const Point3d &p, double reference, double offset) const = 0;
    // The highest up-facing face near p (within radius in plan) below reference + base
    // height - radius; -1 when there is none.
    virtual double objectHeightBelowAt(const Point3d &p, double radius, double reference) const = 0;
    // The outline crossing nearest to point on the line along direction, its height
    // interpolated along the outline edge; false when the line meets no outline edge.
    virtual bool outlineSegmentIntersection(const Point3d &point, const Point3d &direction, Point3d &out) const = 0;
    // The lower corner of the surface's box.
    virtual Point3d boundsMin() const = 0;
    // The wall's validation hands its base height to the surface, whose queries then
    // measure against it.
    virtual void setBaseHeight(double height) = 0;

    // --- cross lines ---------------------------------------------------------------------
    // The outline crossings of the line through point along direction nearest ahead of it
    // (out[0], out[1]) and behind it (out[2], out[3]); true only when both exist. A ground
    // without an outline has none.
    virtual bool outlineSegmentHit(const Point2D &, const Point2D &, double (&)[4]) const { return false; }
};

} // namespace SupportGen
