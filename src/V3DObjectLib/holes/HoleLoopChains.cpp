#include "HoleLoop.h"

#include "GeometryTests2d.h"
#include "GeometryTests3d.h"
#include "HoleRingWalk.h"
#include "StlObject.h"
#include "StlVertex.h"

#include <cmath>
#include <limits>
#include <unordered_set>

// Dividing a loop along one chain of cut vertices, as the split of a crossed triangle
// does one chain at a time. An open chain from boundary to boundary cuts the loop in two;
// a closed chain inside it cuts out an inner region, which becomes a loop of its own
// while this loop keeps the chain as an inner boundary, hung off a shared vertex or joined
// by a bridge. Every position on the ring where a cut enters gets two nodes, one for each
// side, so both loops stay rings of their own.

namespace {

constexpr int SplitFlag = 2;
// Bridge tests: Q must lie this far on the inner side of the edge ending at a candidate;
// a crossing must face the bridge by this much; a bridge may not run along an edge at Q.
constexpr double InnerSide = 1e-6;
constexpr double FacingCrossing = -1e-6;
constexpr double AlongEdge = 1e-6;
constexpr double KeyTie = 1e-6;

enum EndCode { NotLocated = 0, AtStartNode = 1, AtEndNode = 2, InsideEdge = 3 };

// One end of an open chain on the ring: at the anchor node (codes 1 and 2), inside the
// edge that starts at the anchor (3), or not on the ring and joined to the anchor (0).
struct ChainEnd
{
    StlVertex *vertex = nullptr;
    int code = NotLocated;
    HoleNode *anchor = nullptr;

    bool located() const { return code != NotLocated; }
    bool atNode() const { return code == AtStartNode || code == AtEndNode; }
};

// Where the end vertex lies on the edge g → h: the node codes by identity, else by
// position, strictly for a vertex flagged as lying on the outline.
int locateOnEdge(const StlVertex *end, const HoleNode *g, const HoleNode *h)
{
    if (g->point() == end)
        return AtStartNode;
    if (h->point() == end)
        return AtEndNode;
    const Point3d p = end->position();
    if (end->flags() == SplitFlag)
        return locatePointOnSegment(g->position(), h->position(), p);
    return locatePointOnSegmentLoose(g->position(), h->position(), p);
}

void locateOnRing(HoleNode *first, ChainEnd &end)
{
    forEachRingNode(first, [&end](HoleNode *g) {
        if (end.located())
            return;
        const int where = locateOnEdge(end.vertex, g, g->next());
        if (where == NotLocated)
            return;
        end.code = where;
        end.anchor = where == AtEndNode ? g->next() : g;
    });
}

// The two ends located, or anchored at the nearest edge end; two ends that would share an
// anchor that way are moved apart by one node.
void locateEnds(const HoleLoop &loop, ChainEnd &s, ChainEnd &t)
{
    locateOnRing(loop.firstNode(), s);
    locateOnRing(loop.firstNode(), t);
    if (!s.located()) {
        s.anchor = loop.nearestEdgeEnd(s.vertex->position());
        if (s.anchor && t.located() && t.anchor == s.anchor)
            s.anchor = s.anchor->prev();
    }
    if (!t.located()) {
        HoleNode *n = loop.nearestEdgeEnd(t.vertex->position());
        if (n && n == s.anchor)
            n = s.located() ? n->prev() : n->next();
        t.anchor = n;
    }
}

struct RingCut
{
    HoleNode *first = nullptr;  // keeps what comes before the cut
    HoleNode *second = nullptr; // takes over what comes after it
};

// The two ring positions of an end whose anchor no other end shares.
RingCut cutAt(const ChainEnd &end)
{
    HoleNode *v = end.anchor;
    HoleNode *after = v->next();
    if (end.code == InsideEdge) {
        RingCut cut{new HoleNode(end.vertex), new HoleNode(end.vertex)};
        v->linkTo(cut.first);
        cut.second->linkTo(after);
        return cut;
    }
    RingCut cut{v, new HoleNode(v->point())};
    cut.second->linkTo(after);
    return cut;
}

// from → new nodes for chain[begin, end) in order (or reversed) → to.
void linkThroughChain(HoleNode *from, const HoleLoop::Chain &chain, std::size_t begin, std::size_t end, bool reversed,
                      HoleNode *to)
{
    HoleNode *last = from;
    for (std::size_t k = 0; k + begin < end; ++k) {
        auto *n = new HoleNode(chain[reversed ? end - 1 - k : begin + k]);
        last->linkTo(n);
        last = n;
    }
    last->linkTo(to);
}

// The closed chain without its closing repeat; empty when it is not closed or has fewer
// than three distinct vertices.
std::vector<StlVertex *> openRing(const HoleLoop::Chain &chain)
{
    if (chain.size() < 4 || chain.front() != chain.back())
        return {};
    std::vector<StlVertex *> ring(chain.begin(), chain.end() - 1);
    std::unordered_set<const StlVertex *> distinct(ring.begin(), ring.end());
    if (distinct.size() < 3)
        return {};
    return ring;
}

// Whether the ring winds with the normal: its fan from vertex 0.
bool windsWith(const std::vector<StlVertex *> &ring, const Point3d &normal)
{
    const Point3d c0 = ring[0]->position();
    Point3d sum;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i)
        sum += (ring[i]->position() - c0).cross(ring[i + 1]->position() - c0);
    return sum.dot(normal) >= 0;
}

Point3d unitFrom(const Point3d &from, const Point3d &to)
{
    Point3d d = to - from;
    d.normalize();
    return d;
}

} // namespace

HoleLoop *HoleLoop::newLoopLikeThis() const
{
    auto *loop = new HoleLoop(m_owner);
    if (m_normal)
        loop->setNormal(*m_normal);
    return loop;
}

HoleNode *HoleLoop::findNodeOf(const StlVertex *v) const
{
    HoleNode *found = nullptr;
    forEachRingNode(firstNode(), [&](HoleNode *n) {
        if (!found && n->point() == v)
            found = n;
    });
    return found;
}

// --- open chains ------------------------------------------------------------------------

HoleLoop *HoleLoop::splitByChain(const Chain &chain)
{
    if (chain.size() < 2 || m_nodes.size() < 3 || !m_normal)
        return nullptr;
    ChainEnd s, t;
    s.vertex = chain.front();
    t.vertex = chain.back();
    if (!s.vertex || !t.vertex || s.vertex == t.vertex || s.vertex->position().isSame(t.vertex->position()))
        return nullptr;
    locateEnds(*this, s, t);
    if (!s.anchor || !t.anchor)
        return nullptr;
    if (s.anchor == t.anchor)
        return splitOnOneEdge(chain, s.anchor, s.code, t.code);

    // Located ends are stood for by ring nodes; an end off the ring stays in the chain.
    const std::size_t begin = s.located() ? 1 : 0;
    const std::size_t end = chain.size() - (t.located() ? 1 : 0);
    const RingCut atStart = cutAt(s);
    const RingCut atEnd = cutAt(t);
    linkThroughChain(atStart.first, chain, begin, end, false, atEnd.second);
    linkThroughChain(atEnd.first, chain, begin, end, true, atStart.second);
    rebuildFrom(atStart.first);
    HoleLoop *piece = newLoopLikeThis();
    piece->rebuildFrom(atEnd.first);
    return piece;
}

// Both ends on the node v or inside the edge v → w: the chain and the piece of the ring
// between its ends enclose a region, which becomes one loop; the rest of the ring, with
// the chain inserted backwards, the other. The chain's ends are dropped.
HoleLoop *HoleLoop::splitOnOneEdge(const Chain &chain, HoleNode *v, int startCode, int endCode)
{
    StlVertex *sv = chain.front();
    StlVertex *tv = chain.back();
    const std::size_t begin = 1, end = chain.size() - 1;
    HoleNode *w = v->next();
    const bool startInside = startCode == InsideEdge, endInside = endCode == InsideEdge;
    HoleNode *ownStart = nullptr;
    HoleNode *pieceStart = nullptr;

    if (startInside && !endInside) {
        auto *s1 = new HoleNode(sv), *s2 = new HoleNode(sv), *t2 = new HoleNode(v->point());
        s2->linkTo(w);
        t2->linkTo(s1);
        linkThroughChain(v, chain, begin, end, true, s2);
        linkThroughChain(s1, chain, begin, end, false, t2);
        ownStart = v;
        pieceStart = s1;
    } else if (!startInside && endInside) {
        auto *t1 = new HoleNode(tv), *t2 = new HoleNode(tv), *s2 = new HoleNode(v->point());
        s2->linkTo(t1);
        t2->linkTo(w);
        linkThroughChain(v, chain, begin, end, false, t2);
        linkThroughChain(t1, chain, begin, end, true, s2);
        ownStart = v;
        pieceStart = t1;
    } else if (startInside && endInside) {
        const Point3d pv = v->position();
        const bool startNearer = pv.squaredDistance(sv->position()) < pv.squaredDistance(tv->position());
        if (chain.size() == 2) {
            // The segment lies on the edge: its points join the edge, nearer one first.
            auto *near = new HoleNode(startNearer ? sv : tv), *far = new HoleNode(startNearer ? tv : sv);
            v->linkTo(near);
            near->linkTo(far);
            far->linkTo(w);
            rebuildFrom(v);
            return nullptr;
        }
        auto *s1 = new HoleNode(sv), *s2 = new HoleNode(sv), *t1 = new HoleNode(tv), *t2 = new HoleNode(tv);
        if (startNearer) {
            v->linkTo(s1);
            s2->linkTo(t1);
            t2->linkTo(w);
        } else {
            v->linkTo(t1);
            t2->linkTo(s1);
            s2->linkTo(w);
        }
        linkThroughChain(s1, chain, begin, end, false, t2);
        linkThroughChain(t1, chain, begin, end, true, s2);
        ownStart = s1;
        pieceStart = t1;
    } else {
        // Both ends at the node itself: nothing to divide.
        return nullptr;
    }
    rebuildFrom(ownStart);
    HoleLoop *piece = newLoopLikeThis();
    piece->rebuildFrom(pieceStart);
    return piece;
}

// --- closed chains ------------------------------------------------------------------------

HoleLoop *HoleLoop::addClosedChain(const Chain &chain)
{
    if (chain.empty() || !chain.front())
        return nullptr;
    if ((chain.front()->flags() & 3) != 0)
        return insertClosedChain(chain);
    return bridgeInnerContour(chain);
}

HoleLoop *HoleLoop::insertClosedChain(const Chain &chain)
{
    const std::vector<StlVertex *> ring = openRing(chain);
    if (ring.empty() || !m_normal)
        return nullptr;
    HoleNode *e = findNodeOf(ring[0]);
    if (!e || m_nodes.size() < 2)
        return bridgeInnerContour(chain);

    // This loop goes round the chain against the normal, the new loop with it.
    const std::size_t n = ring.size();
    const bool positive = windsWith(ring, *m_normal);
    HoleNode *x = e->next();
    HoleNode *last = e;
    auto append = [&last](StlVertex *v) {
        auto *node = new HoleNode(v);
        last->linkTo(node);
        last = node;
    };
    std::vector<StlVertex *> inner;
    if (positive) {
        for (std::size_t i = n; i-- > 0;)
            append(ring[i]); // Cn-1 … C0
        for (std::size_t i = 0; i < n; ++i)
            inner.push_back(ring[i]);
    } else {
        for (std::size_t i = 1; i <= n; ++i)
            append(ring[i % n]); // C1 … Cn
        for (std::size_t i = n; i >= 1; --i)
            inner.push_back(ring[i % n]);
    }
    last->linkTo(x);
    rebuildFrom(e);
    HoleLoop *piece = newLoopLikeThis();
    piece->buildFromPoints(inner);
    return piece;
}

HoleLoop *HoleLoop::bridgeInnerContour(const Chain &chain)
{
    const std::vector<StlVertex *> ring = openRing(chain);
    if (ring.empty() || !m_normal || m_nodes.size() < 3)
        return nullptr;
    const Point3d normal = *m_normal;

    // The inner loop goes round with the normal.
    HoleLoop *inner = newLoopLikeThis();
    if (windsWith(ring, normal))
        inner->buildFromPoints(ring);
    else
        inner->buildFromPoints(std::vector<StlVertex *>(ring.rbegin(), ring.rend()));
    inner->rebuildFrom(inner->firstNode());
    if (inner->nodeCount() < 3) {
        delete inner;
        return nullptr;
    }

    const int a = normal.dominantAxis();
    int k = normal.minorAxis();
    if (k == a)
        k = (a + 1) % 3;
    const int j = 3 - a - k;
    HoleNode *q = extremeInnerNode(*inner, k, j);
    HoleNode *g = nearestBridgeEnd(q, k);
    if (!g) {
        delete inner;
        return nullptr;
    }
    g = splitCrossedEdge(q, g, a);
    if (!g) {
        delete inner;
        return nullptr;
    }

    // G → Q′ → the inner ring backwards → Q″ → G′ → R.
    g->addShare();
    q->addShare();
    HoleNode *r = g->next();
    HoleNode *last = g;
    HoleNode *n = q;
    do {
        auto *copy = new HoleNode(n->point());
        if (n == q)
            copy->setAttachment(q->attachment());
        last->linkTo(copy);
        last = copy;
        n = n->prev();
    } while (n != q);
    auto *qAgain = new HoleNode(q->point());
    auto *gAgain = new HoleNode(g->point());
    gAgain->setAttachment(g->attachment());
    last->linkTo(qAgain);
    qAgain->linkTo(gAgain);
    gAgain->linkTo(r);
    rebuildFrom(g);
    return inner;
}

// The inner node furthest along k, ties within 1e-6 going to the one furthest along j;
// the key compared stays that of the first node reaching it.
HoleNode *HoleLoop::extremeInnerNode(const HoleLoop &inner, int k, int j)
{
    HoleNode *q = inner.firstNode();
    double key = coordinate(q->position(), k);
    double tie = coordinate(q->position(), j);
    for (std::size_t i = 1; i < inner.nodes().size(); ++i) {
        HoleNode *n = inner.nodes()[i];
        const Point3d p = n->position();
        if (coordinate(p, k) > key) {
            q = n;
            key = coordinate(p, k);
            tie = coordinate(p, j);
        } else if (std::fabs(coordinate(p, k) - key) < KeyTie && coordinate(p, j) > tie) {
            q = n;
            tie = coordinate(p, j);
        }
    }
    return q;
}

// The nearest node of this loop that may end a bridge from q: beyond q along k, not a
// bridge end already, with q on the inner side of the edge that ends at it, and the
// bridge not running along an edge at q.
HoleNode *HoleLoop::nearestBridgeEnd(const HoleNode *q, int k) const
{
    const Point3d pq = q->position();
    const Point3d u = unitFrom(pq, q->next()->position());
    const Point3d v = unitFrom(pq, q->prev()->position());
    HoleNode *best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (HoleNode *l : m_nodes) {
        const Point3d pl = l->position();
        if (coordinate(pl, k) <= coordinate(pq, k) - KeyTie || l->shareCount() > 0)
            continue;
        if ((pl - l->prev()->position()).cross(pq - pl).dot(*m_normal) <= InnerSide)
            continue;
        const Point3d o = unitFrom(pq, pl);
        if (std::fabs(u.dot(o) - 1) < AlongEdge || std::fabs(o.dot(v) - 1) < AlongEdge)
            continue;
        const double d = pq.squaredDistance(pl);
        if (d < bestDistance) {
            best = l;
            bestDistance = d;
        }
    }
    return best;
}

// When the bridge q → g crosses an edge of this loop, the crossing nearest to q becomes
// the bridge end: a vertex there (in the owner and its octree) and a node for it on the
// crossed edge. Returns the bridge end, null when a vertex is needed and there is no owner.
HoleNode *HoleLoop::splitCrossedEdge(const HoleNode *q, HoleNode *g, int dropAxis)
{
    const Point3d pq = q->position(), pg = g->position();
    HoleNode *crossedAfter = nullptr;
    Point3d crossing;
    double nearest = std::numeric_limits<double>::infinity();
    for (HoleNode *m = g->next(); m != g; m = m->next()) {
        HoleNode *o = m->next();
        if (m->point() == g->point() || o->point() == g->point())
            continue;
        Point3d x;
        if (!crossSegmentsProjectedStrict(pq, pg, m->position(), o->position(), dropAxis, x))
            continue;
        if ((pq - x).cross(o->position() - m->position()).dot(*m_normal) >= FacingCrossing)
            continue;
        const double d = pq.squaredDistance(x);
        if (d < nearest) {
            nearest = d;
            crossing = x;
            crossedAfter = m;
        }
    }
    if (!crossedAfter)
        return g;
    if (!m_owner)
        return nullptr;
    auto *node = new HoleNode(m_owner->findOrAddVertex(crossing));
    HoleNode *o = crossedAfter->next();
    crossedAfter->linkTo(node);
    node->linkTo(o);
    m_nodes.push_back(node);
    return node;
}
