#pragma once

#include "ColumnGround.h"
#include "Point2D.h"
#include "WallGround.h"

class SupportSurface;

// The column's and the wall's questions, answered by the support surface they stand
// under through its own height queries. The surface owns one and hands it to the Column
// and Wall objects it binds; it must outlive them, which it does as their owner.
class SurfaceGround : public SupportGen::ColumnGround, public SupportGen::WallGround
{
public:
    explicit SurfaceGround(SupportSurface &surface) : m_surface(surface) {}

    // The column asks with an offset of 0: the limit is the start height itself.
    double objectHeightBelow(const Point3d &p, double startHeight) const override;
    double baseHeight() const override;

    double surfaceHeightAt(const Point3d &p) const override;
    double objectHeightBelow(const Point3d &p, double reference, double offset) const override;
    double objectHeightBelowAt(const Point3d &p, double radius, double reference) const override;
    bool outlineSegmentIntersection(const Point3d &point, const Point3d &direction, Point3d &out) const override;
    Point3d boundsMin() const override;
    void setBaseHeight(double height) override;
    // The outline crossings nearest ahead of and behind point along direction, for the
    // wall's cross lines; true only when both exist.
    bool outlineSegmentHit(const Point2D &point, const Point2D &direction, double (&out)[4]) const override;

private:
    SupportSurface &m_surface;
};
