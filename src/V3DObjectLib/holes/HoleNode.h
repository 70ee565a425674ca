#pragma once

#include "HoleShare.h"
#include "Point3d.h"
#include "RecordPool.h"
#include "RecordStash.h"
#include "StlVertex.h"

// One corner of a hole loop: a mesh vertex, its two neighbours on the ring, and the
// values the ear choice reads, the cosine of the interior angle and a reflex flag. Loops
// are made by the million during reduction, so nodes come from a pool of their own. The
// pool keeps enough empty chunks for the three million nodes of a million-triangle
// reduction pass, so that the next pass reuses them.
//
// The share counter is absent until a bridge is built through the node: the copies of
// a bridge end share one counter, and a node whose counter is above zero is not chosen
// as a new bridge end.
class HoleNode : public PooledRecord<HoleNode, 96>
{
public:
    using Pooled = PooledRecord<HoleNode, 96>;
    // Through the thread's RecordStash<HoleNode> while one lives (see RecordStash).
    static void *operator new(std::size_t size) { return RecordStash<HoleNode>::take(size); }
    static void *operator new(std::size_t, void *where) noexcept { return where; }
    static void operator delete(void *block, std::size_t size) { RecordStash<HoleNode>::give(block, size); }
    static void allocateRecords(std::size_t count, void **blocks) { RecordStash<HoleNode>::takeMany(count, blocks); }
    static void releaseRecords(std::size_t count, void *const *blocks)
    {
        RecordStash<HoleNode>::giveMany(count, blocks);
    }

    // No neighbours, cosine 0, reflex, no share counter.
    explicit HoleNode(StlVertex *vertex) : m_vertex(vertex) {}
    HoleNode(const HoleNode &) = delete;
    HoleNode &operator=(const HoleNode &) = delete;

    StlVertex *point() const { return m_vertex; }
    void setPoint(StlVertex *vertex) { m_vertex = vertex; }
    // The vertex's position; inline, as every loop measure reads it per node.
    Point3d position() const { return m_vertex->position(); }

    HoleNode *next() const { return m_next; }
    void setNext(HoleNode *n) { m_next = n; }
    HoleNode *prev() const { return m_prev; }
    void setPrev(HoleNode *n) { m_prev = n; }
    // this → n, both directions.
    void linkTo(HoleNode *n)
    {
        m_next = n;
        n->m_prev = this;
    }

    // 1 is a zero-width spike, -1 a straight corner.
    double cosine() const { return m_cosine; }
    void setCosine(double c) { m_cosine = c; }
    bool isReflex() const { return m_reflex; }
    void setReflex(bool on) { m_reflex = on; }

    // A copy of the shared handle (null when absent).
    HoleShare attachment() const { return m_share; }
    void setAttachment(HoleShare share) { m_share = std::move(share); }
    // Creates the counter at 0 when absent, then adds 1.
    void addShare();
    // The counter's value, 0 when absent.
    int shareCount() const { return m_share ? *m_share : 0; }

    // Removes a spike whose tip is this node, then recomputes the cosine and the reflex
    // flag of the surviving node against the vertex normal (update) or against n
    // (updateWithNormal). Returns the surviving node: this one, the ring node where the
    // spike was cut off (this node then is freed, and the owning loop must reload its
    // list from the result), or null when the whole ring is one back-and-forth path
    // (nothing changes).
    HoleNode *update();
    HoleNode *updateWithNormal(const Point3d &n);
    // The cosine and reflex flag alone, with no spike removal (a tip gets cosine 1).
    void evaluate();
    void evaluateWithNormal(const Point3d &n);

private:
    StlVertex *m_vertex;
    HoleNode *m_next = nullptr;
    HoleNode *m_prev = nullptr;
    double m_cosine = 0;
    HoleShare m_share;
    bool m_reflex = true;
};
