/*
 * Builds a box as a graph of 8 corners, 12 edges and 6 faces linked by pointers, and finds the
 * edges and corners that faces share. Edges and faces register with their corners while being
 * built; then the faces get their edges, and last each edge looks up its faces. Elements are
 * compared by address, so the queries make sense only for faces of the same box.
 */
#include "BoxGizmo.h"

std::array<const BoxGizmo::Edge *, 3> BoxGizmo::Corner::edges() const
{
    return {edges_.at(0), edges_.at(1), edges_.at(2)};
}

BoxGizmo::Edge::Edge(Corner *first, Corner *second) : corners_{first, second}
{
    first->addEdge(this);
    second->addEdge(this);
}

// The name does not depend on which way the edge runs; an edge along none of the three axes gives
// an empty string.
QString BoxGizmo::Edge::axisName() const
{
    const Point3d d = corners_[1]->point() - corners_[0]->point();
    // A zero vector is parallel to everything, but an edge of a flat box
    // with no length has no axis.
    if (d.squaredLength() == 0)
        return QString();
    if (d.isParallel({1, 0, 0}))
        return QStringLiteral("X");
    if (d.isParallel({0, 1, 0}))
        return QStringLiteral("Y");
    if (d.isParallel({0, 0, 1}))
        return QStringLiteral("Z");
    return QString();
}

// Searching one end is enough, since a face with this edge touches both ends. Edge 0 starts at
// corner 0, which lies on faces 0, 1 and 2; faces 0 and 2 have the edge, so the count is 2.
int BoxGizmo::Edge::collectFaces()
{
    faces_ = {};
    int count = 0;
    for (const Face *face : corners_[0]->faces())
        if (face->hasEdge(this) && count < 2)
            faces_[count++] = face;
    return count;
}

BoxGizmo::Face::Face(Corner *c0, Corner *c1, Corner *c2, Corner *c3) : corners_{c0, c1, c2, c3}
{
    for (Corner *c : {c0, c1, c2, c3})
        c->addFace(this);
}

bool BoxGizmo::Face::hasEdge(const Edge *e) const
{
    for (const Edge *own : edges_)
        if (own == e)
            return true;
    return false;
}

namespace {

// The upper four corners are offsets from max, so the top face lies exactly
// at max.z whatever the rounding of max - min.
std::array<BoxGizmo::Corner, 8> makeCorners(const Point3d &min, const Point3d &max)
{
    const Point3d d = max - min;
    const Point3d dx(d.x, 0, 0), dy(0, d.y, 0), dxy(d.x, d.y, 0);
    const Point3d top = max - dxy;
    // The index bits give the position: 1 is the x side, 2 the y side, 4 the top. Corner 5 (4 + 1)
    // is therefore at max x, min y, max z.
    return {BoxGizmo::Corner(min),       BoxGizmo::Corner(min + dx),
            BoxGizmo::Corner(min + dy),  BoxGizmo::Corner(min + dxy),
            BoxGizmo::Corner(top),       BoxGizmo::Corner(top + dx),
            BoxGizmo::Corner(top + dy),  BoxGizmo::Corner(top + dxy)};
}

} // namespace

// The corners must be initialized before the edges and faces, which register with them. Each edge
// and face passes on its own address, so it has to be built in place in its array.
BoxGizmo::BoxGizmo(const Corner &minCorner, const Corner &maxCorner)
    : corners_(makeCorners(minCorner.point(), maxCorner.point()))
    , edges_{Edge(&corners_[0], &corners_[1]), Edge(&corners_[0], &corners_[2]),
             Edge(&corners_[1], &corners_[3]), Edge(&corners_[2], &corners_[3]),
             Edge(&corners_[4], &corners_[5]), Edge(&corners_[4], &corners_[6]),
             Edge(&corners_[5], &corners_[7]), Edge(&corners_[6], &corners_[7]),
             Edge(&corners_[0], &corners_[4]), Edge(&corners_[1], &corners_[5]),
             Edge(&corners_[2], &corners_[6]), Edge(&corners_[3], &corners_[7])}
    , faces_{Face(&corners_[0], &corners_[4], &corners_[5], &corners_[1]),
             Face(&corners_[0], &corners_[2], &corners_[6], &corners_[4]),
             Face(&corners_[0], &corners_[1], &corners_[3], &corners_[2]),
             Face(&corners_[7], &corners_[3], &corners_[1], &corners_[5]),
             Face(&corners_[7], &corners_[6], &corners_[2], &corners_[3]),
             Face(&corners_[7], &corners_[5], &corners_[4], &corners_[6])}
{
    const auto e = [this](int i) { return &edges_[i]; };
    faces_[0].setEdges(e(0), e(8), e(4), e(9));
    faces_[1].setEdges(e(1), e(10), e(5), e(8));
    faces_[2].setEdges(e(0), e(2), e(3), e(1));
    faces_[3].setEdges(e(11), e(2), e(9), e(6));
    faces_[4].setEdges(e(7), e(10), e(3), e(11));
    faces_[5].setEdges(e(6), e(4), e(5), e(7));
    faces_[0].setNormal({0, -1, 0});
    faces_[1].setNormal({-1, 0, 0});
    faces_[2].setNormal({0, 0, -1});
    faces_[3].setNormal({1, 0, 0});
    faces_[4].setNormal({0, 1, 0});
    faces_[5].setNormal({0, 0, 1});
    // Has to come after setEdges, because collectFaces asks each face for its edges.
    for (Edge &edge : edges_)
        edge.collectFaces();
}

namespace {

// Returns the first match in a's edge order, or null for opposite faces such as 0 and 4. Faces 0
// and 1 give edge 8.
const BoxGizmo::Edge *firstSharedEdge(const BoxGizmo::Face &a, const BoxGizmo::Face &b)
{
    for (int i = 0; i < 4; ++i)
        if (b.hasEdge(a.edge(i)))
            return a.edge(i);
    return nullptr;
}

} // namespace

// The result is 1 in every case; a pair without a common edge shows only as a null pointer. Faces
// 0, 1 and 2 give edges 8, 1 and 0.
int BoxGizmo::sharedEdges(const Face &a, const Face &b, const Face &c, const Edge *&ab,
                          const Edge *&bc, const Edge *&ca)
{
    ab = firstSharedEdge(a, b);
    bc = firstSharedEdge(b, c);
    ca = firstSharedEdge(c, a);
    return 1;
}

// Takes the edge shared by a and b and returns its first end that is also a corner of c. With c =
// face 2, a = face 0 and b = face 1, edge 8 runs from corner 0 to 4, and corner 0 is on face 2.
const BoxGizmo::Corner *BoxGizmo::commonCorner(const Face &c, const Face &a, const Face &b)
{
    const Edge *shared = firstSharedEdge(a, b);
    if (!shared)
        return nullptr;
    for (int end = 0; end < 2; ++end)
        for (int i = 0; i < 4; ++i)
            if (c.corner(i) == shared->corner(end))
                return shared->corner(end);
    return nullptr;
}
