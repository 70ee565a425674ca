#include "HoleNode.h"

#include "StlVertex.h"

// Node updates. A corner whose two neighbours name one vertex is the tip of a spike, a
// zero-width sliver that no ear clipping can use: the spike is cut back to where its two
// sides part, and the corner there is evaluated instead.

namespace {

// Nearly straight corners and nearly closed spikes are never ears.
constexpr double StraightCosine = 0.999999;

bool isSpikeTip(const HoleNode *node) { return node->prev()->point() == node->next()->point(); }

// Walks outward from the tip while both sides name the same vertices; the nodes strictly
// between the last such pair's left node and the node after its right node are freed and
// the left node is linked onward. Null when the two sides meet (a back-and-forth ring),
// with nothing changed.
HoleNode *cutSpike(HoleNode *tip)
{
    HoleNode *left = tip;
    HoleNode *right = tip;
    for (;;) {
        HoleNode *outerLeft = left->prev();
        HoleNode *outerRight = right->next();
        if (outerLeft == outerRight || outerLeft == right)
            return nullptr;
        if (outerLeft->point() != outerRight->point())
            break;
        left = outerLeft;
        right = outerRight;
    }
    HoleNode *after = right->next();
    for (HoleNode *n = left->next(); n != after;) {
        HoleNode *following = n->next();
        delete n;
        n = following;
    }
    left->linkTo(after);
    return left;
}

// The unit incoming and outgoing directions at the node, flattened across m when m is given.
void cornerDirections(const HoleNode &node, const Point3d *m, Point3d &in, Point3d &out)
{
    const Point3d p = node.position();
    in = p - node.prev()->position();
    out = node.next()->position() - p;
    if (m) {
        in.removeComponentAlong(*m);
        out.removeComponentAlong(*m);
    }
    in.normalize();
    out.normalize();
}

} // namespace

void HoleNode::addShare()
{
    if (!m_share)
        m_share = HoleShare::startAtZero();
    ++*m_share;
}

void HoleNode::evaluate()
{
    Point3d m;
    m_vertex->averageNormal(m);
    Point3d in, out;
    cornerDirections(*this, &m, in, out);
    m_cosine = -in.dot(out);
    m_reflex = !(in.cross(out).dot(m) >= 0 && std::fabs(m_cosine) <= StraightCosine);
}

void HoleNode::evaluateWithNormal(const Point3d &n)
{
    Point3d in, out;
    cornerDirections(*this, nullptr, in, out);
    m_cosine = -in.dot(out);
    m_reflex = in.cross(out).dot(n) < 0;
}

HoleNode *HoleNode::update()
{
    HoleNode *node = isSpikeTip(this) ? cutSpike(this) : this;
    if (node)
        node->evaluate();
    return node;
}

HoleNode *HoleNode::updateWithNormal(const Point3d &n)
{
    HoleNode *node = isSpikeTip(this) ? cutSpike(this) : this;
    if (node)
        node->evaluateWithNormal(n);
    return node;
}
