#pragma once

#include "Point2D.h"
#include "VLinkList.h"

namespace SupportGen {

class BaseLinePoint;

// The chain operations of a wall's base lines: open chains of nodes, each node owning the
// point it carries (BaseType::VLinkList itself never owns its item). Distances and
// directions are measured in XY.
namespace BaseLineNodes {

using Node = BaseType::VLinkList<BaseLinePoint>;

// A node with a new point at xy, linked to nothing.
Node *newNode(const Point2D &xy);
// A new node with a new point at xy, linked in after `node`; returns it.
Node *insertAfter(Node *node, const Point2D &xy);
// Unlinks the node and deletes it with its point.
void removeNode(Node *node);
// Deletes the nodes strictly between from and to (to after from) with their points.
void removeBetween(Node *from, Node *to);
// Deletes the node, every node after it and their points.
void deleteLine(Node *first);

double distanceXY(const Node *a, const Node *b);
// Whether the node is there and its column stands on the object (its foot above the
// platform).
bool standsOnObject(const Node *node);
// Whether `next` stands on the object and the straight edge from height zFrom at `from` to
// zTo at `to`, carried on to `next`, stays below the bottom beam under its foot there (from
// bottomZ - beamWidth): a run of platform panels beside it then ends at `to`.
bool passesUnderFootBeam(const Node *from, const Node *to, const Node *next, double zFrom, double zTo,
                         double beamWidth);
// The unit vector from a to b; zero when they coincide.
Point2D directionXY(const Node *a, const Node *b);
// Moves the node's point by `distance` along the direction to `towards`.
void moveToward(Node *node, const Node *towards, double distance);

} // namespace BaseLineNodes

} // namespace SupportGen
