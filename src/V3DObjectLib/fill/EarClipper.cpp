#include "EarClipper.h"

#include "HoleLoop.h"
#include "HoleNode.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <utility>

// One ear-clipping step. Steps 8 and 9 relink the ring into two rings; from then on the
// loop's node list is stale until it is reloaded, so every ring is freed along its own
// links and never through the list.

namespace {

constexpr int SplitFlag = 2;
constexpr int PreferredFlag = 1;
// A candidate must lie farther from the ear's base than this to be split at.
constexpr double FirstBest = -1e-6;
constexpr double TieDistance = 1e-6;
constexpr double TieTurn = 1e-6;

enum Side { SideC, SideB, SideA };

// Frees the ring through start along its links.
void freeRing(HoleNode *start)
{
    HoleNode *n = start->next();
    while (n && n != start) {
        HoleNode *following = n->next();
        delete n;
        n = following;
    }
    delete start;
}

void flagTip(StlVertex *v)
{
    if ((v->flags() & 3) == SplitFlag)
        v->setFlags(PreferredFlag);
}

} // namespace

struct EarClipper::Scan
{
    HoleNode *bridge = nullptr;
    int side = SideC;
    HoleNode *inside = nullptr;
};

EarClipper::EarClipper(HoleLoop &loop, const EarClipRules &rules, TriangleMaker make)
    : m_loop(loop), m_rules(rules), m_make(std::move(make))
{
}

HoleLoop *EarClipper::step(HoleNode *given)
{
    if (given) {
        const auto &nodes = m_loop.nodes();
        if (std::find(nodes.begin(), nodes.end(), given) == nodes.end())
            return nullptr;
    }
    // A re-evaluation makes a convex corner or gives up, so two rounds suffice; the third
    // only guards against a re-evaluation that reports convex nodes and keeps none.
    for (int round = 0; round < 3; ++round) {
        if (m_loop.nodeCount() <= 2)
            return giveUp();
        if (m_loop.nodeCount() == 3) {
            makeLastTriangle();
            return nullptr;
        }
        HoleNode *a = given ? given : chooseTip();
        if (!a)
            return giveUp();
        if (given || !a->isReflex())
            return clipAt(a);
        if (!reevaluate())
            return giveUp();
    }
    return giveUp();
}

HoleNode *EarClipper::chooseTip() const
{
    switch (m_rules.tip) {
    case EarClipRules::Tip::UnmarkedFirst:
        return m_loop.bestEarUnmarkedFirst();
    case EarClipRules::Tip::KeepingBody:
        return m_loop.bestEarKeepingBody();
    case EarClipRules::Tip::Best:
        break;
    }
    return m_loop.bestEar();
}

bool EarClipper::reevaluate()
{
    if (m_rules.reflexTip == EarClipRules::ReflexTip::LoopNormalOnly) {
        const Point3d *n = m_loop.normal();
        return n && m_loop.updateNodesWithNormal(*n) > 1;
    }
    if (m_loop.updateNodes() > 0)
        return true;
    // Collinear nodes turn nowhere: no winding, nothing to fill.
    Point3d winding;
    return m_loop.normalFromEdges(winding) && winding.squaredLength() > 0 && m_loop.updateNodesWithNormal(winding) > 0;
}

HoleNode *EarClipper::updateNode(HoleNode *n) const
{
    const Point3d *normal = m_loop.normal();
    const bool withNormal = m_rules.updates == EarClipRules::Updates::LoopNormal
                            || (m_rules.updates == EarClipRules::Updates::ByPlanar && m_loop.isPlanar());
    if (normal && withNormal)
        return n->updateWithNormal(*normal);
    return n->update();
}

HoleLoop *EarClipper::clipAt(HoleNode *a)
{
    // The cursor may name a node that a split hands to the other loop or frees.
    m_loop.setCursor(nullptr);
    const Scan scan = scanEar(a);
    if (scan.bridge)
        return splitAtBridge(a, scan.bridge, scan.side);
    if (scan.inside)
        return splitAlong(a, scan.inside);
    return clipCleanEar(a);
}

// --- the walk over the ring outside the ear --------------------------------------

bool EarClipper::isBridgeCopy(const HoleNode *h, const HoleNode *end, const HoleNode *a, bool endIsC) const
{
    // The copy must not run straight back along the ear's own edges.
    const StlVertex *beyond = endIsC ? end->next()->point() : end->prev()->point();
    const StlVertex *before = endIsC ? h->prev()->point() : h->next()->point();
    const StlVertex *after = endIsC ? h->next()->point() : h->prev()->point();
    if (before == beyond || after == a->point())
        return false;
    if (m_rules.bridges == EarClipRules::Bridges::Unchecked)
        return true;
    return m_loop.turnsPositively(h, end) && m_loop.turnsPositively(end, h);
}

bool EarClipper::isTipCopy(const HoleNode *h, const HoleNode *a) const
{
    const HoleNode *b = a->prev(), *c = a->next();
    return h->prev()->point() != c->point() && h->next()->point() != b->point() && m_loop.turnsPositively(a, h)
           && m_loop.turnsPositively(h, a);
}

bool EarClipper::insideEar(const StlTriangle &ear, const HoleNode *h, const HoleNode *a, double best,
                           double d) const
{
    const Point3d p = h->position();
    if (!m_rules.reference)
        return d > best && ear.containsProjection(p);
    if (!ear.containsPoint(p))
        return false;
    if (d > best)
        return true;
    // An equal candidate wins when the ring turns towards the tip after it.
    const Point3d *normal = m_loop.normal();
    const Point3d pn = h->next()->position();
    return normal && std::fabs(d - best) < TieDistance && pn != p
           && (pn - p).cross(a->position() - pn).dot(*normal) > TieTurn;
}

EarClipper::Scan EarClipper::scanEar(HoleNode *a) const
{
    HoleNode *b = a->prev(), *c = a->next();
    const Point3d pa = a->position(), pb = b->position(), pc = c->position();
    StlTriangle ear;
    ear.setVertex(0, a->point());
    ear.setVertex(1, c->point());
    ear.setVertex(2, b->point());
    ear.computeNormal();
    if (m_rules.reference && m_rules.reference->normal())
        ear.setNormal(*m_rules.reference->normal());
    const double r2 = m_rules.radiusFactor * std::max(pa.squaredDistance(pc), pa.squaredDistance(pb));

    Scan scan;
    double best = FirstBest;
    const bool bridges = m_rules.bridges != EarClipRules::Bridges::None;
    for (HoleNode *h = c->next(); h && h != b; h = h->next()) {
        const StlVertex *v = h->point();
        if (v == a->point()) {
            if (m_rules.tipBridge && isTipCopy(h, a)) {
                scan.bridge = h;
                scan.side = SideA;
                return scan;
            }
            continue;
        }
        if (v == c->point() || v == b->point()) {
            const bool onC = v == c->point();
            if (bridges && isBridgeCopy(h, onC ? c : b, a, onC)) {
                scan.bridge = h;
                scan.side = onC ? SideC : SideB;
                return scan;
            }
            continue;
        }
        const Point3d ph = h->position();
        if (ph.squaredDistance(pa) >= r2)
            continue;
        const double d = ph.squaredDistanceToSegment(pb, pc);
        if (insideEar(ear, h, a, best, d)) {
            best = d;
            scan.inside = h;
        }
    }
    return scan;
}

// --- splits ---------------------------------------------------------------------------

HoleLoop *EarClipper::splitAtBridge(HoleNode *a, HoleNode *h, int side)
{
    HoleNode *end = side == SideA ? a : (side == SideC ? a->next() : a->prev());
    if (side == SideB) {
        // The old prev of B is linked to H, the old prev of H to B.
        HoleNode *beforeB = end->prev(), *beforeH = h->prev();
        beforeB->linkTo(h);
        beforeH->linkTo(end);
    } else {
        // C (or A) is linked to the old next of H, H to the old next of C (or A).
        HoleNode *afterEnd = end->next(), *afterH = h->next();
        end->linkTo(afterH);
        h->linkTo(afterEnd);
    }
    HoleNode *keep = updateNode(end);
    HoleNode *other = updateNode(h);
    if (side == SideA && !other) {
        // The tip's copy keeps this side whatever becomes of the other.
        freeRing(h);
        if (keep)
            m_loop.rebuildFrom(keep);
        else
            m_loop.deleteChain(end);
        return nullptr;
    }
    return finishSplit(keep, end, other, h);
}

HoleLoop *EarClipper::splitAlong(HoleNode *a, HoleNode *e)
{
    HoleNode *c = a->next();
    HoleNode *beforeE = e->prev();
    auto *a2 = new HoleNode(a->point());
    auto *e2 = new HoleNode(e->point());
    // This side keeps A, E and the part after E up to B; the other A', C … prev(E), E'.
    a->linkTo(e);
    a2->linkTo(c);
    beforeE->linkTo(e2);
    e2->linkTo(a2);

    HoleNode *keep = updateNode(a);
    HoleNode *keepRing = a;
    if (keep == a) {
        keep = updateNode(e);
        keepRing = e;
    }
    HoleNode *other = updateNode(a2);
    HoleNode *otherRing = a2;
    if (other == a2) {
        other = updateNode(e2);
        otherRing = e2;
    }
    return finishSplit(keep, keepRing, other, otherRing);
}

HoleLoop *EarClipper::finishSplit(HoleNode *keep, HoleNode *keepRing, HoleNode *other, HoleNode *otherRing)
{
    // A null update changed nothing, so its ring is still closed through the node given.
    if (keep)
        m_loop.rebuildFrom(keep);
    else
        m_loop.deleteChain(keepRing);
    if (m_rules.keepCursor)
        m_loop.setCursor(m_loop.firstNode());
    if (!other) {
        freeRing(otherRing);
        // Both sides are dropped: this loop's ring goes too, each node freed once.
        m_loop.deleteNodes();
        m_loop.setCursor(nullptr);
        return nullptr;
    }
    return splitOffLoop(other);
}

HoleLoop *EarClipper::splitOffLoop(HoleNode *start) const
{
    auto *piece = new HoleLoop(m_loop.owner());
    if (const Point3d *n = m_loop.normal())
        piece->setNormal(*n);
    if (m_rules.splitOffPlanar)
        piece->setPlanar(m_loop.isPlanar());
    if (m_rules.splitOffShell && !m_loop.shells().empty())
        piece->addShell(m_loop.shells().front());
    piece->rebuildFrom(start);
    if (m_rules.keepCursor)
        piece->setCursor(piece->firstNode());
    return piece;
}

// --- clean ears -----------------------------------------------------------------------

void EarClipper::makeTriangle(HoleNode *tip, StlVertex *next, StlVertex *prev)
{
    if (m_rules.flagTips)
        flagTip(tip->point());
    m_make(tip->point(), next, prev);
}

void EarClipper::makeLastTriangle()
{
    HoleNode *first = m_loop.firstNode();
    if (m_rules.flagTips) {
        flagTip(first->next()->point());
        flagTip(first->prev()->point());
    }
    makeTriangle(first, first->next()->point(), first->prev()->point());
    m_loop.deleteNodes();
    m_loop.setCursor(nullptr);
}

HoleLoop *EarClipper::clipCleanEar(HoleNode *a)
{
    HoleNode *b = a->prev(), *c = a->next();
    b->linkTo(c);
    makeTriangle(a, c->point(), b->point());

    HoleNode *bResult = updateNode(b);
    HoleNode *cResult = nullptr;
    HoleNode *failed = bResult ? nullptr : b;
    if (bResult == b) {
        cResult = updateNode(c);
        if (!cResult)
            failed = c;
    }
    if (failed) {
        m_loop.deleteChain(failed);
        delete a;
        return nullptr;
    }
    // C's spike cut may have freed B, so its result takes over whenever it moved.
    HoleNode *restart = bResult;
    if (cResult && (cResult != c || m_rules.restartAtC))
        restart = cResult;
    m_loop.rebuildFrom(restart);
    delete a;
    if (m_rules.keepCursor && !m_loop.isEmpty())
        m_loop.setCursor(restart->next());
    if (m_loop.nodeCount() == 3)
        makeLastTriangle();
    return nullptr;
}

HoleLoop *EarClipper::giveUp()
{
    m_loop.deleteNodes();
    m_loop.setCursor(nullptr);
    return nullptr;
}
