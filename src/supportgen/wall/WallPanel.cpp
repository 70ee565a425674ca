/*
 * Turns the point lists of one wall panel into flagged triangles welded into its two base-line
 * columns. Templates, single triangles and fanned polygons all end in one weld step, which sets
 * the corner order, resolves the outline flags and appends to the caller's shared triangle list.
 * The run bytes are read when a triangle is emitted, so they have to be set before the first
 * emission. Point helpers only interpolate between the two column positions and change nothing,
 * while the beam marks are written straight to the base-line points.
 */
#include "WallPanel.h"

#include "BaseLinePoint.h"
#include "SlaTriangle.h"
#include "StlVertex.h"
#include "SupportLine.h"
#include "VLOG.h"

#include <cmath>

namespace SupportGen {

namespace {

// A point this close to a column's XY on both axes lies on its vertical (the vertex test
// of the columns).
constexpr double OnColumn = 1e-5;
// A level line's rise below this counts as none.
constexpr double LevelRise = 1e-12;

void applyFlags(SlaTriangle *t, std::uint16_t flags, bool opensRun, bool closesRun)
{
    // The conditional flags are settled here for good: E0 | O2 sets flags 0 and 2 if the panel
    // opens a run, but only flag 0 otherwise. Changing the run bytes later leaves this triangle as
    // it is.
    const std::uint8_t edges = FaceFlag::outlineEdges(flags, opensRun, closesRun);
    t->setFlag0(edges & 1u);
    t->setFlag1(edges & 2u);
    t->setFlag2(edges & 4u);
    t->setFlag5(flags & FaceFlag::DrawOutline);
}

// The flags of a triangle whose second and third corners change places: its edges 0 and 2
// change places (and run the other way), in every group of three bits.
std::uint16_t turnedOverFlags(std::uint16_t flags)
{
    // DrawOutline is bit 12, outside the three-bit groups the loop covers, so it is carried over
    // separately.
    std::uint16_t turned = flags & FaceFlag::DrawOutline;
    for (int group = 0; group < 12; group += 3) {
        const unsigned edges = (flags >> group) & 7u;
        // E0 | O2, for example, becomes E2 | O0. The O and C groups keep their places because
        // turnedOver() has already exchanged the run bytes along with the columns.
        const unsigned swapped = (edges & 2u) | ((edges & 1u) << 2) | ((edges & 4u) >> 2);
        turned = std::uint16_t(turned | (swapped << group));
    }
    return turned;
}

// Only XY is interpolated; z is taken as given, and the fraction is not clamped to 0 to 1.
Point3d between(const Point2D &a, const Point2D &b, double fraction, double z)
{
    return {a.x + (b.x - a.x) * fraction, a.y + (b.y - a.y) * fraction, z};
}

} // namespace

void PanelPolygon::add(const Point3d &point, PanelColumn column, std::uint8_t edge)
{
    if (m_count == MostPolygonCorners) {
        if (!m_overflowed) {
            VLOG_AT(VLOG::Error) << "Wall support: a panel polygon has more than " << MostPolygonCorners
                                 << " corners; it is left out";
        }
        m_overflowed = true;
        return;
    }
    m_corners[m_count++] = {point, column, edge};
}

WallPanel::WallPanel(std::vector<SlaTriangle *> &out, BaseLinePoint *a, BaseLinePoint *b)
    : m_out(out), m_a(a), m_b(b)
{
}

void WallPanel::setRunBytes(bool opens, bool closes)
{
    m_opensRun = opens;
    m_closesRun = closes;
}

WallPanel WallPanel::turnedOver() const
{
    // The mirror appends to the same list but holds copies of the heights and run bytes, so later
    // changes to either panel's values do not reach the other. Turning over twice restores the
    // original winding.
    WallPanel mirror(m_out, m_b, m_a);
    mirror.atA = atB;
    mirror.atB = atA;
    mirror.setRunBytes(m_closesRun, m_opensRun);
    mirror.m_turnedOver = !m_turnedOver;
    return mirror;
}

Point3d WallPanel::A(double z) const
{
    return {m_a->position()->x, m_a->position()->y, z};
}

Point3d WallPanel::B(double z) const
{
    return {m_b->position()->x, m_b->position()->y, z};
}

Point3d WallPanel::M(double z) const
{
    return between(*m_a->position(), *m_b->position(), 0.5, z);
}

Point3d WallPanel::onLine(double zA, double zB, double z) const
{
    const double rise = zB - zA;
    if (std::fabs(rise) < LevelRise)
        return M(z);
    // With zA = 10, zB = 20 and z = 15 the fraction is 0.5. A z outside the two heights gives a
    // point beyond the columns.
    return between(*m_a->position(), *m_b->position(), (z - zA) / rise, z);
}

Point3d WallPanel::crossing(double firstA, double firstB, double secondA, double secondB) const
{
    const double gapA = firstA - secondA, gapB = firstB - secondB;
    const double closing = gapA - gapB;
    // Gaps of equal sign mean one line stays above the other across the whole panel. A single zero
    // gap passes, and the crossing then lies on that column; two zero gaps are caught by the
    // closing test, which also prevents a division by zero.
    if (gapA * gapB > 0 || std::fabs(closing) < LevelRise)
        return M((firstA + firstB + secondA + secondB) / 4);
    // For a first line from 2 to 6 and a second level at 4, the gaps are -2 and 2, closing is -4,
    // the fraction 0.5 and the height 4.
    const double fraction = gapA / closing;
    return between(*m_a->position(), *m_b->position(), fraction, firstA + (firstB - firstA) * fraction);
}

void WallPanel::markTopCovered()
{
    m_a->setFlag5(true);
    m_b->setFlag4(true);
}

void WallPanel::markBottomCovered()
{
    m_a->setFlag7(true);
    m_b->setFlag6(true);
}

void WallPanel::clearCoveredMarks()
{
    // Only the bits facing this span are cleared; the marks the same two points hold for the
    // neighbouring spans stay.
    m_a->setFlag5(false);
    m_a->setFlag7(false);
    m_b->setFlag4(false);
    m_b->setFlag6(false);
}

bool WallPanel::emitWelded(const Point3d *const (&points)[3], BaseLinePoint *const (&columns)[3],
                           std::uint16_t flags)
{
    // Points and columns change places together, so each corner is still welded into its own
    // column. Corner 0 stays first, which is why edge 1 keeps its number when the flags are turned
    // over.
    const int second = m_turnedOver ? 2 : 1, third = m_turnedOver ? 1 : 2;
    SlaTriangle *t = SupportLine::weldTriangle(*points[0], *points[second], *points[third], columns[0],
                                               columns[second], columns[third]);
    if (!t)
        return false;
    applyFlags(t, m_turnedOver ? turnedOverFlags(flags) : flags, m_opensRun, m_closesRun);
    m_out.push_back(t);
    return true;
}

void WallPanel::emitTemplate(const FaceTemplate &row, const Point3d *points, std::size_t count)
{
    // The row's slot numbers index the point list unchecked below, so a shorter list would be read
    // past its end.
    if (count != row.slotCount) {
        VLOG_AT(VLOG::Error) << "Wall support: a face template of " << int(row.slotCount) << " points was given "
                             << count << "; the panel is left out";
        return;
    }
    for (int i = 0; i < row.triangleCount; ++i) {
        const FaceTriangle &f = row.triangles[i];
        const Point3d *corners[3] = {&points[f.points[0]], &points[f.points[1]], &points[f.points[2]]};
        BaseLinePoint *const columns[3] = {row.inColumnB(f.points[0]) ? m_b : m_a, row.inColumnB(f.points[1]) ? m_b : m_a,
                                           row.inColumnB(f.points[2]) ? m_b : m_a};
        emitWelded(corners, columns, f.flags);
    }
}

bool WallPanel::emitTriangle(const Point3d (&points)[3], const PanelColumn (&columns)[3], std::uint16_t flags)
{
    const Point3d *corners[3] = {&points[0], &points[1], &points[2]};
    BaseLinePoint *const welded[3] = {column(columns[0]), column(columns[1]), column(columns[2])};
    return emitWelded(corners, welded, flags);
}

bool WallPanel::liesOnColumn(const Point3d &p, PanelColumn c) const
{
    const Point2D *xy = column(c)->position();
    return std::fabs(p.x - xy->x) < OnColumn && std::fabs(p.y - xy->y) < OnColumn;
}

// The flag of the boundary edge from corner `from` to `to` in edge slot `slot` (0 to 2)
// of its fan triangle.
std::uint16_t WallPanel::boundaryFlag(const PanelPolygon &polygon, int from, int to, int slot) const
{
    const PanelPolygon::Corner &a = polygon[from], &b = polygon[to];
    std::uint16_t flag = std::uint16_t(FaceFlag::E0 << slot);
    // Both corners must name the same column and also lie on its vertical. An edge to a midpoint
    // that is merely welded into A therefore remains an ordinary outline edge.
    const bool alongColumn =
        a.column == b.column && liesOnColumn(a.point, a.column) && liesOnColumn(b.point, a.column);
    // Shifting by the slot picks the matching bit of the group: slot 2 on column A gives O0 << 2,
    // which is O2.
    if (alongColumn && !(a.edge & PanelPolygon::AlwaysOutline))
        flag = std::uint16_t((a.column == PanelColumn::A ? FaceFlag::O0 : FaceFlag::C0) << slot);
    if (a.edge & PanelPolygon::DrawOutline)
        flag |= FaceFlag::DrawOutline;
    return flag;
}

void WallPanel::emitPolygon(const PanelPolygon &polygon, int apex)
{
    const int n = polygon.size();
    if (polygon.overflowed() || n < 3 || apex < 0 || apex >= n)
        return;
    // Five corners with apex 3 give the triangles (3, 4, 0), (3, 0, 1) and (3, 1, 2). Edge 1 is on
    // the boundary in each of them, edge 0 only in the first and edge 2 only in the last.
    const auto corner = [&](int k) { return (apex + k) % n; };
    // Fan triangle k is (apex, corner k, corner k + 1) for k = 1 ... n - 2.
    std::uint16_t carried = 0;
    SlaTriangle *lastEmitted = nullptr;
    for (int k = 1; k <= n - 2; ++k) {
        const int i = corner(k), j = corner(k + 1);
        std::uint16_t flags = std::uint16_t(carried | boundaryFlag(polygon, i, j, 1));
        carried = 0;
        if (k == 1)
            flags |= boundaryFlag(polygon, apex, i, 0);
        if (k == n - 2)
            flags |= boundaryFlag(polygon, j, apex, 2);
        const Point3d *points[3] = {&polygon[apex].point, &polygon[i].point, &polygon[j].point};
        BaseLinePoint *const columns[3] = {column(polygon[apex].column), column(polygon[i].column),
                                           column(polygon[j].column)};
        // The size before the weld is the index the new triangle gets if it is appended.
        const std::size_t before = m_out.size();
        if (emitWelded(points, columns, flags)) {
            lastEmitted = m_out[before];
            continue;
        }
        // Corners i and j fall together: the next triangle's leading edge, or the last
        // emitted one's trailing edge, is the edge this one would have carried.
        if (!StlVertex::isAt(polygon[i].point, polygon[j].point))
            continue;
        // If corners 1 and 2 coincide, triangle (0, 2, 3) starts with the edge the lost (0, 1, 2)
        // would have started with, so the slot 0 flags can be handed on unchanged.
        if (k == 1)
            carried = std::uint16_t(flags & (FaceFlag::E0 | FaceFlag::O0 | FaceFlag::C0 | FaceFlag::DrawOutline));
        // The receiving triangle already has its flags applied, so the run bytes are resolved here
        // and the bit is set on it directly.
        if (k == n - 2 && lastEmitted && (FaceFlag::outlineEdges(flags, m_opensRun, m_closesRun) & 4u)) {
            // Turned over, the fan triangle's edge 2 is the emitted one's edge 0.
            if (m_turnedOver)
                lastEmitted->setFlag0(true);
            else
                lastEmitted->setFlag2(true);
        }
    }
}

} // namespace SupportGen
