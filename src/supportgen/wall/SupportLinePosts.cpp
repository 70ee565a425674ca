/*
 * Passes the building of a wall's end posts to a temporary WallPost, made in each call from
 * m_triangles, a fresh lattice() and the base height; the nodes are dereferenced for their points,
 * so none may be null.
 */
#include "SupportLine.h"

#include "WallPost.h"

namespace SupportGen {

void SupportLine::buildStartPost(Node *head, Node *firstJunction)
{
    const WallLattice q = lattice();
    WallPost(m_triangles, q, m_baseHeight).buildStartPost(head->item(), firstJunction->item());
}

void SupportLine::buildEndPostA(Node *end, Node *last, double endDistance)
{
    const WallLattice q = lattice();
    WallPost(m_triangles, q, m_baseHeight).buildEndPostA(end->item(), last->item(), endDistance);
}

void SupportLine::buildEndPostB(Node *end, Node *last, double endDistance)
{
    const WallLattice q = lattice();
    WallPost(m_triangles, q, m_baseHeight).buildEndPostB(end->item(), last->item(), endDistance);
}

} // namespace SupportGen
