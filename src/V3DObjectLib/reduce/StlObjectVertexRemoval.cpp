#include "StlObject.h"

#include "HoleLoop.h"
#include "HoleLoopQueue.h"
#include "ReductionCandidate.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>

// One step of the triangle reduction: a vertex's fan is retired onto the reduction
// stacks, the ring it leaves is chained into hole loops, and the loops are filled again
// from the retired records.

namespace {

// The ring edge's two ends in the order of the fan triangle it lost, which runs against
// the triangle still on it: the refill then faces the way the fan did.
void orderedEnds(const StlEdge &e, StlVertex *&from, StlVertex *&to)
{
    from = e.vertex(0);
    to = e.vertex(1);
    for (std::uint32_t i = 0; i < e.triangleCount(); ++i) {
        const StlTriangle *t = e.triangleAt(static_cast<int>(i));
        if (!t || t->isDeleted())
            continue;
        for (int slot = 0; slot < 3; ++slot)
            if (t->vertex(slot) == from && t->vertex((slot + 1) % 3) == to)
                std::swap(from, to);
        return;
    }
}

// Takes the first ring edge with an end at v off the ring and returns its other end;
// null when none has.
StlVertex *takeEdgeAt(std::vector<StlEdge *> &ring, const StlVertex *v)
{
    for (auto it = ring.begin(); it != ring.end(); ++it) {
        StlEdge *e = *it;
        if (e->vertex(0) != v && e->vertex(1) != v)
            continue;
        ring.erase(it);
        return e->vertex(0) == v ? e->vertex(1) : e->vertex(0);
    }
    return nullptr;
}

// The first ring edge of kind Border taken off the ring, its ends in fan order into
// chain; false when the ring holds none.
bool startChain(std::vector<StlEdge *> &ring, std::vector<StlVertex *> &chain)
{
    const auto border = std::find_if(ring.begin(), ring.end(), [](const StlEdge *e) {
        return e->kind() == EdgeKind::Border;
    });
    if (border == ring.end())
        return false;
    StlVertex *from = nullptr;
    StlVertex *to = nullptr;
    orderedEnds(**border, from, to);
    ring.erase(border);
    chain.assign({from, to});
    return true;
}

// The triangle records the removal leaves behind sit at the vertex's list as deleted
// entries; the vertex is to hold none.
void clearTriangleList(StlVertex &v)
{
    while (v.triangleCount() > 0)
        v.removeTriangle(v.triangleAt(v.triangleCount() - 1));
}

// Scratch 2 at a neighbour of a crease vertex means "keep the crease through me"; a 2
// left over from an earlier removal of this batch would split the hole at the wrong
// node, so it becomes 1, which postpones the vertex just as well.
void demoteOldCreaseFlags(const StlVertex &v)
{
    for (std::uint32_t i = 0; i < v.triangleCount(); ++i) {
        const StlTriangle *t = v.triangleAt(i);
        if (t->isDeleted())
            continue;
        for (int slot = 0; slot < 3; ++slot)
            if (t->vertex(slot)->flags() == 2)
                t->vertex(slot)->setFlags(1);
    }
}

} // namespace

void StlObject::removeVertex(const ReductionCandidate &candidate)
{
    StlVertex *v = candidate.vertex;
    VertexRemovalWork &work = removalWork();
    std::vector<StlEdge *> &ring = work.ring;
    work.retiredTriangles.clear();
    work.retiredEdges.clear();
    ring.clear();
    if (candidate.vertexClass == ReductionCandidate::Crease) {
        demoteOldCreaseFlags(*v);
        v->removeCreaseFan(*this, ring);
    } else {
        v->removeFan(*this, ring);
    }
    // A mesh read without edges gives a ring of nulls: its holes cannot be traced.
    ring.erase(std::remove(ring.begin(), ring.end(), nullptr), ring.end());

    if (candidate.vertexClass == ReductionCandidate::Border) {
        chainRingOpen(ring);
        for (HoleLoop *loop : work.loops)
            loop->setVerticesFlag(1);
    } else if (ring.size() > 1) {
        chainRingIntoLoops(ring);
        if (candidate.vertexClass == ReductionCandidate::Crease)
            splitLoopsAtCrease();
        else
            for (HoleLoop *loop : work.loops)
                loop->setVerticesFlag(1);
    }
    fillLoopQueue(work.loops);
    clearTriangleList(*v);
}

void StlObject::chainRingIntoLoops(std::vector<StlEdge *> &left)
{
    std::vector<StlVertex *> &chain = removalWork().chain;
    while (startChain(left, chain)) {
        while (StlVertex *next = takeEdgeAt(left, chain.back())) {
            if (next == chain.front())
                break;
            chain.push_back(next);
        }
        queueRingLoop(chain);
    }
}

void StlObject::chainRingOpen(std::vector<StlEdge *> &left)
{
    std::vector<StlVertex *> &chain = removalWork().chain;
    if (!startChain(left, chain))
        return;
    while (StlVertex *next = takeEdgeAt(left, chain.back()))
        chain.push_back(next);
    while (StlVertex *previous = takeEdgeAt(left, chain.front()))
        chain.insert(chain.begin(), previous);
    queueRingLoop(chain);
}

void StlObject::queueRingLoop(const std::vector<StlVertex *> &chain)
{
    if (chain.size() < 3)
        return;
    auto *loop = new HoleLoop(this);
    loop->buildFromEdges(chain);
    removalWork().loops.push_back(loop);
}

void StlObject::splitLoopsAtCrease()
{
    std::deque<HoleLoop *> &loops = removalWork().loops;
    for (std::size_t i = 0, count = loops.size(); i < count; ++i) {
        HoleLoop *loop = loops.front();
        loops.pop_front();
        if (loop->isEmpty()) {
            delete loop;
            continue;
        }
        loop->setFreeVerticesFlag(1);
        HoleLoop *piece = loop->splitAtMarkedNodes();
        loops.push_back(loop);
        if (piece) {
            loop->updateNodes();
            piece->updateNodes();
            loops.push_back(piece);
        }
    }
}

void StlObject::fillLoopQueue(std::deque<HoleLoop *> &loops)
{
    std::size_t nodes = 0;
    for (const HoleLoop *loop : loops)
        nodes += loop->nodeCount();
    runLoopQueue(
        loops, flatRoundLimit(nodes), [](HoleLoop &l) { return l.fillRecursive(); }, [](HoleLoop &) {},
        "Reduction fill");
}
