#include "SupportLine.h"

#include "BaseLineNodes.h"
#include "BaseLinePoint.h"
#include "VLOG.h"

#include <algorithm>
#include <cmath>

// Resampling lays the repeating pattern of the diamond lattice onto a base line. From the
// first point a solid end piece (the shortest of link width, thickness and beam width)
// leads to the start point; from there the line is cut into n cells of equal length, each
// with a link start half a link width past its boundary, a link end half a link width
// before the next boundary and that boundary, the traced points in between kept as corners;
// the last cell is cut back so that a solid end piece remains before the last point.
//
// Points are inserted where a pattern distance falls inside a segment; an existing point
// within eps of one is moved onto it instead, and one within eps of the point before it is
// dropped, so that no panel is thinner than eps. The steps: startPoint, layCells,
// trimEndPiece, driven by SupportLine::resampleLine.

namespace SupportGen {

namespace {

using Node = SupportLine::Node;
using namespace BaseLineNodes;

// The distances of one cell's pattern, from its boundary.
enum Target { LinkStart, LinkEnd, Boundary };

struct Pattern
{
    double endPiece;  // e
    double eps;       // snapping and dropping distance
    double linkWidth;
    double cell;      // cellLength
    std::size_t mostInserted;

    double distanceOf(Target t) const
    {
        return t == LinkStart ? linkWidth / 2 : t == LinkEnd ? cell - linkWidth / 2 : cell;
    }
};

// An end piece of at least 1.5 e keeps its point, moved; a shorter one loses it.
constexpr double KeptPieceFactor = 1.5;

void setTargetFlag(BaseLinePoint *p, Target t)
{
    if (t == LinkStart)
        p->setFlag2(true);
    else if (t == LinkEnd)
        p->setFlag1(true);
    else
        p->setFlag3(true);
}

void clearPatternFlags(BaseLinePoint *p)
{
    p->setFlag1(false);
    p->setFlag2(false);
    p->setFlag3(false);
    p->setFlag4(false);
    p->setFlag5(false);
    p->setFlag6(false);
    p->setFlag7(false);
    p->setFlag8(false);
}

// The segment first to the node after `node`, walked from `node` that lies `d` along
// the line: the first point more than e along keeps its place (moved back onto e) when
// its segment is long, else the point at the segment's end becomes the start point.
Node *trimStartPiece(Node *first, Node *node, double d, double e)
{
    for (Node *next = node->next(); next; next = node->next()) {
        const double segment = distanceXY(node, next);
        if (d + segment > e) {
            removeBetween(first, node);
            if (segment >= KeptPieceFactor * e) {
                moveToward(node, next, e - d);
                return node;
            }
            removeNode(node);
            return next;
        }
        d += segment;
        node = next;
    }
    return first;
}

Node *startPoint(Node *first, const Pattern &pattern)
{
    Node *second = first->next();
    const double d = distanceXY(first, second);
    if (d < pattern.endPiece)
        return trimStartPiece(first, second, d, pattern.endPiece);
    if (d < pattern.linkWidth)
        return second;
    const Point2D at = *first->item()->position() + directionXY(first, second) * pattern.endPiece;
    Node *inserted = insertAfter(first, at);
    inserted->item()->setFlag2(true);
    return inserted;
}

// The walk of layCells: the point last placed, the distance since the last boundary and
// the next target of the cell.
struct CellWalk
{
    Node *current;
    double sinceBoundary = 0;
    Target next = LinkStart;
    std::size_t inserted = 0;

    void passTarget()
    {
        if (next == Boundary) {
            sinceBoundary = 0;
            next = LinkStart;
        } else {
            next = Target(next + 1);
        }
    }
};

// Places the targets the segment from walk.current to p reaches. false when the walk ran
// out of its budget of inserted points.
bool placeTargets(CellWalk &walk, Node *p, double d, const Pattern &pattern)
{
    const Point2D u = directionXY(walk.current, p);
    for (;;) {
        const double t = pattern.distanceOf(walk.next);
        const double reach = walk.sinceBoundary + d;
        const Point2D at = *walk.current->item()->position() + u * (t - walk.sinceBoundary);
        if (reach > t + pattern.eps) {
            if (++walk.inserted > pattern.mostInserted)
                return false;
            Node *inserted = insertAfter(walk.current, at);
            setTargetFlag(inserted->item(), walk.next);
            d -= t - walk.sinceBoundary;
            walk.sinceBoundary = t;
            walk.current = inserted;
            walk.passTarget();
        } else if (std::fabs(reach - t) < pattern.eps) {
            *p->item()->position() = at;
            setTargetFlag(p->item(), walk.next);
            walk.sinceBoundary = t;
            walk.passTarget();
            return true;
        } else {
            walk.sinceBoundary = reach;
            return true;
        }
    }
}

bool layCells(Node *start, const Pattern &pattern)
{
    CellWalk walk{start};
    for (Node *p = start->next(); p;) {
        clearPatternFlags(p->item());
        const double d = distanceXY(walk.current, p);
        if (d < pattern.eps && p->next()) {
            Node *next = p->next();
            removeNode(p);
            p = next;
            continue;
        }
        if (d > 0 && !placeTargets(walk, p, d, pattern))
            return false;
        walk.current = p;
        p = p->next();
    }
    return true;
}

Node *lastNode(Node *node)
{
    while (node->next())
        node = node->next();
    return node;
}

// The mirror of the start piece, walking back from the last point; the start point is
// never moved or dropped.
void trimEndPiece(Node *start, Node *last, double e)
{
    Node *node = last->previous();
    double d = distanceXY(node, last);
    if (d >= e)
        return;
    while (node != start) {
        Node *before = node->previous();
        const double segment = distanceXY(before, node);
        if (d + segment > e) {
            removeBetween(node, last);
            if (segment >= KeptPieceFactor * e)
                moveToward(node, before, e - d);
            else
                removeNode(node);
            return;
        }
        d += segment;
        node = before;
    }
}

bool positiveFinite(double v)
{
    return std::isfinite(v) && v > 0;
}

} // namespace

int SupportLine::cellCount(double length) const
{
    const double whole = std::floor(length / m_halfBaseDiamondWidth);
    if (!(whole <= MostCells))
        return 0;
    // A cell at least: the raise to 1.05 x the link width can make the half width longer
    // than the line.
    int cells = std::max(1, int(whole));
    if (m_halfBaseDiamondWidth < length - whole * m_halfBaseDiamondWidth)
        ++cells;
    return cells;
}

int SupportLine::resampleBaseLines()
{
    for (std::size_t line = 0; line < m_baseLines.size(); ++line)
        if (isLongLine(line))
            resampleLine(line);
    return 0;
}

void SupportLine::resampleLine(std::size_t line)
{
    const double length = m_lineLengths[line];
    const double endPiece = std::min({m_linkWidth, m_thickness, m_beamWidth});
    if (!positiveFinite(endPiece) || !std::isfinite(m_linkWidth)) {
        VLOG_AT(VLOG::Warn) << "Wall support: link width " << m_linkWidth << ", thickness " << m_thickness
                            << " or beam width " << m_beamWidth
                            << " is not a positive length; the base line is left without lattice";
        return;
    }
    m_halfBaseDiamondWidth = std::max(m_halfBaseDiamondWidth, 1.05 * m_linkWidth);
    const int cells = cellCount(length);
    if (cells == 0) {
        VLOG_AT(VLOG::Warn) << "Wall support: a base line of " << length << " mm needs more than " << MostCells
                            << " cells; it is left without lattice";
        return;
    }
    m_cellLength = length / cells;
    Pattern pattern;
    pattern.endPiece = endPiece;
    pattern.eps = std::min(m_linkWidth / 5, 0.01);
    pattern.linkWidth = m_linkWidth;
    pattern.cell = m_cellLength;
    pattern.mostInserted = 3 * (std::size_t(cells) + 2);
    Node *first = m_baseLines[line];
    Node *start = startPoint(first, pattern);
    start->item()->setFlag0(true);
    start->item()->setFlag3(true);
    if (!layCells(start, pattern)) {
        VLOG_AT(VLOG::Warn) << "Wall support: the lattice pattern of a base line did not close; it stops early";
        return;
    }
    Node *last = lastNode(start);
    if (last != start) {
        trimEndPiece(start, last, pattern.endPiece);
        last->previous()->item()->setFlag0(true);
    }
}

} // namespace SupportGen
