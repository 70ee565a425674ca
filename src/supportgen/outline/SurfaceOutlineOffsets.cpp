// Offsets: the support area (the outline shrunk by the XY Offset everywhere and by the
// larger wall offset along wall tops) and the base region (grown or shrunk by the Base
// Offset), made with the raster grid one edge group at a time, and the planar cut's
// inset of a contour. The support area is kept as offset loops (for triangulation and
// the skeleton) and as raw loops with a band index (for inside and crossing tests).

#include "SurfaceOutline.h"

#include "Contour3D.h"
#include "OutlineOwner.h"
#include "RasterGrid2D.h"
#include "SurfaceOutlineStores.h"

#include <algorithm>
#include <cmath>

namespace SupportGen {

namespace {

// Offsets closer than this count as equal, smaller ones as none.
constexpr double OffsetTolerance = 0.001;
constexpr double CollinearLimit = 0.00001;
constexpr std::size_t FewestPointsToThin = 5;
// The cell is at most this fraction of each extent, so the grid has about four lines
// across the surface.
constexpr double ExtentsPerCell = 3.7;
// And at least this fraction of the larger extent, so the grid stays small.
constexpr double MaxCellsAcross = 16384;
// Diamond widths up to this mean none.
constexpr double DiamondWidthFloor = 1e-6;
// The base grid is grown by the Base Offset and this many cells on every side.
constexpr double BaseMarginCells = 2.5;

bool differs(double a, double b)
{
    return std::fabs(a - b) > OffsetTolerance;
}

// Drops the middle point of every run of three that lie on one line (within the
// limit, measured against the direction the run started with).
void dropCollinear(SurfaceOutline::Polyline &points)
{
    if (points.size() < FewestPointsToThin)
        return;
    SurfaceOutline::Polyline kept;
    kept.reserve(points.size());
    kept.push_back(points[0]);
    Point2D r = points[0];
    Point2D s = points[1];
    Point2D d(s.x - r.x, s.y - r.y);
    for (std::size_t k = 2; k < points.size(); ++k) {
        const Point2D &p = points[k];
        if (std::fabs((p.y - r.y) * d.x - (p.x - r.x) * d.y) < CollinearLimit) {
            s = p;
            continue;
        }
        kept.push_back(s);
        r = s;
        d = {p.x - s.x, p.y - s.y};
        s = p;
    }
    kept.push_back(s);
    points.swap(kept);
}

bool positiveFinite(double v)
{
    return std::isfinite(v) && v > 0;
}

} // namespace

void SurfaceOutline::clearBase()
{
    if (!m_stores)
        return;
    Stores::freeLoops(m_stores->baseLoops);
    m_stores->basePoints.clear();
    m_stores->baseTriangles.clear();
    m_stores->baseTriangulated = false;
}

// A quarter of the average width (half the XY Offset when that is smaller), at most
// 1/3.7 of each extent and a quarter of the owner's diamond width (when it has one),
// at least 1/16384 of the larger extent. Not finite or not positive means no offset geometry.
double SurfaceOutline::offsetCellSize() const
{
    double c = m_averageWidth * 0.25;
    if (c < m_xy.value)
        c = m_xy.value * 0.5;
    c = std::min({c, m_extent.x / ExtentsPerCell, m_extent.y / ExtentsPerCell});
    // A support without diamonds (width 0) sets no bound: the raster would be far too
    // fine for nothing.
    const double diamond = m_owner ? m_owner->baseDiamondWidth() : 0;
    if (diamond > DiamondWidthFloor)
        c = std::min(c, diamond * 0.25);
    const double fewest = std::max(m_extent.x, m_extent.y) / MaxCellsAcross;
    if (c < fewest)
        c = fewest;
    return c;
}

void SurfaceOutline::computeOffsets()
{
    m_bands.reset();
    clearSkeleton();
    // A refresh starts from nothing: loops appended again would double the region.
    clearTriangulation();
    if (m_stores)
        m_stores->points.clear();
    clearBase(); // a region turned too narrow keeps no old base
    if (!(std::min(m_extent.x, m_extent.y) >= m_xy.value))
        return;
    const double cell = offsetCellSize();
    if (!positiveFinite(cell))
        return;
    std::vector<Polyline> traces;
    for (std::size_t k = 0; k < edgeGroupCount(); ++k)
        offsetGroup(edgeGroup(k), cell, traces);
    m_bands = std::make_unique<OutlineBandIndex>(std::move(traces), m_origin.y, m_origin.y + m_extent.y);
}

void SurfaceOutline::offsetGroup(const EdgeList &group, double cell, std::vector<Polyline> &traces)
{
    Stores &s = stores();
    Point2D min = m_origin;
    Point2D extent = m_extent;
    if (m_base.value > OffsetTolerance) {
        const double t = m_base.value + BaseMarginCells * cell;
        min = {min.x - t, min.y - t};
        extent = {extent.x + 2 * t, extent.y + 2 * t};
    }
    RasterGrid2D grid;
    grid.setBounds(min, extent);
    grid.setCellSize(cell);
    if (!grid.allocate())
        return;
    grid.addEdgeCrossings(group);
    grid.pairCrossings();

    if (std::fabs(m_base.value) > OffsetTolerance) {
        RasterGrid2D base = grid;
        if (m_base.value < 0) {
            base.subtractEdgeCapsules(-m_base.value, group);
        } else {
            base.invert();
            base.subtractEdgeCapsules(m_base.value, group);
            base.restore();
        }
        base.traceLoops(s.baseLoops, s.basePoints);
    } else {
        grid.traceLoops(s.baseLoops, s.basePoints);
        grid.clearVisited();
    }

    const double maxWall = std::max(m_noSupport.value, m_verticalWall.value);
    if (m_xy.value > OffsetTolerance)
        grid.subtractEdgeCapsules(m_xy.value, group);
    if (maxWall > OffsetTolerance && maxWall > m_xy.value + OffsetTolerance)
        grid.subtractWallCapsules(maxWall, group);

    grid.traceLoops(s.loops, s.points);
    grid.clearVisited();
    const std::size_t first = traces.size();
    grid.tracePolylines(traces);
    for (std::size_t k = first; k < traces.size(); ++k)
        dropCollinear(traces[k]);
}

void SurfaceOutline::updateOffsets()
{
    const bool noSupportDiffers = differs(m_noSupport.value, m_noSupport.applied);
    const bool wallDiffers = differs(m_verticalWall.value, m_verticalWall.applied);
    // A wall offset below the XY Offset is hidden by it.
    const auto visible = [&](const Offset &o) { return m_xy.value + OffsetTolerance < std::max(o.value, o.applied); };
    const bool recompute = differs(m_xy.value, m_xy.applied) || (noSupportDiffers && visible(m_noSupport))
                           || (wallDiffers && visible(m_verticalWall)) || differs(m_base.value, m_base.applied);
    if (recompute) {
        if (noSupportDiffers || wallDiffers) {
            clearTriangulation();
            clearSkeleton();
        }
        computeOffsets();
        clearSkeleton();
        triangulateLoops();
        buildSkeleton();
        clearTriangulation();
    }
    for (Offset *o : {&m_xy, &m_noSupport, &m_base, &m_verticalWall})
        o->applied = o->value;
}

void SurfaceOutline::rebuild()
{
    clearSkeleton();
    triangulateLoops();
    buildSkeleton();
    clearTriangulation();
}

double SurfaceOutline::skeletonLength()
{
    if (!hasSkeleton())
        rebuild();
    double length = 0;
    for (const auto &line : stores().skeleton)
        for (std::size_t k = 1; k < line->size(); ++k)
            length += std::sqrt(squaredDistance2D((*line)[k - 1], (*line)[k]));
    return length;
}

void SurfaceOutline::outlinePolylines(std::vector<Polyline> &out) const
{
    if (hasLoops()) {
        for (std::size_t l = 0; l < m_bands->loopCount(); ++l) {
            Polyline line(&m_bands->point(m_bands->loopBegin(l)), &m_bands->point(m_bands->loopEnd(l) - 1) + 1);
            line.push_back(line.front());
            out.push_back(std::move(line));
        }
        return;
    }
    for (const SkePointLink *head : loops()) {
        Polyline line;
        const SkePointLink *link = head;
        do {
            line.push_back(link->point()->position());
            link = link->nextLink();
        } while (link && link != head);
        out.push_back(std::move(line));
    }
}

void SurfaceOutline::baseTriangles(std::vector<const Triangle2D *> &out)
{
    out.clear();
    if (!m_stores)
        return;
    Stores &s = *m_stores;
    if (!s.baseTriangulated) {
        triangulateBaseLoops(s.baseLoops, s.baseTriangles);
        s.baseTriangulated = true;
    }
    for (const auto &t : s.baseTriangles)
        out.push_back(t.get());
}

const std::vector<SkePointLink *> &SurfaceOutline::baseLoops() const
{
    static const std::vector<SkePointLink *> none;
    return m_stores ? m_stores->baseLoops : none;
}

void SurfaceOutline::buildFromSegments(const Contour3D &contour, double offset, std::vector<Polyline> &out)
{
    const auto &points = contour.points();
    if (points.size() < 3)
        return;
    Point2D min(points[0]->x, points[0]->y);
    Point2D max = min;
    for (const Point3d *p : points) {
        min = {std::min(min.x, p->x), std::min(min.y, p->y)};
        max = {std::max(max.x, p->x), std::max(max.y, p->y)};
    }
    const Point2D extent(max.x - min.x, max.y - min.y);
    if (!positiveFinite(extent.x) || !positiveFinite(extent.y))
        return;
    double shortest = 0, longest = 0;
    contour.edgeLengthRange(shortest, longest);
    const double b = (shortest + longest) * 0.125;
    if (!(shortest <= longest) || !(offset >= b * 0.01))
        return;
    double cell = std::min(offset, b);
    cell = std::max(cell, (offset + 0.1 * b) * 0.5);
    RasterGrid2D grid;
    grid.setBounds(min, extent);
    grid.setCellSize(cell);
    if (!grid.allocate())
        return;
    grid.addContourCrossings(contour);
    grid.pairCrossings();
    if (offset > OffsetTolerance)
        grid.subtractContourCapsules(offset, contour);
    Stores &s = stores();
    grid.traceLoops(s.loops, s.points);
    grid.clearVisited();
    grid.tracePolylines(out);
}

void SurfaceOutline::offsetInward(const Contour3D &contour, double offset, std::vector<Polyline> &out)
{
    const std::size_t first = out.size();
    buildFromSegments(contour, offset, out);
    for (std::size_t k = first; k < out.size(); ++k)
        out[k].push_back(out[k].front());
}

bool SurfaceOutline::containsPointByBands(const Point3d &p) const
{
    return m_bands && m_bands->contains(Point2D(p.x, p.y));
}

bool SurfaceOutline::segmentHitBands(const Point3d &a, const Point3d &b, Point3d &out) const
{
    return m_bands && m_bands->segmentHit(a, b, out);
}

} // namespace SupportGen
