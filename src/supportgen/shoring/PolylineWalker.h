#pragma once

#include "Point3d.h"

#include <cstddef>
#include <vector>

namespace SupportGen {

// Walks a polyline by arc length from its first point. Asks mostly come in rising order
// (the gussets along a chain, the teeth along a section), so the walker keeps its place
// and each ask costs the segments between it and the ask before. Segments of zero length
// are stepped over.
class PolylineWalker
{
public:
    // The points stay the caller's and must outlive the walker; at least one.
    explicit PolylineWalker(const std::vector<Point3d> &points);

    // The sum of the segment lengths.
    static double lengthOf(const std::vector<Point3d> &points);

    // Moves to arc length s and answers the point there. A length on a segment's end
    // stays on that segment; one beyond the last point (or before the first) lies on
    // the end segment extended.
    Point3d pointAt(double s);
    // The unit direction of the segment the last ask stood on; zero when every segment
    // has zero length.
    const Point3d &direction() const { return m_direction; }
    // The segment the last ask stood on: from point segment() to the next.
    std::size_t segment() const { return m_segment; }

private:
    // Direction and end of the current segment, from its start.
    void enterSegment();

    const std::vector<Point3d> &m_points;
    std::size_t m_segment = 0;
    double m_start = 0;
    double m_end = 0;
    Point3d m_direction;
};

} // namespace SupportGen
