#pragma once

#include "Point3d.h"

class StlTriangle;
class StlVertex;

namespace SupportGen {

// What a surface outline asks of the support surface that owns it. The surface
// implements it; an outline without owner (the planar cut's) never asks.
class OutlineOwner
{
public:
    virtual ~OutlineOwner() = default;

    // The two corner points the surface reports: the outline takes the lowest vertex
    // as its interior point when the upper one lies more than 0.001 above the lower.
    virtual Point3d upperReferencePoint() const = 0;
    virtual Point3d lowerReferencePoint() const = 0;
    // The lowest vertex of the surface's triangles; null when it has none (a shrink
    // can empty a surface while its box stays).
    virtual const StlVertex *lowestVertex() const = 0;
    // Among the surface's triangles whose normal z is at most -0.5, the one with the
    // largest sum of vertex heights; the first triangle when none qualifies; null when
    // the surface has none.
    virtual const StlTriangle *topDownTriangle() const = 0;
    // The base diamond width that sets the offset raster: that of the current support
    // when it is a Wall or a Scaffold with a width above 1e-6, else that of the first
    // extra wall, else the support set's default for walls. A width up to 1e-6 sets no
    // bound on the raster cell.
    virtual double baseDiamondWidth() const = 0;
};

} // namespace SupportGen
