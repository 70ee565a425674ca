#pragma once

#include "Point2D.h"
#include "ScanLine2D.h"
#include "SkePoint.h"

#include <cstddef>
#include <vector>

class Contour3D;
class StlEdge;

namespace SupportGen {
class SkePointLink;
}

// A closed 2D region as a scan-line raster: columns (vertical lines at regular x), each
// holding the y intervals inside the region, and rows (horizontal lines at regular y)
// holding the x intervals. The boundary crossings on the lines are exact, so traced
// loops follow the true boundary at the lines and only approximate it between them. The
// grid grows or shrinks the region by a distance and traces its boundary back into
// closed point loops; the support outline offsets and insets itself with it.
//
// Use: set the bounds and the cell, allocate, add crossings, pair, then any number of
// subtract / invert / restore steps, then trace (clearVisited before tracing again).
// Column i lies at x = origin x + i × cell, row j at y = origin y + j × cell.
//
// A grid that could not be allocated has no lines: crossings, subtractions and traces
// on it do nothing. Segments with an end that is not finite add no crossing and
// subtract nothing, and every range of lines is clamped to the grid.
class RasterGrid2D
{
public:
    // The most lines (columns and rows together) a grid may have.
    static constexpr std::size_t MaxLines = std::size_t(1) << 24;

    // No lines, cell 1.
    RasterGrid2D() = default;
    // Counts, cell, origin, size and a copy of every line (intervals only, unvisited).
    RasterGrid2D(const RasterGrid2D &) = default;
    RasterGrid2D &operator=(const RasterGrid2D &) = default;
    RasterGrid2D(RasterGrid2D &&) noexcept = default;
    RasterGrid2D &operator=(RasterGrid2D &&) noexcept = default;

    // --- set-up -----------------------------------------------------------------

    // Origin = min − 0.002 and size = extent + 0.004 on each axis: a margin of 0.002 on
    // every side of the region.
    void setBounds(const Point2D &min, const Point2D &extent);
    void setCellSize(double cell) { m_cell = cell; }
    // Releases any lines, then makes trunc(width / cell) + 1 empty columns and
    // trunc(height / cell) + 1 empty rows. False, with nothing allocated, when the cell,
    // the origin or the size is not positive (the origin: not finite), or when the grid
    // would have more than MaxLines lines.
    bool allocate();
    // Deletes every line.
    void release();

    // --- crossings ----------------------------------------------------------------

    // The segment of each edge is the x and y of its two vertices.
    void addEdgeCrossings(const std::vector<StlEdge *> &edges);
    // The segments are the pairs of consecutive points (the last is not joined back to
    // the first), already in the plane's 2D coordinates.
    void addContourCrossings(const Contour3D &contour);
    // Pairs the crossings of every column, then of every row.
    void pairCrossings();

    // --- editing ------------------------------------------------------------------

    // Shrink the region by radius along segments: a capsule of that radius around each
    // segment is cut out of the lines it reaches, which erodes the region by the radius
    // perpendicular to the boundary and round at its corners. The segments: every edge;
    // only the edges at the top of a wall (hasAnyPlainNeighbourClearlyBelow); the
    // consecutive points of the contour.
    void subtractEdgeCapsules(double radius, const std::vector<StlEdge *> &edges);
    void subtractWallCapsules(double radius, const std::vector<StlEdge *> &edges);
    void subtractContourCapsules(double radius, const Contour3D &contour);
    // Complements every column within [origin y, origin y + height] and every row within
    // [origin x, origin x + width].
    void invert();
    // Turns a complemented region back: each line keeps the gaps between its intervals,
    // which drops the outer pieces that the complement added. Growing by r is invert,
    // subtract capsules of radius r, restore.
    void restore();

    // --- tracing --------------------------------------------------------------------

    // The boundary of the region as closed loops: each point becomes a new point of the
    // store, wrapped in a new link; following next runs clockwise around the region and
    // counter-clockwise around holes. The first link of each loop of 3 or more points
    // is appended to loops (the caller owns the links: BaseType::deleteRing); shorter
    // loops are deleted, their points staying in the store.
    void traceLoops(std::vector<SupportGen::SkePointLink *> &loops, SupportGen::SkePointStore &points);
    // The same walk as point lists in emission order (counter-clockwise around the region,
    // clockwise around holes, the first point not repeated); lists of more than 2 points
    // are appended to polylines.
    void tracePolylines(std::vector<std::vector<Point2D>> &polylines);
    // Needed between two traces of the same grid.
    void clearVisited();

    // --- reading ----------------------------------------------------------------------

    bool isAllocated() const { return !m_columns.empty(); }
    std::size_t columnCount() const { return m_columns.size(); }
    std::size_t rowCount() const { return m_rows.size(); }
    const ScanLine2D &column(std::size_t i) const { return m_columns[i]; }
    const ScanLine2D &row(std::size_t j) const { return m_rows[j]; }
    // Over every column and row.
    std::size_t intervalCount() const;
    std::size_t crossingCount() const;
    double cellSize() const { return m_cell; }
    double originX() const { return m_originX; }
    double originY() const { return m_originY; }
    double width() const { return m_width; }
    double height() const { return m_height; }

private:
    template <typename EachSegment>
    void addCrossings(EachSegment eachSegment);
    template <typename EachSegment>
    void subtractCapsules(double radius, EachSegment eachSegment);
    void addSegmentCrossings(const Point2D &a, const Point2D &b);
    template <typename Sink>
    void traceBoundaries(Sink sink);
    struct WalkState;
    void traceFromColumn(std::size_t i, std::size_t stepLimit, std::vector<Point2D> &out);
    bool stepOnRow(WalkState &w, std::vector<Point2D> &out);
    bool stepOnColumn(WalkState &w, std::vector<Point2D> &out);
    bool emitEnd(ScanInterval &iv, const Point2D &p, WalkState &w, bool sideOne, std::vector<Point2D> &out);
    bool emitStart(ScanInterval &iv, const Point2D &p, WalkState &w, bool sideOne, std::vector<Point2D> &out);
    bool emitted(const Point2D &p, WalkState &w, bool sideOne, std::vector<Point2D> &out);

    double columnX(long i) const { return m_originX + static_cast<double>(i) * m_cell; }
    double rowY(long j) const { return m_originY + static_cast<double>(j) * m_cell; }

    std::vector<ScanLine2D> m_columns;
    std::vector<ScanLine2D> m_rows;
    double m_cell = 1.0;
    double m_originX = 0;
    double m_originY = 0;
    double m_width = 0;
    double m_height = 0;
};
