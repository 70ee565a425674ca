// The raster grid: crossings, capsule subtraction, inversion and the boundary trace.
//
// Line ranges. A segment touches only the lines inside its box (widened by 0.00001 for
// crossings, by the radius for capsules). The index of the first and the last line are
// computed in doubles with the truncations the offsets were tuned with, then clamped
// to the grid before they become indices, so a huge or non-finite value never turns
// into an undefined integer.
//
// The trace walks the boundary cell by cell, alternating between a row and a column:
// on a row it follows the interval that holds the current x until its end falls before
// the next column, and emits that end; on a column likewise. Each emitted end is marked
// visited, and meeting a visited end closes the loop. A walk is also cut off after
// 4 × (lines + intervals) steps, so lines that disagree with each other cannot hold it.

#include "RasterGrid2D.h"

#include "Capsule2D.h"
#include "Contour3D.h"
#include "SkePointLink.h"
#include "StlEdge.h"
#include "StlVertex.h"
#include "GeometryTests2d.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double BoundsMargin = 0.002;
// A crossing segment's box is widened by this, so that lines at its ends are tried.
constexpr double CrossingReach = 0.00001;
constexpr std::size_t TraceStepsPerItem = 4;

// Clamps the line range [first, last] (doubles) to a grid of count lines; false when no
// line remains, also for NaN bounds (written as failed acceptances).
bool clampLines(double first, double last, std::size_t count, std::size_t &lo, std::size_t &hi)
{
    const double top = static_cast<double>(count) - 1;
    if (count == 0 || !(first <= last) || !(last >= 0) || !(first <= top))
        return false;
    lo = first < 0 ? 0 : static_cast<std::size_t>(first);
    hi = last > top ? count - 1 : static_cast<std::size_t>(last);
    return true;
}

bool isFinite(const Point2D &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Calls each(a, b) for the segment of every edge that passes the test.
template <typename Test, typename Each>
void forEachEdgeSegment(const std::vector<StlEdge *> &edges, Test test, Each each)
{
    for (const StlEdge *e : edges) {
        if (!e || !test(*e))
            continue;
        const StlVertex *a = e->vertex(0);
        const StlVertex *b = e->vertex(1);
        if (a && b)
            each(Point2D(a->x, a->y), Point2D(b->x, b->y));
    }
}

template <typename Each>
void forEachContourSegment(const Contour3D &contour, Each each)
{
    const auto &points = contour.points();
    for (std::size_t i = 1; i < points.size(); ++i)
        each(Point2D(points[i - 1]->x, points[i - 1]->y), Point2D(points[i]->x, points[i]->y));
}

bool anyEdge(const StlEdge &)
{
    return true;
}

bool isWallTop(const StlEdge &e)
{
    return e.hasAnyPlainNeighbourClearlyBelow();
}

// Turns one trace into a loop of new links over new points of the store; following next
// runs against the emission order. Loops under three points are deleted again.
void appendLoop(const std::vector<Point2D> &trace, std::vector<SupportGen::SkePointLink *> &loops,
                SupportGen::SkePointStore &points)
{
    std::vector<std::unique_ptr<SupportGen::SkePointLink>> links;
    links.reserve(trace.size());
    for (const Point2D &p : trace) {
        points.push_back(std::make_unique<SupportGen::SkePoint>(p));
        links.push_back(std::make_unique<SupportGen::SkePointLink>(points.back().get()));
    }
    if (trace.size() < 3)
        return;
    for (std::size_t k = 1; k < links.size(); ++k) {
        links[k]->setNext(links[k - 1].get());
        links[k - 1]->setPrevious(links[k].get());
    }
    links.front()->setNext(links.back().get());
    links.back()->setPrevious(links.front().get());
    loops.push_back(links.front().get());
    for (auto &link : links)
        link.release(); // now owned by the ring
}

} // namespace

void RasterGrid2D::setBounds(const Point2D &min, const Point2D &extent)
{
    m_originX = min.x - BoundsMargin;
    m_originY = min.y - BoundsMargin;
    m_width = extent.x + 2 * BoundsMargin;
    m_height = extent.y + 2 * BoundsMargin;
}

bool RasterGrid2D::allocate()
{
    release();
    const auto positiveFinite = [](double v) { return std::isfinite(v) && v > 0; };
    if (!positiveFinite(m_cell) || !positiveFinite(m_width) || !positiveFinite(m_height)
        || !std::isfinite(m_originX) || !std::isfinite(m_originY))
        return false;
    // A tiny cell asks for billions of lines; count in doubles before any conversion.
    const double columns = std::trunc(m_width / m_cell) + 1;
    const double rows = std::trunc(m_height / m_cell) + 1;
    if (!(columns + rows <= static_cast<double>(MaxLines)))
        return false;
    m_columns.resize(static_cast<std::size_t>(columns));
    m_rows.resize(static_cast<std::size_t>(rows));
    return true;
}

void RasterGrid2D::release()
{
    std::vector<ScanLine2D>().swap(m_columns);
    std::vector<ScanLine2D>().swap(m_rows);
}

// --- crossings --------------------------------------------------------------------------

void RasterGrid2D::addSegmentCrossings(const Point2D &a, const Point2D &b)
{
    if (!isFinite(a) || !isFinite(b))
        return;
    const double xlo = std::min(a.x, b.x) - CrossingReach;
    const double xhi = std::max(a.x, b.x) + CrossingReach;
    const double ylo = std::min(a.y, b.y) - CrossingReach;
    const double yhi = std::max(a.y, b.y) + CrossingReach;
    std::size_t first, last;
    if (clampLines(std::trunc((xlo - m_originX) / m_cell) + 1, std::trunc((xhi - m_originX) / m_cell),
                   m_columns.size(), first, last)) {
        double x = columnX(static_cast<long>(first));
        for (std::size_t i = first; i <= last; ++i, x += m_cell) {
            double y;
            if (segmentCrossX(a, b, x, y))
                m_columns[i].addCrossing(y);
        }
    }
    if (clampLines(std::trunc((ylo - m_originY) / m_cell) + 1, std::trunc((yhi - m_originY) / m_cell),
                   m_rows.size(), first, last)) {
        double y = rowY(static_cast<long>(first));
        for (std::size_t j = first; j <= last; ++j, y += m_cell) {
            double x;
            if (segmentCrossY(a, b, y, x))
                m_rows[j].addCrossing(x);
        }
    }
}

template <typename EachSegment>
void RasterGrid2D::addCrossings(EachSegment eachSegment)
{
    if (!isAllocated())
        return;
    eachSegment([this](const Point2D &a, const Point2D &b) { addSegmentCrossings(a, b); });
}

void RasterGrid2D::addEdgeCrossings(const std::vector<StlEdge *> &edges)
{
    addCrossings([&](auto each) { forEachEdgeSegment(edges, anyEdge, each); });
}

void RasterGrid2D::addContourCrossings(const Contour3D &contour)
{
    addCrossings([&](auto each) { forEachContourSegment(contour, each); });
}

void RasterGrid2D::pairCrossings()
{
    for (ScanLine2D &line : m_columns)
        line.pairCrossings();
    for (ScanLine2D &line : m_rows)
        line.pairCrossings();
}

// --- editing ----------------------------------------------------------------------------

template <typename EachSegment>
void RasterGrid2D::subtractCapsules(double radius, EachSegment eachSegment)
{
    if (!isAllocated() || !std::isfinite(radius))
        return;
    Capsule2D capsule;
    capsule.setRadius(radius);
    eachSegment([&](const Point2D &a, const Point2D &b) {
        if (!isFinite(a) || !isFinite(b))
            return;
        capsule.setStart(a.x, a.y);
        capsule.setEnd(b.x, b.y);
        capsule.prepare();
        std::size_t first, last;
        const double minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
        if (clampLines(std::max(0.0, std::trunc((minX - radius - m_originX) / m_cell + 1)),
                       std::trunc((maxX + radius - m_originX) / m_cell), m_columns.size(), first, last))
            ScanLine2D::subtractCapsuleColumns(capsule, m_columns, first, last, m_originX, m_cell);
        // Rows take the truncation before adding 1, and start at 0 only when it is negative.
        const double minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
        const double below = std::trunc((minY - radius - m_originY) / m_cell);
        if (clampLines(below < 0 ? 0 : below + 1, std::trunc((maxY + radius - m_originY) / m_cell),
                       m_rows.size(), first, last))
            ScanLine2D::subtractCapsuleRows(capsule, m_rows, first, last, m_originY, m_cell);
    });
}

void RasterGrid2D::subtractEdgeCapsules(double radius, const std::vector<StlEdge *> &edges)
{
    subtractCapsules(radius, [&](auto each) { forEachEdgeSegment(edges, anyEdge, each); });
}

void RasterGrid2D::subtractWallCapsules(double radius, const std::vector<StlEdge *> &edges)
{
    subtractCapsules(radius, [&](auto each) { forEachEdgeSegment(edges, isWallTop, each); });
}

void RasterGrid2D::subtractContourCapsules(double radius, const Contour3D &contour)
{
    subtractCapsules(radius, [&](auto each) { forEachContourSegment(contour, each); });
}

void RasterGrid2D::invert()
{
    for (ScanLine2D &line : m_columns)
        line.complement(m_originY, m_originY + m_height);
    for (ScanLine2D &line : m_rows)
        line.complement(m_originX, m_originX + m_width);
}

void RasterGrid2D::restore()
{
    for (ScanLine2D &line : m_columns)
        line.keepGaps();
    for (ScanLine2D &line : m_rows)
        line.keepGaps();
}

// --- tracing ------------------------------------------------------------------------------

// Where a boundary walk stands: on row j (row mode) or column i (column mode), at (x, y).
// The side flag set means a row walk heads right and a column walk down.
struct RasterGrid2D::WalkState
{
    long i = 0;
    long j = 0;
    double x = 0;
    double y = 0;
    bool rowMode = true;
    bool sideOne = true;
};

// On the row: the interval that holds x either ends (starts) before the next column to
// the right (left), and that end is emitted, or the walk moves on to that column.
bool RasterGrid2D::stepOnRow(WalkState &w, std::vector<Point2D> &out)
{
    ScanInterval *iv = m_rows[static_cast<std::size_t>(w.j)].intervalAt(w.x);
    if (!iv)
        return false;
    w.rowMode = false;
    if (w.sideOne && iv->end() < columnX(w.i + 1))
        return emitEnd(*iv, {iv->end(), w.y}, w, false, out);
    if (!w.sideOne && iv->start() > columnX(w.i - 1))
        return emitStart(*iv, {iv->start(), w.y}, w, true, out);
    const long step = w.sideOne ? 1 : -1;
    if (w.i + step >= 0 && w.i + step < static_cast<long>(m_columns.size())) {
        w.i += step;
        w.x += static_cast<double>(step) * m_cell;
    }
    return true;
}

// On the column: the interval that holds y either starts (ends) above the next row down
// (up), and that end is emitted, or the walk moves on to that row.
bool RasterGrid2D::stepOnColumn(WalkState &w, std::vector<Point2D> &out)
{
    ScanInterval *iv = m_columns[static_cast<std::size_t>(w.i)].intervalAt(w.y);
    if (!iv)
        return false;
    w.rowMode = true;
    if (w.sideOne && iv->start() > rowY(w.j - 1))
        return emitStart(*iv, {w.x, iv->start()}, w, true, out);
    if (!w.sideOne && iv->end() < rowY(w.j + 1))
        return emitEnd(*iv, {w.x, iv->end()}, w, false, out);
    const long step = w.sideOne ? -1 : 1;
    if (w.j + step >= 0 && w.j + step < static_cast<long>(m_rows.size())) {
        w.j += step;
        w.y += static_cast<double>(step) * m_cell;
    }
    w.sideOne = !w.sideOne;
    return true;
}

// Emits an interval's end unless it was visited (the loop closed there), and sets the
// side flag; the walk stands on the grid lines again.
bool RasterGrid2D::emitEnd(ScanInterval &iv, const Point2D &p, WalkState &w, bool sideOne,
                           std::vector<Point2D> &out)
{
    if (iv.isEndVisited())
        return false;
    iv.setEndVisited(true);
    return emitted(p, w, sideOne, out);
}

bool RasterGrid2D::emitStart(ScanInterval &iv, const Point2D &p, WalkState &w, bool sideOne,
                             std::vector<Point2D> &out)
{
    if (iv.isStartVisited())
        return false;
    iv.setStartVisited(true);
    return emitted(p, w, sideOne, out);
}

bool RasterGrid2D::emitted(const Point2D &p, WalkState &w, bool sideOne, std::vector<Point2D> &out)
{
    out.push_back(p);
    w.sideOne = sideOne;
    w.x = columnX(w.i);
    w.y = rowY(w.j);
    return true;
}

void RasterGrid2D::traceFromColumn(std::size_t column, std::size_t stepLimit, std::vector<Point2D> &out)
{
    ScanInterval *first = m_columns[column].firstUnvisited();
    if (!first)
        return;
    // From an unvisited start the walk begins on the first row above it, else from the
    // end on the last row below it.
    const bool fromStart = !first->isStartVisited();
    const double from = fromStart ? first->start() : first->end();
    const double row = std::trunc((from - m_originY) / m_cell) + (fromStart ? 1 : 0);
    if (!(row >= 0 && row < static_cast<double>(m_rows.size())))
        return;
    fromStart ? first->setStartVisited(true) : first->setEndVisited(true);
    WalkState w;
    w.i = static_cast<long>(column);
    w.j = static_cast<long>(row);
    w.x = columnX(w.i);
    w.y = rowY(w.j);
    w.sideOne = fromStart;
    out.emplace_back(w.x, from);
    bool walking = true;
    for (std::size_t step = 0; walking && step < stepLimit; ++step)
        walking = w.rowMode ? stepOnRow(w, out) : stepOnColumn(w, out);
}

template <typename Sink>
void RasterGrid2D::traceBoundaries(Sink sink)
{
    const std::size_t stepLimit = TraceStepsPerItem * (m_columns.size() + m_rows.size() + intervalCount());
    std::vector<Point2D> trace;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        trace.clear();
        traceFromColumn(i, stepLimit, trace);
        if (!trace.empty())
            sink(trace);
    }
}

void RasterGrid2D::traceLoops(std::vector<SupportGen::SkePointLink *> &loops, SupportGen::SkePointStore &points)
{
    traceBoundaries([&](const std::vector<Point2D> &trace) { appendLoop(trace, loops, points); });
}

void RasterGrid2D::tracePolylines(std::vector<std::vector<Point2D>> &polylines)
{
    traceBoundaries([&](const std::vector<Point2D> &trace) {
        if (trace.size() > 2)
            polylines.push_back(trace);
    });
}

void RasterGrid2D::clearVisited()
{
    for (ScanLine2D &line : m_columns)
        line.clearVisited();
    for (ScanLine2D &line : m_rows)
        line.clearVisited();
}

// --- reading --------------------------------------------------------------------------------

std::size_t RasterGrid2D::intervalCount() const
{
    std::size_t n = 0;
    for (const std::vector<ScanLine2D> *lines : {&m_columns, &m_rows})
        for (const ScanLine2D &line : *lines)
            n += line.intervalCount();
    return n;
}

std::size_t RasterGrid2D::crossingCount() const
{
    std::size_t n = 0;
    for (const std::vector<ScanLine2D> *lines : {&m_columns, &m_rows})
        for (const ScanLine2D &line : *lines)
            n += line.crossings().size();
    return n;
}
