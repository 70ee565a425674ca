#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class HoleLoop;
class StlEdge;
class StlShell;
class StlTriangle;
class StlVertex;

// The working lists of one vertex removal at a time: the two stacks of the records its
// fan retires (which the refill takes again), and the ring, chain and hole loops of the
// fan. The object has one for removals on its own thread; removals run side by side on
// the cores each have their own, and those keep for their caller what would change the
// object as a whole: the live-count change and the records made for want of retired ones.
struct VertexRemovalWork
{
    std::vector<StlTriangle *> retiredTriangles;
    std::vector<StlEdge *> retiredEdges;
    std::vector<StlEdge *> ring;
    std::vector<StlVertex *> chain;
    std::deque<HoleLoop *> loops;

    // A record made during a removal on the cores, and the removal's place in the order
    // the removals would have run one by one, so that the arrays get them in that order.
    struct MadeTriangle
    {
        std::size_t order;
        StlTriangle *triangle;
        StlShell *shell; // null: a shell of its own
    };
    struct MadeEdge
    {
        std::size_t order;
        StlEdge *edge;
    };

    // Set while removals run on the cores.
    bool deferred = false;
    std::size_t order = 0;
    std::int64_t liveChange = 0;
    std::vector<MadeTriangle> madeTriangles;
    std::vector<MadeEdge> madeEdges;
};

// While one lives, the vertex removals on its thread use the work it was given.
class RemovalWorkScope
{
public:
    explicit RemovalWorkScope(VertexRemovalWork &work);
    ~RemovalWorkScope();
    RemovalWorkScope(const RemovalWorkScope &) = delete;
    RemovalWorkScope &operator=(const RemovalWorkScope &) = delete;

    // The innermost scope's work on the calling thread, or null.
    static VertexRemovalWork *current();

private:
    VertexRemovalWork *m_previous;
};
