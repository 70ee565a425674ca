/*
 * Builds, edits and measures doubly linked chains of base-line points. Each node is created
 * together with its point and deleted together with it, so callers never free a point separately.
 * Edits repair the links on both sides, while the caller keeps its own pointer to the first node
 * up to date.
 */
#include "BaseLineNodes.h"

#include "BaseLinePoint.h"

#include <cmath>
#include <memory>

namespace SupportGen {

namespace BaseLineNodes {

Node *newNode(const Point2D &xy)
{
    // The smart pointer frees the point if allocating the node throws; it lets go only once the
    // node exists.
    auto point = std::make_unique<BaseLinePoint>(xy);
    Node *node = new Node(point.get());
    point.release();
    return node;
}

Node *insertAfter(Node *node, const Point2D &xy)
{
    Node *inserted = newNode(xy);
    // The successor is read before node's next link is overwritten, otherwise the rest of the
    // chain would be lost.
    Node *next = node->next();
    inserted->setPrevious(node);
    inserted->setNext(next);
    node->setNext(inserted);
    if (next)
        next->setPrevious(inserted);
    return inserted;
}

void removeNode(Node *node)
{
    if (node->previous())
        node->previous()->setNext(node->next());
    if (node->next())
        node->next()->setPrevious(node->previous());
    delete node->item();
    delete node;
}

void removeBetween(Node *from, Node *to)
{
    // With a null `to`, everything after `from` is deleted.
    while (from->next() && from->next() != to)
        removeNode(from->next());
}

void deleteLine(Node *first)
{
    while (first) {
        Node *next = first->next();
        delete first->item();
        delete first;
        first = next;
    }
}

double distanceXY(const Node *a, const Node *b)
{
    const Point2D d = *b->item()->position() - *a->item()->position();
    return std::hypot(d.x, d.y);
}

bool standsOnObject(const Node *node)
{
    return node && node->item()->bottomZ() > 0;
}

bool passesUnderFootBeam(const Node *from, const Node *to, const Node *next, double zFrom, double zTo,
                         double beamWidth)
{
    if (!standsOnObject(next))
        return false;
    const double foot = next->item()->bottomZ();
    const double along = distanceXY(from, to);
    // Extends the edge's slope: heights 0 to 2 over a length of 4, with 2 more to next, give 3
    // there. With a foot at 5 and a beam width of 1, 3 is below 4 and the answer is true.
    // Coincident nodes have no slope, so zTo is used.
    const double atNext = along > 0 ? zTo + (zTo - zFrom) * distanceXY(to, next) / along : zTo;
    return atNext < foot - beamWidth;
}

Point2D directionXY(const Node *a, const Node *b)
{
    const double length = distanceXY(a, b);
    if (length == 0)
        return {};
    return (*b->item()->position() - *a->item()->position()) * (1 / length);
}

void moveToward(Node *node, const Node *towards, double distance)
{
    Point2D *p = node->item()->position();
    *p = *p + directionXY(node, towards) * distance;
}

} // namespace BaseLineNodes

} // namespace SupportGen
