#include "HoleLoop.h"

#include "HoleRingWalk.h"
#include "StlTriangle.h"
#include "StlVertex.h"

// The loop record, its building from boundary vertices, the reload of its node list from
// a ring, and the node updates that keep every corner's cosine and reflex flag current.

namespace {

// A corner turning less than this about the vertex normal is not an ear.
constexpr double ConvexTurn = 1e-6;

Point3d vertexNormal(const StlVertex &v)
{
    Point3d m;
    v.averageNormal(m);
    return m;
}

Point3d unitDirection(const Point3d &from, const Point3d &to)
{
    Point3d d = to - from;
    d.normalize();
    return d;
}

} // namespace

HoleLoop::HoleLoop(StlObject *owner) : m_owner(owner) {}

HoleLoop::~HoleLoop() { freeListedNodes(); }

void HoleLoop::setBox(const Point3d &min, const Point3d &max, double size)
{
    m_boxMin = min;
    m_boxMax = max;
    m_boxSize = size;
}

// One trip to the pool for the whole ring, as in building.
void HoleLoop::freeListedNodes()
{
    if (m_nodes.empty())
        return;
    for (HoleNode *n : m_nodes)
        if (n)
            n->~HoleNode();
    HoleNode::releaseRecords(m_nodes.size(), reinterpret_cast<void *const *>(m_nodes.data()));
    m_nodes.clear();
}

void HoleLoop::deleteNodes() { freeListedNodes(); }

void HoleLoop::deleteChain(HoleNode *start)
{
    if (start) {
        for (HoleNode *n = start->next(); n && n != start;) {
            HoleNode *following = n->next();
            delete n;
            n = following;
        }
        delete start;
    }
    m_nodes.clear();
}

void HoleLoop::collectPoints(std::vector<StlVertex *> &out) const
{
    forEachRingNode(firstNode(), [&out](HoleNode *n) { out.push_back(n->point()); });
}

void HoleLoop::setVerticesFlag(int f)
{
    for (HoleNode *n : m_nodes)
        n->point()->setFlags(f);
}

void HoleLoop::setFreeVerticesFlag(int f)
{
    for (HoleNode *n : m_nodes)
        if ((n->point()->flags() & 3) == 0)
            n->point()->setFlags(f);
}

// --- building -------------------------------------------------------------------

HoleNode *HoleLoop::appendNode(StlVertex *v, HoleNode *last)
{
    auto *node = new HoleNode(v);
    m_nodes.push_back(node);
    if (last)
        last->linkTo(node);
    return node;
}

// The cosines follow the boundary in building order: each corner's outgoing direction
// is flattened across its vertex normal, the very first one is taken as it is.
template <typename Sequence>
void HoleLoop::buildNodes(const Sequence &vertices, bool evaluate)
{
    const std::size_t n = vertices.size();
    if (n < 3)
        return;
    freeListedNodes();
    // One trip to the pool for the whole ring: reduction builds millions of small loops.
    // The list takes the blocks only once all are there (the pool takes none on failure).
    m_nodes.reserve(n);
    HoleNode::allocateRecords(n, reinterpret_cast<void **>(m_nodes.data()));
    m_nodes.resizeForOverwrite(n);
    for (std::size_t k = 0; k < n; ++k) {
        m_nodes[k] = new (m_nodes[k]) HoleNode(vertices[k]);
        if (k > 0)
            m_nodes[k - 1]->linkTo(m_nodes[k]);
    }
    m_nodes.back()->linkTo(m_nodes.front());
    if (!evaluate)
        return;

    const Point3d firstDirection = unitDirection(vertices[0]->position(), vertices[1]->position());
    Point3d previous = firstDirection;
    auto judge = [&previous](HoleNode *node, const Point3d &out, const Point3d &m) {
        node->setCosine(-previous.dot(out));
        node->setReflex(previous.cross(out).dot(m) < ConvexTurn);
    };
    for (std::size_t e = 1; e < n; ++e) {
        const Point3d m = vertexNormal(*vertices[e]);
        Point3d out = vertices[e + 1 < n ? e + 1 : 0]->position() - vertices[e]->position();
        out.removeComponentAlong(m);
        out.normalize();
        judge(m_nodes[e], out, m);
        previous = out;
    }
    judge(m_nodes[0], firstDirection, vertexNormal(*vertices[0]));
}

void HoleLoop::buildFromEdges(const std::vector<StlVertex *> &vertices) { buildNodes(vertices, true); }
void HoleLoop::buildFromEdges(const Chain &vertices) { buildNodes(vertices, true); }
void HoleLoop::buildFromPoints(const std::vector<StlVertex *> &vertices) { buildNodes(vertices, false); }
void HoleLoop::buildFromPoints(const Chain &vertices) { buildNodes(vertices, false); }

// --- reloading the node list ----------------------------------------------------------

void HoleLoop::unlinkAndDelete(HoleNode *node)
{
    HoleNode *before = node->prev();
    HoleNode *after = node->next();
    if (before)
        before->setNext(after);
    if (after)
        after->setPrev(before);
    delete node;
}

void HoleLoop::rebuildFrom(HoleNode *node)
{
    m_nodes.clear();
    if (!node)
        return;
    const StlVertex *ref = node->point();
    // Repeats of the start vertex right after it; the guard stops a ring that names one
    // vertex only, which would otherwise delete the start node too.
    while (node->next() && node->next() != node && node->next()->point() == ref)
        unlinkAndDelete(node->next());

    m_nodes.push_back(node);
    HoleNode *last = node;
    HoleNode *r = node->next();
    while (r && r != node) {
        HoleNode *following = r->next();
        if (r->point() == ref) {
            unlinkAndDelete(r);
        } else {
            ref = r->point();
            m_nodes.push_back(r);
            last = r;
        }
        r = following;
    }
    if (!r)
        last->linkTo(node);

    if (last->point() != node->point())
        return;
    if (m_nodes.size() > 3) {
        m_nodes.pop_back();
        unlinkAndDelete(last);
    } else {
        freeListedNodes();
    }
}

// --- node updates -------------------------------------------------------------------

namespace {

// Updates node after node; a cut spike reloads the ring and the count starts over, a
// collapse empties the loop.
template <typename Update>
int updateRing(HoleLoop &loop, Update update)
{
    if (loop.nodeCount() < 3)
        return 0;
    int convex = 0;
    for (std::size_t i = 0; i < loop.nodes().size();) {
        HoleNode *node = loop.nodes()[i];
        HoleNode *survivor = update(node);
        if (!survivor) {
            loop.deleteNodes();
            return 0;
        }
        if (survivor != node) {
            loop.rebuildFrom(survivor);
            i = 0;
            convex = 0;
            continue;
        }
        if (!node->isReflex())
            ++convex;
        ++i;
    }
    return convex;
}

} // namespace

int HoleLoop::updateNodesWithNormal(const Point3d &n)
{
    return updateRing(*this, [&n](HoleNode *node) { return node->updateWithNormal(n); });
}

int HoleLoop::updateNodes()
{
    if (m_planar && m_normal)
        return updateNodesWithNormal(*m_normal);
    return updateRing(*this, [](HoleNode *node) { return node->update(); });
}

// --- loose triangles ---------------------------------------------------------------------

StlTriangle *makeLooseTriangle(StlVertex *a, StlVertex *b, StlVertex *c, std::vector<StlTriangle *> &list)
{
    const Point3d pa = a->position(), pb = b->position(), pc = c->position();
    if (pa.isSame(pb) || pb.isSame(pc) || pc.isSame(pa))
        return nullptr;
    auto *t = new StlTriangle(nullptr);
    t->setVertex(0, a);
    t->setVertex(1, b);
    t->setVertex(2, c);
    t->computeNormal();
    list.push_back(t);
    return t;
}
