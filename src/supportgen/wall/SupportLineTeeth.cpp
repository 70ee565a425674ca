#include "SupportLine.h"

#include "BaseLineNodes.h"
#include "BaseLinePoint.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "VLOG.h"
#include "WallGround.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

// Teeth stand in a row along each lattice line, one period after another from the line's
// first point (the bottom teeth from the start of every run on the object). A period holds
// four places in order: its base start, the tip corners G and H, its base end. The row walks
// the line once, segment by segment, and sets down each place the segment reaches: a line
// point within Snap of a base start or end serves as that place itself, any other place is
// inserted on the segment and welded to the segment's start point, as the tip corners are.
// Line points between a base start and end join the base. A tooth is emitted only when its
// base end is reached, so a row never leaves half a tooth at a line's end.
//
// A corner inserted on a segment moves in the export along its segment start's side
// direction. Where the segment's two points have the same side direction the beam edge
// it stands on moves the same way all along, and the export closes the rim around the
// corner by itself. Where they differ (a bend at either end) the edge's middle moves
// otherwise: the beam's triangle is split at the row's corners instead, so that beam and
// tooth share them and the thickened wall stays closed.

namespace SupportGen {

namespace {

// A line point this close to a base start or end is that place; the tip corner H is set
// down once the walk comes this close.
constexpr double Snap = 0.001;
// Top teeth keep at least this much between one base's end and the next base's start.
constexpr double LeastTopGap = 0.001;
// A row needing more periods than this on one line is refused: its period is too small
// to be meant.
constexpr double MostPeriodsPerLine = 1e6;
// A body shorter than this between beam and foot has no height of its own there.
constexpr double NoBodyHeight = 0.001;
// The tip that lands on the surface's own height keeps this much below it.
constexpr double BelowSurface = 0.001;

using Node = SupportLine::Node;
using ToothCorner = SupportLine::ToothCorner;

Point3d at(const Point2D &xy, double z)
{
    return {xy.x, xy.y, z};
}

// One row of teeth along one line. Top and bottom rows differ in their heights, in where a
// row may run and in the winding of a tooth; the walk is the same.
class ToothRow
{
public:
    ToothRow(SupportLine &wall, const WallGround *ground, bool bottom, double period,
             std::vector<SupportLine::EdgeCorner> &inserted)
        : m_wall(wall), m_ground(ground), m_bottom(bottom), m_period(period),
          m_tipOffset((wall.teethBaseWidth() - wall.teethTipWidth()) / 2), m_inserted(inserted)
    {
    }

    void walkLine(Node *first);

private:
    enum class Place { Start, G, H, End };

    double baseHeight(const BaseLinePoint *p) const;
    double topTipHeight(const Point2D &xy, const Node *segmentEnd) const;
    double bottomTipHeight(const Point2D &xy, const Node *q, const Node *r, double along) const;
    bool skipsSegment(const Node *q, const Node *r) const;
    double placeDistance() const;
    void openAt(const ToothCorner &corner);
    void walkSegment(Node *q, Node *r, double s0, double s1);
    void setTip(Node *q, Node *r, double s0, double s1, double e);
    void closeAt(const ToothCorner &corner);
    void drop();

    SupportLine &m_wall;
    const WallGround *m_ground;
    bool m_bottom;
    double m_period;
    double m_tipOffset;
    // The open period: its start distance along the row and the next place to set down.
    double m_start = 0;
    Place m_next = Place::Start;
    std::vector<ToothCorner> m_base;
    ToothCorner m_g{}, m_h{};
    std::vector<SupportLine::EdgeCorner> &m_inserted;
};

double ToothRow::baseHeight(const BaseLinePoint *p) const
{
    const double t = p->topZ(), f = p->bottomZ();
    const double b = m_wall.beamWidth(), h = m_wall.baseHeight();
    const bool noBody = t - f + b < NoBodyHeight;
    if (m_bottom)
        return noBody ? f - h + (t - f + 2 * h) / 3 : f - b;
    if (f > 0 && noBody)
        return t + h - (t - f + 2 * h) / 3;
    if (f <= 0 && t < 0)
        return (t + h) / 2;
    return t + b;
}

// The surface plus the tip depth; for a corner not under the surface, from the point that
// ends its segment and from the last base point.
double ToothRow::topTipHeight(const Point2D &xy, const Node *segmentEnd) const
{
    const double h = m_wall.baseHeight(), inside = m_wall.teethTipInside();
    const double z = m_ground->surfaceHeightAt(at(xy, 0)) + h + inside;
    if (z >= -h || m_base.empty())
        return z;
    const ToothCorner &last = m_base.back();
    const BaseLinePoint *n = segmentEnd->item();
    if (n->topZ() - n->bottomZ() + m_wall.beamWidth() < NoBodyHeight)
        return last.point.z + (2 * h + n->topZ() - n->bottomZ()) / 3;
    const double aboveLast = m_ground->surfaceHeightAt(last.point) + h + inside;
    return aboveLast < 0 ? last.point.z + m_wall.teethHeight() : aboveLast;
}

// The object below the corner less the tip depth, or the base height there when there is
// none; never above the surface.
double ToothRow::bottomTipHeight(const Point2D &xy, const Node *q, const Node *r, double along) const
{
    const double meanTop = (q->item()->topZ() + r->item()->topZ()) / 2;
    double z = m_ground->objectHeightBelow(at(xy, 0), meanTop, -1);
    if (z < 0) {
        const double bq = baseHeight(q->item()), br = baseHeight(r->item());
        z = bq + (br - bq) * along;
    }
    const double surface = m_ground->surfaceHeightAt(at(xy, 0)) + m_wall.baseHeight();
    if (surface > 0 && surface < z)
        z = surface - BelowSurface;
    if (z > m_wall.teethTipInside())
        z -= m_wall.teethTipInside();
    return z;
}

bool ToothRow::skipsSegment(const Node *q, const Node *r) const
{
    return m_bottom && (r->item()->bottomZ() < 0 || baseHeight(q->item()) < 0);
}

double ToothRow::placeDistance() const
{
    switch (m_next) {
    case Place::Start:
        return m_start;
    case Place::G:
        return m_start + m_tipOffset;
    case Place::H:
        return m_start + m_tipOffset + m_wall.teethTipWidth();
    case Place::End:
        break;
    }
    return m_start + m_wall.teethBaseWidth();
}

void ToothRow::openAt(const ToothCorner &corner)
{
    m_base.assign(1, corner);
    m_next = Place::G;
}

void ToothRow::closeAt(const ToothCorner &corner)
{
    m_base.push_back(corner);
    // A corner still not placed in height takes the base's first point's.
    for (ToothCorner *tip : {&m_g, &m_h})
        if (tip->point.z < -m_wall.baseHeight())
            tip->point.z = m_base.front().point.z;
    if (m_bottom)
        m_wall.fanBottomTooth(m_base, m_g, m_h);
    else
        m_wall.fanTopTooth(m_base, m_g, m_h);
    drop();
    m_start += m_period;
}

void ToothRow::drop()
{
    m_base.clear();
    m_next = Place::Start;
}

void ToothRow::setTip(Node *q, Node *r, double s0, double s1, double e)
{
    const double along = s1 > s0 ? (e - s0) / (s1 - s0) : 0;
    const Point2D &xq = *q->item()->position(), &xr = *r->item()->position();
    const Point2D xy = xq + (xr - xq) * along;
    if (m_next == Place::G) {
        const double z = m_bottom ? bottomTipHeight(xy, q, r, along) : topTipHeight(xy, r);
        m_g = {at(xy, z), q->item()};
        m_next = Place::H;
        return;
    }
    double z = m_bottom ? bottomTipHeight(xy, q, r, along) : topTipHeight(xy, r);
    if (!m_bottom && z < -m_wall.baseHeight())
        z = m_g.point.z;
    m_h = {at(xy, z), q->item()};
    m_next = Place::End;
}

void ToothRow::walkSegment(Node *q, Node *r, double s0, double s1)
{
    BaseLinePoint *pq = q->item(), *pr = r->item();
    const double hq = baseHeight(pq), hr = baseHeight(pr);
    const Point2D &xq = *pq->position(), &xr = *pr->position();
    bool endUsed = false;
    for (;;) {
        const double e = placeDistance();
        if (m_next == Place::G || m_next == Place::H) {
            if (!(e <= s1 + (m_next == Place::H ? Snap : 0)))
                break;
            setTip(q, r, s0, s1, e);
            continue;
        }
        if (!(e <= s1 + Snap))
            break;
        ToothCorner corner{at(xr, hr), pr};
        if (std::fabs(e - s1) > Snap) {
            const double along = s1 > s0 ? (e - s0) / (s1 - s0) : 0;
            corner = {at(xq + (xr - xq) * along, hq + (hr - hq) * along), pq};
            m_inserted.push_back({pq, pr, at(xq, hq), at(xr, hr), corner.point});
        } else {
            endUsed = true;
        }
        if (m_next == Place::Start)
            openAt(corner);
        else
            closeAt(corner);
    }
    if (m_next != Place::Start && !endUsed)
        m_base.push_back({at(xr, hr), pr});
}

void ToothRow::walkLine(Node *first)
{
    double s = 0;
    bool restart = false;
    m_start = 0;
    if (!m_bottom || first->item()->bottomZ() > 0)
        openAt({at(*first->item()->position(), baseHeight(first->item())), first->item()});
    for (Node *q = first; q->next(); q = q->next()) {
        Node *r = q->next();
        if (skipsSegment(q, r)) {
            drop();
            restart = true;
            continue;
        }
        if (restart) {
            // The run's first point opens the period but is not part of its base.
            s = 0;
            m_start = 0;
            m_base.clear();
            m_next = Place::G;
            restart = false;
        }
        const double d = BaseLineNodes::distanceXY(q, r);
        walkSegment(q, r, s, s + d);
        s += d;
    }
}

} // namespace

bool SupportLine::toothPeriodIsUsable(double period, const char *row) const
{
    bool usable = std::isfinite(period) && period > 0;
    for (std::size_t line = 0; usable && line < m_baseLines.size(); ++line)
        usable = m_lineLengths[line] / period <= MostPeriodsPerLine;
    if (!usable) {
        VLOG_AT(VLOG::Warn) << "Wall support: teeth interval " << m_teethInterval << " with base width "
                            << m_teethBaseWidth << " gives no usable period; no " << row << " teeth built";
    }
    return usable;
}

int SupportLine::buildTopTeeth()
{
    if (m_teethBaseWidth < m_teethTipWidth)
        m_teethBaseWidth = m_teethTipWidth;
    const double period = std::max(m_teethInterval, m_teethBaseWidth + LeastTopGap);
    if (m_baseLines.empty() || !toothPeriodIsUsable(period, "top"))
        return 0;
    std::vector<EdgeCorner> inserted;
    for (std::size_t line = 0; line < m_baseLines.size(); ++line)
        if (isLatticeLine(line))
            ToothRow(*this, m_surface, false, period, inserted).walkLine(m_baseLines[line]);
    splitBeamEdges(inserted);
    return 0;
}

int SupportLine::buildBottomTeeth()
{
    if (m_baseLines.empty() || !toothPeriodIsUsable(m_teethInterval, "bottom"))
        return 0;
    std::vector<EdgeCorner> inserted;
    for (std::size_t line = 0; line < m_baseLines.size(); ++line)
        if (isLatticeLine(line))
            ToothRow(*this, m_surface, true, m_teethInterval, inserted).walkLine(m_baseLines[line]);
    splitBeamEdges(inserted);
    return 0;
}

namespace {

SlaTriangle *weldTooth(const ToothCorner &p, const ToothCorner &q, const ToothCorner &r)
{
    return SupportLine::weldTeethTriangle(p.point, q.point, r.point, p.column, q.column, r.column);
}

} // namespace

void SupportLine::fanTopTooth(const std::vector<ToothCorner> &base, const ToothCorner &g, const ToothCorner &h)
{
    SlaTriangle *last = nullptr;
    int lastFlank = 0; // the edge slot of the second flank in the last triangle
    if (SlaTriangle *t = weldTooth(base[0], h, g)) {
        t->setFlag1(true);
        t->setFlag2(true);
        m_triangles.push_back(t);
        last = t;
    }
    for (std::size_t i = 1; i < base.size(); ++i)
        if (SlaTriangle *t = weldTooth(base[i - 1], base[i], h)) {
            m_triangles.push_back(t);
            last = t;
            lastFlank = 1;
        }
    if (last && lastFlank == 1)
        last->setFlag1(true);
    else if (last)
        last->setFlag0(true);
}

void SupportLine::fanBottomTooth(const std::vector<ToothCorner> &base, const ToothCorner &g, const ToothCorner &h)
{
    SlaTriangle *last = nullptr;
    if (SlaTriangle *t = weldTooth(base[0], g, h)) {
        t->setFlag0(true);
        t->setFlag1(true);
        m_triangles.push_back(t);
        last = t;
    }
    for (std::size_t i = 1; i < base.size(); ++i)
        if (SlaTriangle *t = weldTooth(base[i], base[i - 1], h)) {
            m_triangles.push_back(t);
            last = t;
        }
    if (last)
        last->setFlag2(true);
}

} // namespace SupportGen

namespace SupportGen {

namespace {

using VertexPair = std::pair<const SlaVertex *, const SlaVertex *>;

VertexPair unordered(const SlaVertex *a, const SlaVertex *b)
{
    return std::minmax(a, b);
}

bool sameSideDirection(const BaseLinePoint *p, const BaseLinePoint *q)
{
    const Point2D *a = p->offsetPosition(), *b = q->offsetPosition();
    return a && b && std::fabs(a->x - b->x) < 1e-9 && std::fabs(a->y - b->y) < 1e-9;
}

bool edgeFlag(const SlaTriangle &t, int slot)
{
    return slot == 0 ? t.flag0() : slot == 1 ? t.flag1() : t.flag2();
}

// One beam edge to split: its end vertices and the corners inside it, in order from `from`.
struct EdgeSplit
{
    SlaVertex *from, *to;
    std::vector<SlaVertex *> inside;
};

// The splits of the corners on edges between points of different side directions. The row
// sets corners down in walk order, so those of one segment come together and in order.
std::vector<EdgeSplit> splitsNeeded(const std::vector<SupportLine::EdgeCorner> &corners)
{
    std::vector<EdgeSplit> splits;
    for (const SupportLine::EdgeCorner &c : corners) {
        if (sameSideDirection(c.from, c.to))
            continue;
        SlaVertex *a = c.from->findVertex(c.fromEnd), *b = c.to->findVertex(c.toEnd);
        SlaVertex *inside = c.from->findVertex(c.corner);
        if (!a || !b || !inside)
            continue;
        if (splits.empty() || splits.back().from != a || splits.back().to != b)
            splits.push_back({a, b, {}});
        splits.back().inside.push_back(inside);
    }
    return splits;
}

} // namespace

void SupportLine::splitBeamEdges(const std::vector<EdgeCorner> &corners)
{
    const std::vector<EdgeSplit> splits = splitsNeeded(corners);
    if (splits.empty())
        return;
    // The whole edges to find, and the pieces they are cut into: a piece that a tooth's
    // base already uses is inside the sheet and loses the edge's outline flag.
    std::vector<std::pair<VertexPair, std::size_t>> wholes;
    std::vector<VertexPair> pieces;
    for (std::size_t i = 0; i < splits.size(); ++i) {
        const EdgeSplit &split = splits[i];
        wholes.emplace_back(unordered(split.from, split.to), i);
        const SlaVertex *previous = split.from;
        for (const SlaVertex *v : split.inside) {
            pieces.push_back(unordered(previous, v));
            previous = v;
        }
        pieces.push_back(unordered(previous, split.to));
    }
    std::sort(wholes.begin(), wholes.end());
    std::sort(pieces.begin(), pieces.end());
    std::vector<VertexPair> usedPieces;
    std::vector<std::pair<std::size_t, int>> holders; // triangle and edge slot per split
    std::vector<int> holderCount(splits.size(), 0);
    holders.assign(splits.size(), {0, 0});
    for (std::size_t t = 0; t < m_triangles.size(); ++t)
        for (int slot = 0; slot < 3; ++slot) {
            const VertexPair edge = unordered(m_triangles[t]->vertex(slot), m_triangles[t]->vertex((slot + 1) % 3));
            if (std::binary_search(pieces.begin(), pieces.end(), edge))
                usedPieces.push_back(edge);
            const auto whole = std::lower_bound(wholes.begin(), wholes.end(), std::make_pair(edge, std::size_t(0)));
            if (whole != wholes.end() && whole->first == edge) {
                holders[whole->second] = {t, slot};
                ++holderCount[whole->second];
            }
        }
    std::sort(usedPieces.begin(), usedPieces.end());
    for (std::size_t i = 0; i < splits.size(); ++i)
        if (holderCount[i] == 1)
            splitTriangleEdge(holders[i].first, holders[i].second, splits[i].from, splits[i].inside, usedPieces);
}

void SupportLine::splitTriangleEdge(std::size_t index, int slot, const SlaVertex *from,
                                    const std::vector<SlaVertex *> &inside, const std::vector<VertexPair> &covered)
{
    SlaTriangle *whole = m_triangles[index];
    SlaVertex *start = whole->vertex(slot), *end = whole->vertex((slot + 1) % 3), *apex = whole->vertex((slot + 2) % 3);
    std::vector<SlaVertex *> chain{start};
    if (start == from)
        chain.insert(chain.end(), inside.begin(), inside.end());
    else
        chain.insert(chain.end(), inside.rbegin(), inside.rend());
    chain.push_back(end);
    const bool outline = edgeFlag(*whole, slot);
    for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
        auto *piece = new SlaTriangle(chain[k], chain[k + 1], apex);
        piece->setFlag0(outline
                        && !std::binary_search(covered.begin(), covered.end(), unordered(chain[k], chain[k + 1])));
        piece->setFlag1(k + 2 == chain.size() && edgeFlag(*whole, (slot + 1) % 3));
        piece->setFlag2(k == 0 && edgeFlag(*whole, (slot + 2) % 3));
        piece->setFlag5(whole->flag5());
        if (k == 0)
            m_triangles[index] = piece;
        else
            m_triangles.push_back(piece);
    }
    delete whole;
}

} // namespace SupportGen
