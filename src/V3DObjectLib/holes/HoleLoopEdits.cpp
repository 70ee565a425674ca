#include "HoleLoop.h"

#include "GeometryTests2d.h"
#include "HoleRingWalk.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <limits>

// Edits of a loop's ring: bridging an inner loop into it, splitting it between two
// marked nodes, and splitting its long edges together with the mesh triangles on them.

namespace {

// The cut and split lines flag their vertices with this value.
constexpr int SplitFlag = 2;

// Whether the bridge from innerNode to m crosses an edge of m's ring that reaches beyond
// v on the axis; the two edges at m are not tested.
bool bridgeIsBlocked(const HoleLoop &loop, const HoleNode *m, const HoleNode *innerNode, int axis, double v)
{
    const Point3d target = m->position(), start = innerNode->position();
    for (const HoleNode *b = m->next(); b->next() != m; b = b->next()) {
        const HoleNode *a = b->next();
        const Point3d pb = b->position(), pa = a->position();
        if (coordinate(pb, axis) <= v && coordinate(pa, axis) <= v)
            continue;
        if (loop.intersectsSegment(start, target, pb, pa))
            return true;
    }
    return false;
}

} // namespace

bool HoleLoop::mergeInnerLoop(HoleLoop *inner, HoleNode *innerNode, double v)
{
    if (!inner || inner == this || !innerNode || inner->isEmpty() || m_nodes.size() < 2)
        return false;
    if (!m_normal) {
        Point3d n;
        normalFromEdges(n);
        m_normal = n;
    }
    const int axis = (m_normal->dominantAxis() + 1) % 3;
    const Point3d target = innerNode->position();
    HoleNode *best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (HoleNode *m : m_nodes) {
        const Point3d pm = m->position();
        if (coordinate(pm, axis) <= v)
            continue;
        const double d = pm.squaredDistance(target);
        if (d < bestDistance && !bridgeIsBlocked(*this, m, innerNode, axis, v)) {
            best = m;
            bestDistance = d;
        }
    }
    if (!best)
        return false;

    // M → innerNode … the inner ring … A → B → C → W: B and C repeat the bridge ends.
    HoleNode *w = best->next();
    HoleNode *a = innerNode->prev();
    auto *b = new HoleNode(innerNode->point());
    auto *c = new HoleNode(best->point());
    best->linkTo(innerNode);
    a->linkTo(b);
    b->linkTo(c);
    c->linkTo(w);
    inner->releaseNodes();
    rebuildFrom(m_nodes.front());
    return true;
}

HoleLoop *HoleLoop::splitAtMarkedNodes()
{
    HoleNode *f = nullptr;
    HoleNode *g = nullptr;
    forEachRingNode(firstNode(), [&](HoleNode *n) {
        if (g || n->point()->flags() != SplitFlag)
            return;
        (f ? g : f) = n;
    });
    // Neighbours enclose nothing to split off.
    if (!g || f->next() == g)
        return nullptr;

    HoleNode *afterF = f->next();
    HoleNode *beforeG = g->prev();
    auto *c = new HoleNode(f->point());
    auto *e = new HoleNode(g->point());
    c->linkTo(afterF);
    beforeG->linkTo(e);
    f->linkTo(g);
    e->linkTo(c);
    rebuildFrom(f);
    auto *piece = new HoleLoop(m_owner);
    piece->rebuildFrom(c);
    return piece;
}

void HoleLoop::subdivideLongEdges(double x, std::vector<StlTriangle *> *triangles, std::vector<StlTriangle *> *removed,
                                  std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells)
{
    if (!m_owner || m_nodes.empty() || !(x > 0))
        return;
    HoleNode *first = m_nodes.front();
    HoleNode *s = first;
    do {
        HoleNode *t = s->next();
        const Point3d ps = s->position(), pt = t->position();
        const double length = ps.distance(pt);
        StlEdge *edge = length > x ? s->point()->edgeTo(t->point()) : nullptr;
        // A bridge edge has no mesh triangle on it and stays whole.
        StlTriangle *border = edge ? edge->neighbourInShell(nullptr) : nullptr;
        StlVertex *apex = border ? edge->thirdVertexOf(*border) : nullptr;
        if (apex) {
            m_owner->removeTriangle(border, true);
            if (removed)
                removed->push_back(border);
            const int pieces = int(std::floor(length / x)) + 1;
            StlVertex *d = s->point();
            HoleNode *previous = s;
            for (int i = 1; i < pieces; ++i) {
                StlVertex *h = m_owner->findOrAddVertex(ps + (pt - ps) * (double(i) / pieces));
                m_owner->addTriangleWithResult(d, apex, h, triangles, newShells, removedShells);
                HoleNode *node = appendNode(h, previous);
                previous->evaluate();
                previous = node;
                d = h;
            }
            m_owner->addTriangleWithResult(d, apex, t->point(), triangles, newShells, removedShells);
            previous->linkTo(t);
            previous->evaluate();
        }
        s = t;
    } while (s != first);
}
