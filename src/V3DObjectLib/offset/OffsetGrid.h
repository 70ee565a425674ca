#pragma once

#include "OffsetRay.h"
#include "Point2D.h"
#include "Point3d.h"
#include "RayHit.h"
#include "TriangleIndices.h"

#include <cstdint>
#include <memory>
#include <vector>

class StlShell;
class StlTriangle;

// The three-axis ray representation of a solid (a dexel grid) behind hollowing and shrink
// wrap. Three families of axis-parallel rays are laid over a box, one ray through every
// grid node of each coordinate plane; each ray keeps the sorted intervals along which it
// runs inside the material. The shells of an object are cast into the rays, the intervals
// are offset inward or outward (or left alone), and a closed triangle surface is drawn
// through the interval ends.
//
// The family of rays along axis a has n[(a + 1) mod 3] rows of n[(a + 2) mod 3] rays:
// z-ray (i, j) runs through (x_i, y_j), x-ray (j, k) through (y_j, z_k), y-ray (k, i)
// through (z_k, x_i), with x_i = min.x + i · cellSize and so on (GridAxes.h).
//
// Calling order: setters; prepare; per shell setShell, setNextIndex, castCurrentShell;
// mergeIntervals; buildSurface or run; vertices and indices; destruction. A grid that
// prepare refused holds no rays and every later step does nothing.
//
// Single-threaded, apart from the casting inside castCurrentShell; one run at a time holds
// the process-wide grid (OffsetGridRun, ActiveOffsetGrid.h).
//
// Member functions by file: OffsetGrid.cpp (set-up, rays, release), OffsetGridCast.cpp
// (casting, gap repair, merging), OffsetGridSections.cpp (section walks: contours and loops),
// OffsetGridOffset.cpp (the drivers buildSurface and run, offset passes, complement) and
// OffsetGridFaces.cpp (vertices, normals, faces, hand-over).
class OffsetGrid
{
public:
    // One closed polyline of a plane in its (u, v) coordinates, its first point repeated
    // at the end.
    using Contour = std::vector<Point2D>;
    using PlaneContours = std::vector<Contour>;
    // The head ends of a plane's section loops.
    using PlaneLoops = std::vector<IntervalEnd *>;

    OffsetGrid() = default;
    OffsetGrid(const OffsetGrid &) = delete;
    OffsetGrid &operator=(const OffsetGrid &) = delete;
    ~OffsetGrid() { release(); }

    // --- set-up (OffsetGrid.cpp) -------------------------------------------------

    void setCellSize(double size) { m_cellSize = size; }
    void setOffset(double offset) { m_offset = offset; }
    // True for an inward offset (the default), false for an outward one.
    void setInside(bool inside) { m_inside = inside; }
    void setShell(StlShell *shell) { m_shell = shell; }
    void setMin(const Point3d &min) { m_min = min; }
    void setMax(const Point3d &max) { m_max = max; }
    // The index of the next output vertex; collectNodes numbers the ends from it on.
    void setNextIndex(std::int32_t index) { m_nextIndex = index; }

    double cellSize() const { return m_cellSize; }
    double offset() const { return m_offset; }
    bool inside() const { return m_inside; }
    const Point3d &min() const { return m_min; }
    const Point3d &max() const { return m_max; }
    std::int32_t nextIndex() const { return m_nextIndex; }

    // Enlarges the box by 2.5 · offset on every side, sizes the grid (per axis
    // trunc((max - min) / cellSize) + 1 lines, max reset to the last line) and creates the
    // rays. Refuses, with nothing allocated and the box unchanged, a cell size or offset that
    // is not positive and finite, a box that is not finite or has min above max, a grid of
    // 2^32 rays or more, and one whose rays at 64 bytes each the memory check refuses.
    // Throws std::bad_alloc.
    bool prepare();
    bool isPrepared() const { return m_rays[0] != nullptr; }

    // Grid lines along an axis, and line i's coordinate.
    std::uint32_t lineCount(int axis) const { return m_lines[axis]; }
    double line(int axis, std::int64_t i) const;
    std::uint64_t rayCount(int axis) const;
    std::uint64_t totalRayCount() const;
    // Ray (row, column) of the family along `axis`; both within the family.
    OffsetRay &ray(int axis, std::uint32_t row, std::uint32_t column) const;
    // The same, or null when row or column lies outside the family.
    OffsetRay *rayOrNull(int axis, std::int64_t row, std::int64_t column) const;
    // Rays numbered grid-wide: z-rays first, then x-rays, then y-rays, each family row by row.
    OffsetRay &rayByNumber(std::uint32_t number) const;
    std::uint32_t rayNumber(int axis, std::uint32_t row, std::uint32_t column) const;
    // Every interval of every ray.
    std::uint64_t intervalCount() const;

    // The end's world point.
    Point3d cellPoint(const IntervalEnd &end) const { return end.point(); }

    // Frees every ray with its intervals and ends, the contour and loop lists, the vertex
    // list and the faces.
    void release();

    // --- casting (OffsetGridCast.cpp) ----------------------------------------------

    // Casts the shell's live triangles that have a normal into the rays, turns each ray's
    // hits into intervals (pairHits), fills gaps that crossing rays report as material, and
    // commits the intervals. The hole loops the shell holds (StlObject::traceShellHoles)
    // are closed for the cast by temporary triangles (StlShell::processHoleLoops), which
    // destroys them; an open shell without traced loops is skipped with a log line and
    // false. Throws std::bad_alloc.
    bool castCurrentShell();
    // Whether the gap (gapStart, gapEnd) of the ray numbered `ray` holds material: the
    // grid node in it (the line at or just above its middle) lies strictly inside a pending
    // interval of one of the two rays that cross there.
    bool gapIsMaterial(const PendingIntervals &pending, std::uint32_t ray, double gapStart, double gapEnd) const;
    // Marks every gap over 0.001 between consecutive pending intervals that gapIsMaterial
    // finds, rays in number order, so that later probes see earlier fills.
    void repairGaps(PendingIntervals &pending) const;
    // Appends the pending intervals (and the filled gaps between them) to their rays.
    void commit(const PendingIntervals &pending);
    // Sorts every ray's intervals and unites those that overlap within 0.00001.
    void mergeIntervals();

    // --- section walks (OffsetGridSections.cpp) ------------------------------------
    //
    // In every plane of a family the boundary of the solid's cross-section is walked through
    // the interval ends of the plane's in-plane rays, counter-clockwise in the plane's
    // (u, v) = (coordinate (a + 1) mod 3, coordinate (a + 2) mod 3) for the planes normal
    // to axis a. A walk ends at a visited end, at a probe that finds nothing, or after five
    // steps in a row that record nothing. The visited marks stay set: clear them on both
    // in-plane families afterwards.

    // The point variant: one contour list per plane.
    void traceContoursZ() { traceContours(2); }
    void traceContoursX() { traceContours(0); }
    void traceContoursY() { traceContours(1); }
    void traceContours(int planeAxis);
    // The link variant: section loops through the ends' links (directions 0/3 in z-planes,
    // 1/4 in x-planes, 2/5 in y-planes).
    void linkSectionsZ() { linkSections(2); }
    void linkSectionsX() { linkSections(0); }
    void linkSectionsY() { linkSections(1); }
    void linkSections(int planeAxis);
    void clearMarksX() { clearMarks(0); }
    void clearMarksY() { clearMarks(1); }
    void clearMarksZ() { clearMarks(2); }
    void clearMarks(int axis);

    // One entry per plane (of the planes normal to the axis), empty when it has no contour.
    std::vector<PlaneContours> &contours(int planeAxis) { return m_contours[planeAxis]; }
    // The loop lists of the planes with at least one loop, in plane order.
    const std::vector<PlaneLoops> &loops(int planeAxis) const { return m_loops[planeAxis]; }

    // --- offset and drivers (OffsetGridOffset.cpp) -----------------------------------

    // Hollowing: contours, then the inward offset (or complement, offset, restore for the
    // outward one), then the surface. Nothing on a grid that was not prepared.
    void buildSurface();
    // Shrink wrap: the surface of the cast solid as it is, progress (text id 48) raised by 4
    // and then by up to 5 in buildFaces.
    void run(int &progress);

    // Subtracts the capsule of radius `offset` around every contour segment of the family's
    // planes (perpendicular rays exactly, in-plane rays of neighbouring planes by the
    // ball's cross-sections), reporting progress with text id 46; frees the contours.
    void offsetSectionsZ() { offsetSections(2); }
    void offsetSectionsX() { offsetSections(0); }
    void offsetSectionsY() { offsetSections(1); }
    void offsetSections(int planeAxis);
    void complementX() { complement(0); }
    void complementY() { complement(1); }
    void complementZ() { complement(2); }
    // Every ray of the family along `axis` takes its empty space within the box as its solid.
    void complement(int axis);
    // Every ray turns its complemented intervals back into the solid between them.
    void restoreComplement();

    // --- surface extraction (OffsetGridFaces.cpp) -------------------------------------

    // Every end becomes a vertex, numbered from nextIndex in ray order (z, x, y families),
    // each interval's start before its end.
    void collectNodes();
    void computeNormals();
    // Walks the faces between the section loops and fans each face of three ends or more
    // into triangles. With a progress value and a step count s, reports text id 48 at
    // progress + s · i / N as the walk passes the N ends; the value itself stays.
    void buildFaces(const int *progress, int steps);
    const std::vector<IntervalEnd *> &nodes() const { return m_nodes; }
    const std::vector<TriangleIndices> &faces() const { return m_faces; }

    // The vertex list; the ends stay the grid's: read their points and indices before the
    // grid goes.
    void vertices(std::vector<IntervalEnd *> &out) const;
    // Hands the triangles over in face order; the grid keeps none.
    void indices(std::vector<TriangleIndices> &out);

private:
    // Steps of castCurrentShell.
    struct CastHit;
    bool shellIsClosed(const std::vector<StlTriangle *> &triangles) const;
    // The temporary triangles that close the holes, from position ownTriangles on.
    static void deleteClosingTriangles(std::vector<StlTriangle *> &triangles, std::size_t ownTriangles);
    // The hits of each block of triangles, numbered in triangle order.
    std::vector<std::vector<CastHit>> castTriangles(const std::vector<StlTriangle *> &triangles) const;
    void castTriangle(const StlTriangle &t, std::vector<CastHit> &out) const;
    // Frees the parts.
    PendingIntervals pairRayHits(std::vector<std::vector<CastHit>> &parts) const;
    // Sorts the hits of a band of rays by ray, position and order, and pairs each ray's.
    static PendingIntervals pairSortedBand(CastHit *begin, CastHit *end);
    // The grid lines strictly above low and at most high on an axis, cut to the grid;
    // false when there are none.
    bool linesWithin(int axis, double low, double high, std::int64_t &first, std::int64_t &last) const;
    // The grid line at or below x (with a nudge), cut to the grid.
    std::int64_t lineAtOrBelow(int axis, double x, double nudge) const;
    // The cost of walking one plane normal to the axis, in light items.
    std::size_t planeWeight(int planeAxis) const;
    // Steps of the offset pass.
    void subtractAroundSegment(int planeAxis, std::uint32_t plane, const Point2D &p, const Point2D &q,
                               const std::vector<double> &radii);

    // A family's rays sit in one block of huge pages, made on the cores.
    struct RayBlockDeleter
    {
        std::size_t count; // value-initialised to 0 by the block's default constructor
        void operator()(OffsetRay *rays) const;
    };
    using RayBlock = std::unique_ptr<OffsetRay[], RayBlockDeleter>;
    static RayBlock makeRays(std::size_t count);
    void setUpRays(int axis);

    StlShell *m_shell = nullptr;
    std::int32_t m_nextIndex = 0;
    std::uint32_t m_lines[3] = {0, 0, 0};
    // Per axis the family of rays along it, row by row.
    RayBlock m_rays[3];
    double m_cellSize = 0.5;
    double m_offset = 0.5;
    bool m_inside = true;
    Point3d m_min;
    Point3d m_max;
    // Per plane axis: loops and contours of the planes normal to it.
    std::vector<PlaneLoops> m_loops[3];
    std::vector<PlaneContours> m_contours[3];
    std::vector<IntervalEnd *> m_nodes;
    std::vector<TriangleIndices> m_faces;
};
