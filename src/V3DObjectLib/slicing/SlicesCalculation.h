#pragma once

#include "Point2D.h"

#include <cstddef>
#include <vector>

class SegmentContourList;
class StlObject;
class StlTriangle;
struct SliceSegment;

// The plane tolerance of the slice operations: single-precision 1e-7, widened.
constexpr double SlicePlaneTolerance = static_cast<double>(1e-7f);

// How a triangle meets a horizontal plane.
enum class PlaneContact {
    None = 0,
    Point = 1,
    Segment = 2,
    InPlane = 3, // the whole triangle lies in the plane
    EdgeInPlane = 4,
};

// Cutting a mesh with the plane z = h and chaining the cut into contours. Both steps
// only read the mesh, so several heights may be cut on different threads at once.
class SlicesCalculation
{
public:
    // One directed segment per live triangle that crosses the plane, appended to
    // segments in array order; the caller owns them (through the chains once linked).
    // A segment runs where the triangle's boundary, walked in vertex order, goes down
    // through the plane, so a mesh wound counter-clockwise from outside gives outer
    // rings counter-clockwise from above and holes clockwise. An edge lying in the
    // plane is cut only by a triangle rising from it. minXY and maxXY (two doubles
    // each, may be null) receive the bounds of all segment ends when there is one.
    // eps is the plane tolerance. Returns 2 when a segment starts on a border edge,
    // -1 when a segment cannot be allocated (those made stay in segments), else 0;
    // 0 without a segment when h or eps is not finite.
    static int intersectZPlane(StlTriangle *const *triangles, std::size_t count, double h,
                               std::vector<SliceSegment *> &segments, double *minXY, double *maxXY, double eps);

    // Chains the segments in order, every chain growing from the lowest-index segment
    // still free by the lowest-index free segment that starts at its last end
    // (preferred) or ends at its first start, ends compared within 1e-15. A chain of
    // more than two segments whose ends meet within 1e-6 is closed, any other is open.
    // Appends the chains at height h, owned by owner, to chains, which takes the
    // segments over, and returns their number. Expected time is linear in the count.
    // Should an allocation fail, every segment not in a chain of chains is deleted and
    // the exception passes on.
    static int linkSegments(const std::vector<SliceSegment *> &segments, double h, StlObject *owner,
                            SegmentContourList &chains);

    // The contours of the cut at h as a slice operation makes them: intersectZPlane at
    // SlicePlaneTolerance, linkSegments with the owner into chains, then
    // SegmentContourList::mergeAll and computeOrientation. Returns intersectZPlane's
    // answer; at -1 the segments made are freed and chains gets nothing. Throws
    // std::bad_alloc when the chaining runs out of memory (linkSegments).
    static int chainsAtHeight(StlTriangle *const *triangles, std::size_t count, double h, StlObject *owner,
                              SegmentContourList &chains);

    // How the triangle meets the plane z within eps; a and b receive the cut points for
    // a segment or an edge in the plane.
    static PlaneContact classify(const StlTriangle &triangle, double z, double eps, Point2D &a, Point2D &b);
};
