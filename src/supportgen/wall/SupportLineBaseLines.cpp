#include "SupportLine.h"

#include "BaseLinePoint.h"
#include "BaseLineNodes.h"
#include "VLOG.h"
#include "WallGround.h"

#include <cmath>

namespace SupportGen {

namespace {

// Two turn directions this close count as going straight on.
constexpr double StraightOn = 1e-5;
// The foot beside a change between platform and object is lifted over this many
// thicknesses of path on the platform side.
constexpr double TakeOverThicknesses = 1.3;

bool allFinite(const std::vector<Point2D> &polyline)
{
    for (const Point2D &p : polyline)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return true;
}

double polylineLength(const std::vector<Point2D> &polyline)
{
    double length = 0;
    for (std::size_t i = 1; i < polyline.size(); ++i)
        length += std::hypot(polyline[i].x - polyline[i - 1].x, polyline[i].y - polyline[i - 1].y);
    return length;
}

Point2D rightOf(const Point2D &u)
{
    return {u.y, -u.x};
}

// The unit bisector of the turn from direction d to direction u, on the right of travel.
Point2D turnSide(const Point2D &d, const Point2D &u)
{
    const Point2D t = u - d;
    const double length = std::hypot(t.x, t.y);
    if (length < StraightOn)
        return rightOf(u);
    const Point2D side = t * (1 / length);
    return u.x * d.y - u.y * d.x < 0 ? side * -1.0 : side;
}

Point3d atPlatform(const SupportLine::Node *node)
{
    const Point2D *xy = node->item()->position();
    return {xy->x, xy->y, 0};
}

} // namespace

void SupportLine::addBaseLines(const std::vector<Point2D> &polyline)
{
    if (!allFinite(polyline)) {
        VLOG_AT(VLOG::Warn) << "Wall support: a base line with a point that is not finite is refused";
        return;
    }
    if (m_role == 2 || m_role == 3)
        m_sourcePolyline = polyline;
    addLine(polyline);
}

void SupportLine::rebuildBaseLineFromPoints()
{
    addLine(m_sourcePolyline);
}

void SupportLine::addLine(const std::vector<Point2D> &polyline)
{
    if (polyline.size() < 2)
        return;
    const double closest = m_halfBaseDiamondWidth / 10;
    Node *first = BaseLineNodes::newNode(polyline.front());
    Node *lastTaken = first;
    for (std::size_t i = 1; i < polyline.size(); ++i) {
        const Point2D *taken = lastTaken->item()->position();
        const double dx = polyline[i].x - taken->x, dy = polyline[i].y - taken->y;
        if (dx * dx + dy * dy > closest * closest)
            lastTaken = BaseLineNodes::insertAfter(lastTaken, polyline[i]);
    }
    if (lastTaken == first) {
        BaseLineNodes::deleteLine(first);
        return;
    }
    m_baseLines.push_back(first);
    m_lineLengths.push_back(polylineLength(polyline));
}

bool SupportLine::isLongLine(std::size_t line) const
{
    return m_lineLengths[line] >= m_halfBaseDiamondWidth;
}

int SupportLine::computeSideDirections()
{
    for (std::size_t line = 0; line < m_baseLines.size(); ++line) {
        if (!isLongLine(line))
            continue;
        Node *first = m_baseLines[line];
        first->item()->setOffsetPosition(rightOf(BaseLineNodes::directionXY(first, first->next())));
        for (Node *node = first->next(); node; node = node->next()) {
            const Point2D incoming = BaseLineNodes::directionXY(node->previous(), node);
            const Point2D side =
                node->next() ? turnSide(incoming, BaseLineNodes::directionXY(node, node->next())) : rightOf(incoming);
            node->item()->setOffsetPosition(side);
        }
    }
    return 0;
}

int SupportLine::computePointHeights()
{
    if (!m_surface) {
        VLOG_AT(VLOG::Warn) << "Wall support: no surface to measure the base lines' heights against";
        return 0;
    }
    for (std::size_t line = 0; line < m_baseLines.size(); ++line)
        if (isLongLine(line))
            computeLineHeights(m_baseLines[line]);
    return 0;
}

// The point's top from the surface above it; where the surface is not above it, from the
// outline crossing of the line square to the base line there, else from the surface's
// lowest corner.
double SupportLine::topAt(const Node *node) const
{
    const Point3d p = atPlatform(node);
    const double above = m_surface->surfaceHeightAt(p);
    if (above >= -m_baseHeight)
        return above;
    double height = m_surface->boundsMin().z;
    const Node *neighbour = node->previous() ? node->previous() : node->next();
    if (neighbour) {
        const Point3d n = atPlatform(neighbour);
        const Point3d across(-(p.y - n.y), p.x - n.x, 0);
        Point3d crossing;
        if (m_surface->outlineSegmentIntersection(p, across, crossing))
            height = crossing.z;
    }
    return height - m_baseHeight;
}

// The bottom of the body: the object below plus the base height, or a value <= 0 where
// the wall reaches the platform.
double SupportLine::footAt(const Node *node, double top) const
{
    const Point3d p = atPlatform(node);
    double foot = m_surface->objectHeightBelow(p, top, -1);
    if (foot < 0)
        foot = m_surface->objectHeightBelowAt(p, m_thickness, top);
    return foot > 0 ? foot + m_baseHeight : foot;
}

void SupportLine::computeLineHeights(Node *first)
{
    const double takeOver = TakeOverThicknesses * m_thickness;
    bool previousOnObject = false;
    for (Node *node = first; node; node = node->next()) {
        BaseLinePoint *point = node->item();
        BaseLinePoint *previous = node->previous() ? node->previous()->item() : nullptr;
        const double top = topAt(node);
        point->setTopZ(top);
        const double foot = footAt(node, top);
        if (previous && foot > 0 && previous->bottomZ() < 0)
            previous->setFlag8(true);
        if (previous && foot <= 0 && previous->bottomZ() > 0)
            point->setFlag8(true);
        if (!node->next()) {
            if (foot > 0) {
                if (previous && previous->bottomZ() < 0)
                    previous->setBottomZ(foot);
                point->setBottomZ(foot);
            } else if (previous && previous->bottomZ() > 0) {
                point->setBottomZ(previous->bottomZ());
            }
            return;
        }
        if (previous && foot > 0 && !previousOnObject)
            takeOverBackward(node, foot, takeOver);
        else if (previous && foot < 0 && previousOnObject)
            takeOverForward(node, previous->bottomZ(), takeOver);
        if (foot > 0)
            point->setBottomZ(foot);
        previousOnObject = foot > 0;
    }
}

// The platform points before the node, up to the take-over distance, stand on the object
// at its height.
void SupportLine::takeOverBackward(Node *node, double bottom, double distance) const
{
    Node *set = node->previous();
    set->item()->setBottomZ(bottom);
    double path = BaseLineNodes::distanceXY(node, set);
    while (path < distance && set->previous()) {
        Node *before = set->previous();
        before->item()->setBottomZ(bottom);
        path += BaseLineNodes::distanceXY(before, set);
        set = before;
    }
}

// The node and the platform points after it, up to the take-over distance, keep the
// object's height of the point before.
void SupportLine::takeOverForward(Node *node, double bottom, double distance) const
{
    node->item()->setBottomZ(bottom);
    double path = BaseLineNodes::distanceXY(node, node->previous());
    Node *set = node;
    while (path < distance && set->next()) {
        Node *after = set->next();
        after->item()->setBottomZ(bottom);
        path += BaseLineNodes::distanceXY(after, set);
        set = after;
    }
}

} // namespace SupportGen
