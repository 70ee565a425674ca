/*
 * Holes listed in m_holes are taken off the list, joined with the holes that face them through a
 * wall, and then filled flat or, for one picked hole, by an advancing front that is guided by a
 * flat fill. Loops handed in by the caller take another path: they are sorted, islands are bridged
 * into their outer loop, and each result is filled flat. A fill consumes its loop, so a loop must
 * leave m_holes before it is filled, and nothing may use its pointer afterwards.
 */
#include "StlObject.h"

#include "FlatFill.h"
#include "HoleLoop.h"
#include "HoleLoopQueue.h"
#include "MeshOctree.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <deque>

// Which loops are filled together, in what order and with what: the flat fill of every
// valid hole, the flat and the smooth fill of one picked hole, and the fill of the loops
// left by removing crossing triangles, with islands bridged in.

namespace {

// cos(150 degrees): holes whose normals are at least this opposed face each other.
constexpr double OppositeCosine = -0.8660254;
constexpr double WallAllowance = 0.2001;
// Loops closer than this along the outer loop's normal are one region with islands.
constexpr double CoplanarDistance = 0.1;

// The loose flat fill of a copy of the boundary, the guide of the smooth fill.
std::vector<StlTriangle *> guideTriangles(StlObject *owner, const std::vector<StlVertex *> &boundary)
{
    std::vector<StlTriangle *> triangles;
    // The copy is consumed by the queue while the caller's loop stays as it is. The triangles are
    // not part of the mesh, so the caller has to delete them.
    auto *copy = new HoleLoop(owner);
    copy->buildFromEdges(boundary);
    copy->computeCenterAndNormal();
    runLoopQueue(
        copy, flatRoundLimit(copy->nodeCount()), [&triangles](HoleLoop &l) { return l.triangulate(triangles); },
        [](HoleLoop &) {}, "Guide fill");
    return triangles;
}

} // namespace

bool closeSmallLoop(StlObject &object, HoleLoop *loop, std::vector<StlTriangle *> *triangles,
                    std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells)
{
    if (loop->nodeCount() > 3)
        return false;
    if (loop->nodeCount() == 3) {
        HoleNode *first = loop->firstNode();
        object.addTriangleWithResult(first->point(), first->next()->point(), first->next()->next()->point(), triangles,
                                     newShells, removedShells);
    }
    // The loop is not looked up in m_holes here; a caller has to unlist it first and must not
    // touch it after a true result.
    delete loop;
    return true;
}

void flatFill(HoleLoop *loop, std::vector<StlTriangle *> *triangles, std::vector<StlShell *> *newShells,
              std::vector<StlShell *> *removedShells)
{
    // Joining holes or bridging islands changes corners, so they are judged before the first tip
    // is chosen. The step limit uses the node count after this: 10 nodes allow 4 * 10 + 16 = 56
    // steps.
    loop->updateNodes();
    runLoopQueue(
        loop, flatRoundLimit(loop->nodeCount()),
        [&](HoleLoop &l) { return l.fill(triangles, newShells, removedShells); }, [](HoleLoop &) {},
        "Hole fill");
}

// The node is the one extremeNode found in the loop and the key is the value it wrote for it.
// Records are sorted by key, and a merge starts from the node.
struct StlObject::LoopRecord
{
    double key;
    HoleNode *node;
    HoleLoop *loop;
};

void StlObject::forgetHole(const HoleLoop *loop)
{
    const auto listed = std::find(m_holes.begin(), m_holes.end(), loop);
    if (listed != m_holes.end())
        m_holes.erase(listed);
}

int StlObject::fillFlaggedHoles(std::vector<StlVertex *> *points, std::vector<StlTriangle *> *newTriangles,
                                std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells)
{
    // The search starts afresh each round because fillHoleLoop can erase and append entries of
    // m_holes, which invalidates iterators. The rounds end because the chosen hole never returns
    // to the list.
    for (;;) {
        const auto valid = std::find_if(m_holes.begin(), m_holes.end(), [](HoleLoop *l) { return l->isValid(); });
        if (valid == m_holes.end())
            break;
        HoleLoop *loop = *valid;
        m_holes.erase(valid);
        // A null entry marks the start of each hole in the point list.
        if (points)
            points->push_back(nullptr);
        fillHoleLoop(loop, points, newTriangles, newShells, removedShells);
    }
    refreshBorderEdges();
    flagShellsWithBadEdges();
    return 0;
}

int StlObject::fillHoleLoop(HoleLoop *loop, std::vector<StlVertex *> *points,
                            std::vector<StlTriangle *> *newTriangles, std::vector<StlShell *> *newShells,
                            std::vector<StlShell *> *removedShells)
{
    if (!loop)
        return 0;
    forgetHole(loop);
    // A triangle's points are collected now because closeSmallLoop destroys the loop. Larger loops
    // wait until after the join, so that the points of joined holes are included.
    if (loop->nodeCount() == 3 && points)
        loop->collectPoints(*points);
    if (closeSmallLoop(*this, loop, newTriangles, newShells, removedShells))
        return 0;
    joinOppositeHoles(loop);
    if (points)
        loop->collectPoints(*points);
    flatFill(loop, newTriangles, newShells, removedShells);
    return 0;
}

int StlObject::fillHole(HoleLoop *loop, std::vector<StlVertex *> *points, std::vector<StlTriangle *> *newTriangles,
                        std::vector<StlTriangle *> *removedTriangles, std::vector<StlShell *> *newShells,
                        std::vector<StlShell *> *removedShells)
{
    std::vector<StlVertex *> boundary;
    // The guide needs the boundary points even when the caller does not ask for them.
    std::vector<StlVertex *> &collected = points ? *points : boundary;
    collected.clear();
    if (!loop)
        return 0;
    forgetHole(loop);
    if (closeSmallLoop(*this, loop, newTriangles, newShells, removedShells))
        return 0;
    // Measured before the join, so that only the picked hole's own edges set the step length.
    const double s = loop->meanEdgeLength();
    joinOppositeHoles(loop);
    loop->collectPoints(collected);
    // Without a usable step the temporary octree would have no cells: fill flat.
    if (!(s > 0) || !std::isfinite(s)) {
        flatFill(loop, newTriangles, newShells, removedShells);
        return 0;
    }

    std::vector<StlTriangle *> guide = guideTriangles(this, collected);
    Point3d min, max;
    loop->bounds(min, max);
    // The box gets one step of room on every side and then a cube's side: with s = 2, an extent of
    // 10 x 4 x 4 becomes 14 x 8 x 8 and side is 14.
    min = min - Point3d(s, s, s);
    max = max + Point3d(s, s, s);
    const Point3d extent = max - min;
    const double side = std::max({extent.x, extent.y, extent.z});
    loop->setBox(min, max, side);
    MeshOctree octree;
    for (StlTriangle *t : guide)
        octree.insertTriangle(s, min, side, t);

    loop->subdivideLongEdges(s, newTriangles, removedTriangles, newShells, removedShells);
    // Integer division on the points collected before the edges were subdivided: 30 points give
    // 10, so at most 100 steps. Loops still open after that are destroyed.
    const std::size_t third = collected.size() / 3;
    runLoopQueue(
        loop, third * third,
        [&](HoleLoop &l) { return l.advanceFront(octree, s, newTriangles, newShells, removedShells); },
        // The loop itself may be gone by then: the split-off loops take the box by value.
        [min, max, side](HoleLoop &piece) { piece.setBox(min, max, side); }, "Smooth hole fill");
    // The guide is freed only now because every front step searches the octree built from it.
    for (StlTriangle *t : guide)
        delete t;
    return 0;
}

int StlObject::joinOppositeHoles(HoleLoop *loop)
{
    if (!loop)
        return 0;
    if (!loop->center())
        loop->computeCenterAndNormal();
    // Nothing is joined in this case, and the callers go on to fill the loop alone.
    if (!loop->center() || !loop->normal() || !loop->isValid())
        return 0;
    const Point3d n = *loop->normal();
    const double r = loop->maxRadius() / 2;
    const double d0 = n.dot(*loop->center());
    // An axis across the hole, not along its normal: dominant axis 2 gives (2 + 1) % 3 = 0.
    const int axis = (n.dominantAxis() + 1) % 3;

    std::vector<LoopRecord> records;
    for (auto it = m_holes.begin(); it != m_holes.end();) {
        HoleLoop *h = *it;
        // The planes may be as far apart as the other hole's radius plus half of this one's plus
        // the allowance: radii 1 and 4 give 1 + 2 + 0.2001 = 3.2001. Only the first node of the
        // other hole is tested for lying inside.
        const bool faces = h != loop && h->normal() && h->center() && !h->isEmpty() && n.dot(*h->normal()) < OppositeCosine
                           && std::fabs(d0 - n.dot(*h->center())) < h->maxRadius() + r + WallAllowance
                           && loop->containsPoint(h->firstNode()->position());
        if (!faces) {
            ++it;
            continue;
        }
        double key = 0;
        HoleNode *node = h->extremeNode(axis, key);
        records.push_back({key, node, h});
        it = m_holes.erase(it);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const LoopRecord &a, const LoopRecord &b) { return a.key < b.key; });
    // Largest key first; each later hole meets a ring that already contains the ones merged before
    // it.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        // A hole that finds no bridge stays open, and listed.
        if (loop->mergeInnerLoop(it->loop, it->node, it->key))
            delete it->loop;
        else
            m_holes.push_back(it->loop);
    }
    return 0;
}

namespace {

// Turns the ring the other way round; the node list follows.
void reverseRing(HoleLoop &loop)
{
    // The walk follows the node list, not the links it is changing. A ring A, B, C becomes A, C,
    // B, and the list is then reloaded in the new order.
    for (HoleNode *n : loop.nodes()) {
        HoleNode *next = n->next();
        n->setNext(n->prev());
        n->setPrev(next);
    }
    loop.rebuildFrom(loop.firstNode());
}

} // namespace

// Expects at least one record, sorted by ascending key, and takes the last as the outer loop.
// Merged islands leave the records; the others stay and get their own turn as outer loop.
HoleLoop *StlObject::bridgeCoplanarLoops(std::vector<LoopRecord> &records)
{
    const LoopRecord outer = records.back();
    records.pop_back();
    HoleLoop *o = outer.loop;
    if (!o->normal() || !o->center())
        o->computeCenterAndNormal();
    if (!o->normal() || !o->center() || o->isEmpty())
        return o;
    // Copied before any merge, so every candidate is measured against the same plane.
    const Point3d n = *o->normal(), c = *o->center();
    // Counting down means that erasing entry k shifts only entries already visited.
    for (std::size_t k = records.size(); k-- > 0;) {
        LoopRecord &inner = records[k];
        HoleLoop *i = inner.loop;
        if (!i->center() || !i->normal() || std::fabs((*i->center() - c).dot(n)) >= CoplanarDistance
            || !o->containsPoint(inner.node->position()))
            continue;
        // An island runs against the outer loop.
        if (i->normal()->dot(n) > 0)
            reverseRing(*i);
        if (!o->mergeInnerLoop(i, inner.node, inner.key))
            continue;
        delete i;
        records.erase(records.begin() + std::ptrdiff_t(k));
    }
    return o;
}

// Takes over the loops: each is filled or deleted, and the caller's list is left empty.
int StlObject::fillHoleLoops(std::vector<HoleLoop *> &loops)
{
    std::vector<LoopRecord> records;
    for (HoleLoop *loop : loops) {
        if (!loop)
            continue;
        if (!loop->normal() || !loop->center())
            loop->computeCenterAndNormal();
        HoleNode *node = nullptr;
        double key = 0;
        if (loop->normal() && !loop->isEmpty())
            node = loop->extremeNode((loop->normal()->dominantAxis() + 1) % 3, key);
        // An empty loop, or one without a normal, has no extreme node and cannot be sorted or
        // bridged, so it is dropped.
        if (!node) {
            delete loop;
            continue;
        }
        records.push_back({key, node, loop});
    }
    loops.clear();
    std::stable_sort(records.begin(), records.end(),
                     [](const LoopRecord &a, const LoopRecord &b) { return a.key < b.key; });
    // Each round removes at least the outer record, so this ends. With three loops, one of them an
    // island of the last, the first round fills two together and the second round the third.
    while (!records.empty())
        flatFill(bridgeCoplanarLoops(records), nullptr, nullptr, nullptr);
    return 0;
}
