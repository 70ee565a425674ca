/*
 * Cuts a wall panel's polygon into triangles by repeatedly removing ears, and prepares such
 * polygons from face templates or with an extra notch. Corners are projected to a plane for the
 * geometric tests, but the triangles are emitted with their original 3D points. Each corner's edge
 * rule describes the edge leaving it, so merging, notching and clipping all have to keep rule and
 * edge together. A typical path is template to polygon, notch into polygon, then fill.
 */
#include "PanelOutline.h"

#include "BaseLinePoint.h"
#include "StlVertex.h"
#include "VLOG.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace SupportGen {

namespace {

// A point this close to a column's XY on both axes lies on its vertical.
constexpr double OnColumn = 1e-5;
// Twice a triangle's area in the panel's plane below this is no ear; a point this close to
// an ear's side lies on it.
constexpr double SmallestArea = 1e-12;

// A corner in the panel's plane: s from A (0) to B (1), z up.
struct PlanePoint
{
    // s has no unit while z is a height, so areas computed from these points are scaled by one
    // over the panel's length.
    double s, z;
};

// Twice the signed area of o, a, b: positive for a left turn, negative for a right turn, near zero
// when they are in line. Points (0,0), (1,0), (1,2) give 2.
double turn(const PlanePoint &o, const PlanePoint &a, const PlanePoint &b)
{
    return (a.s - o.s) * (b.z - o.z) - (a.z - o.z) * (b.s - o.s);
}

// Expects a, b, c counter-clockwise; for a clockwise triangle the signs would be reversed. Points
// on a side count as inside.
bool insideOrOn(const PlanePoint &p, const PlanePoint &a, const PlanePoint &b, const PlanePoint &c)
{
    return turn(a, b, p) >= -SmallestArea && turn(b, c, p) >= -SmallestArea && turn(c, a, p) >= -SmallestArea;
}

bool liesOnColumn(const Point3d &p, const BaseLinePoint *column)
{
    const Point2D *xy = column->position();
    return std::fabs(p.x - xy->x) < OnColumn && std::fabs(p.y - xy->y) < OnColumn;
}

PlanePoint inPlane(const WallPanel &panel, const Point3d &p)
{
    const Point2D &a = *panel.columnA()->position(), &b = *panel.columnB()->position();
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // Projects p onto A-B: with A at x 0, B at x 4 and p at x 1, s is 4 / 16 = 0.25. Columns at
    // the same XY give s 0 for every point, so no area remains and no ear is found.
    const double s = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    return {s, p.z};
}

// The corners without coincident neighbours; a merged corner hands its edge rule on.
std::vector<PanelPolygon::Corner> mergedCorners(const PanelPolygon &polygon)
{
    std::vector<PanelPolygon::Corner> corners;
    for (int i = 0; i < polygon.size(); ++i) {
        // The first of two coincident corners keeps its point and column but takes the later rule,
        // because the edge between them has no length and the later corner's edge is the one that
        // survives.
        if (!corners.empty() && StlVertex::isAt(corners.back().point, polygon[i].point))
            corners.back().edge = polygon[i].edge;
        else
            corners.push_back(polygon[i]);
    }
    // The polygon is closed, so its last corner can coincide with its first. The last one then
    // moves to the front with the first one's edge rule, which keeps the outgoing edge correct.
    while (corners.size() > 1 && StlVertex::isAt(corners.back().point, corners.front().point)) {
        corners.back().edge = corners.front().edge;
        corners.front() = corners.back();
        corners.pop_back();
    }
    return corners;
}

// Holds the remaining polygon as a ring of indices into the corners. Corners and plane points
// never move, so an index stays valid while the ring shrinks. The object serves for one run, which
// uses up the ring.
class EarClipper
{
public:
    EarClipper(WallPanel &panel, std::vector<PanelPolygon::Corner> corners)
        : m_panel(panel), m_corners(std::move(corners)), m_boundary(m_corners.size(), true)
    {
        // Reads the member, since the constructor's argument has already been moved from.
        for (const PanelPolygon::Corner &c : m_corners)
            m_plane.push_back(inPlane(panel, c.point));
        for (std::size_t i = 0; i < m_corners.size(); ++i)
            m_ring.push_back(int(i));
    }

    void run()
    {
        // Each pass removes one corner, so n corners give at most n - 2 triangles and the loop
        // ends.
        while (m_ring.size() > 3) {
            const int ear = findEar();
            if (ear < 0) {
                // A remainder without positive area, such as corners all in one line, is dropped
                // silently; only one with area is logged.
                if (hasArea()) {
                    VLOG_AT(VLOG::Error) << "Wall support: a panel outline crosses itself; the rest is left out";
                }
                return;
            }
            clip(ear);
        }
        if (m_ring.size() == 3 && turn(at(0), at(1), at(2)) > SmallestArea)
            emitEar(0, true);
    }

private:
    const PlanePoint &at(std::size_t k) const { return m_plane[m_ring[k % m_ring.size()]]; }
    std::size_t before(std::size_t k) const { return (k + m_ring.size() - 1) % m_ring.size(); }
    std::size_t after(std::size_t k) const { return (k + 1) % m_ring.size(); }

    bool isEar(std::size_t k) const
    {
        const int p = m_ring[before(k)], c = m_ring[k], n = m_ring[after(k)];
        // Reflex and straight corners are no ears. A straight corner on a column side stays in the
        // ring until a neighbour's ear uses it as an end point.
        if (turn(m_plane[p], m_plane[c], m_plane[n]) <= SmallestArea)
            return false;
        for (const int other : m_ring) {
            if (other == p || other == c || other == n)
                continue;
            const Point3d &q = m_corners[other].point;
            // A boundary may touch itself at a point. A corner at the same position as one of the
            // ear's own would count as lying on it and block the ear, so it is skipped.
            if (StlVertex::isAt(q, m_corners[p].point) || StlVertex::isAt(q, m_corners[c].point)
                || StlVertex::isAt(q, m_corners[n].point))
                continue;
            // A corner on the ear's third side also refuses it, so that no diagonal runs through a
            // corner without using it as a vertex.
            if (insideOrOn(m_plane[other], m_plane[p], m_plane[c], m_plane[n]))
                return false;
        }
        return true;
    }

    int findEar() const
    {
        for (std::size_t k = 0; k < m_ring.size(); ++k)
            if (isEar(k))
                return int(k);
        return -1;
    }

    bool hasArea() const
    {
        double twice = 0;
        // Shoelace sum over the ring, giving twice the signed area; a clockwise remainder is
        // negative and counts as having none.
        for (std::size_t k = 0; k < m_ring.size(); ++k)
            twice += at(k).s * at(k + 1).z - at(k + 1).s * at(k).z;
        return twice > SmallestArea;
    }

    // The flag of the edge leaving corner `from` towards `to` in edge slot `slot`.
    std::uint16_t edgeFlag(int from, int to, int slot) const
    {
        // Once clipping has replaced the edge leaving this corner by a diagonal, it gets no flag
        // at all.
        if (!m_boundary[from])
            return 0;
        const PanelPolygon::Corner &a = m_corners[from], &b = m_corners[to];
        const BaseLinePoint *column = m_panel.column(a.column);
        // Both ends must belong to the same column and lie on its vertical; an edge that merely
        // starts there is an ordinary outline edge.
        const bool alongColumn = a.column == b.column && liesOnColumn(a.point, column) && liesOnColumn(b.point, column);
        // The slot shifts the flag to the triangle's first, second or third edge. DrawOutline is
        // set unshifted, for the triangle as a whole.
        std::uint16_t flag = std::uint16_t(FaceFlag::E0 << slot);
        if (alongColumn && !(a.edge & PanelPolygon::AlwaysOutline))
            flag = std::uint16_t((a.column == PanelColumn::A ? FaceFlag::O0 : FaceFlag::C0) << slot);
        if (a.edge & PanelPolygon::DrawOutline)
            flag |= FaceFlag::DrawOutline;
        return flag;
    }

    // The triangle of the ring corners before k, k and after k; its third side is a
    // diagonal unless it closes the polygon.
    void emitEar(std::size_t k, bool last)
    {
        const int p = m_ring[before(k)], c = m_ring[k], n = m_ring[after(k)];
        // Slots follow the order p, c, n: p to c is slot 0, c to n slot 1 and n to p slot 2. The
        // last is a boundary candidate only in the final triangle.
        std::uint16_t flags = std::uint16_t(edgeFlag(p, c, 0) | edgeFlag(c, n, 1));
        if (last)
            flags |= edgeFlag(n, p, 2);
        const Point3d points[3] = {m_corners[p].point, m_corners[c].point, m_corners[n].point};
        const PanelColumn columns[3] = {m_corners[p].column, m_corners[c].column, m_corners[n].column};
        m_panel.emitTriangle(points, columns, flags);
    }

    void clip(int k)
    {
        // The ear is emitted before the corner ahead of it loses its boundary mark, because the
        // triangle still needs that edge's flag. From then on that corner's outgoing edge is the
        // new diagonal.
        emitEar(std::size_t(k), false);
        m_boundary[m_ring[before(std::size_t(k))]] = false;
        m_ring.erase(m_ring.begin() + k);
    }

    WallPanel &m_panel;
    std::vector<PanelPolygon::Corner> m_corners;
    std::vector<PlanePoint> m_plane;
    std::vector<bool> m_boundary; // the edge leaving the corner is still the polygon's own
    std::vector<int> m_ring;
};

} // namespace

void PanelOutline::fill(WallPanel &panel, const PanelPolygon &polygon)
{
    // A polygon that overflowed is skipped whole, so no partial panel is emitted.
    if (polygon.overflowed())
        return;
    std::vector<PanelPolygon::Corner> corners = mergedCorners(polygon);
    if (corners.size() < 3)
        return;
    EarClipper(panel, std::move(corners)).run();
}

PanelPolygon PanelOutline::ofTemplate(const FaceTemplate &row, const Point3d *points, std::size_t count)
{
    PanelPolygon polygon;
    if (count != row.slotCount)
        return polygon;
    // Counts each edge without regard to direction. For triangles 0-1-2 and 0-2-3, edge 0-2 is
    // counted twice and is inner; the other four chain into 0, 1, 2, 3.
    std::map<std::pair<int, int>, int> uses;
    for (int t = 0; t < row.triangleCount; ++t)
        for (int i = 0; i < 3; ++i) {
            const int p = row.triangles[t].points[i], q = row.triangles[t].points[(i + 1) % 3];
            ++uses[std::minmax(p, q)];
        }
    int next[MostFaceSlots];
    std::fill(std::begin(next), std::end(next), -1);
    int edges = 0, start = -1;
    for (int t = 0; t < row.triangleCount; ++t)
        for (int i = 0; i < 3; ++i) {
            const int p = row.triangles[t].points[i], q = row.triangles[t].points[(i + 1) % 3];
            if (uses[std::minmax(p, q)] != 1)
                continue;
            // A slot with two outgoing boundary edges makes the walk ambiguous, so the still empty
            // polygon is returned.
            if (next[p] >= 0)
                return polygon;
            next[p] = q;
            ++edges;
            if (start < 0)
                start = p;
        }
    int slot = start;
    for (int k = 0; k < edges; ++k) {
        if (slot < 0)
            return PanelPolygon();
        polygon.add(points[slot], row.inColumnB(slot) ? PanelColumn::B : PanelColumn::A);
        slot = next[slot];
    }
    return slot == start ? polygon : PanelPolygon();
}

bool PanelOutline::insertNotch(const WallPanel &panel, PanelPolygon &polygon, PanelColumn side, double lower,
                               double upper)
{
    // Written as a negation so that NaN heights are refused along with empty or reversed ranges.
    if (!(lower < upper))
        return false;
    const BaseLinePoint *column = panel.column(side);
    const int n = polygon.size();
    for (int i = 0; i < n; ++i) {
        const PanelPolygon::Corner &from = polygon[i], &to = polygon[(i + 1) % n];
        if (from.column != side || to.column != side || !liesOnColumn(from.point, column)
            || !liesOnColumn(to.point, column))
            continue;
        // Counter-clockwise order runs down column A and up column B, so the two points have to be
        // inserted in the edge's own direction.
        const bool rising = to.point.z > from.point.z;
        const double low = rising ? from.point.z : to.point.z, high = rising ? to.point.z : from.point.z;
        if (lower < low - SmallestArea || upper > high + SmallestArea)
            continue;
        PanelPolygon notched;
        for (int k = 0; k <= i; ++k)
            notched.add(polygon[k].point, polygon[k].column, polygon[k].edge);
        const Point3d at = from.point;
        // On a falling edge from 10 to 0, a notch from 3 to 5 gives the heights 10, 5, 3, 0. XY
        // comes from the edge's start, which keeps the new points in line with it.
        const Point3d first(at.x, at.y, rising ? lower : upper), second(at.x, at.y, rising ? upper : lower);
        notched.add(first, side, PanelPolygon::AlwaysOutline);
        // The second point takes over the rule of the split edge, so the stretch after the notch
        // is flagged like the one before it.
        notched.add(second, side, from.edge);
        for (int k = i + 1; k < n; ++k)
            notched.add(polygon[k].point, polygon[k].column, polygon[k].edge);
        // The polygon is replaced only now, because from and to refer into it until the copy is
        // complete.
        polygon = notched;
        return true;
    }
    return false;
}

} // namespace SupportGen
