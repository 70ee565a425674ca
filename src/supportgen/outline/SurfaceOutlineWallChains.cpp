// Wall chains: the runs of outline edges that lie on top of a wall (a plain triangle
// beside the edge drops clearly below it), walked in the winding of the surface's
// triangles, then joined where one run ends at the vertex where another starts.

#include "SurfaceOutline.h"

#include "StlEdge.h"
#include "StlVertex.h"

namespace SupportGen {

namespace {

constexpr int Unwalked = 2;

bool isWallTop(const StlEdge *e)
{
    return e && e->hasPlainNeighbourClearlyBelow();
}

void deleteChain(OutlineNode *node)
{
    while (node) {
        OutlineNode *next = node->next;
        delete node;
        node = next;
    }
}

OutlineNode *lastNode(OutlineNode *node)
{
    while (node->next)
        node = node->next;
    return node;
}

// Appends a node after tail and returns it.
OutlineNode *append(OutlineNode *tail, StlVertex *vertex, StlEdge *edge)
{
    tail->next = new OutlineNode{vertex, edge, nullptr};
    return tail->next;
}

} // namespace

// The vector holds bare node pointers, so the nodes are freed one by one before it goes.
void SurfaceOutline::clearWallChains()
{
    if (!m_wallChains)
        return;
    for (OutlineNode *head : *m_wallChains)
        deleteChain(head);
    m_wallChains.reset();
}

// Each node holds a vertex and the edge to the next node's vertex; the last node has no edge. With
// A-B and B-C wall tops and C-D not, a walk from A-B gives A, B, C.
void SurfaceOutline::buildWallChains()
{
    if (m_edges.empty())
        return;
    clearWallChains();
    m_wallChains = std::make_unique<std::vector<OutlineNode *>>();
    // A finished build leaves 0 on the edges, and the loop below skips edges with 0.
    for (StlEdge *e : m_edges)
        e->setState(Unwalked);
    const auto id = static_cast<std::uint32_t>(m_id);
    for (StlEdge *r : m_edges) {
        if (r->state() == 0)
            continue;
        if (!isWallTop(r)) {
            r->setState(0);
            continue;
        }
        // The walk only goes forward from r, so a run entered midway leaves its earlier edges to
        // another chain, which joinWallChains can put in front.
        const bool forward = r->runsWithSurfaceTriangle(id);
        StlVertex *start = r->vertex(forward ? 0 : 1);
        StlVertex *end = r->vertex(forward ? 1 : 0);
        auto *head = new OutlineNode{start, r, nullptr};
        m_wallChains->push_back(head);
        r->setState(0);
        OutlineNode *tail = head;
        StlEdge *current = r;
        // From here on, end is the vertex reached but not yet stored, next the one after it and
        // current the edge between them.
        StlVertex *next = end->nextOutlineVertex(id, current);
        for (;;) {
            current->setState(0);
            if (!next || !isWallTop(current)) {
                append(tail, end, nullptr);
                break;
            }
            if (next == start) {
                // The run closed on itself: carry on along another edge leaving start.
                StlEdge *previous = current;
                // The call moves current on, which is why the closing edge was kept in previous. A
                // ring A, B, C with nothing beyond A ends up as A, B, C, A.
                StlVertex *beyond = start->nextOutlineVertex(id, current);
                if (beyond) {
                    tail = append(tail, end, previous);
                    end = start;
                    next = beyond;
                    if (isWallTop(current))
                        continue;
                    append(tail, end, nullptr);
                } else {
                    tail = append(tail, end, current);
                    append(tail, start, nullptr);
                }
                break;
            }
            tail = append(tail, end, current);
            end = next;
            next = end->nextOutlineVertex(id, current);
        }
    }
}

// Only an end meeting a start is joined, which keeps the winding. Joining creates no new end
// vertices, so once no later chain fits chain k, it is finished.
void SurfaceOutline::joinWallChains()
{
    if (!m_wallChains)
        return;
    std::vector<OutlineNode *> &chains = *m_wallChains;
    for (std::size_t k = 0; k < chains.size(); ++k) {
        bool joined = true;
        while (joined) {
            // A join moves an end of chain k and shortens the list, so the scan starts again at k
            // + 1.
            joined = false;
            for (std::size_t j = k + 1; j < chains.size() && !joined; ++j) {
                OutlineNode *last = lastNode(chains[k]);
                OutlineNode *laterLast = lastNode(chains[j]);
                if (chains[j]->vertex == last->vertex) {
                    // Both chains hold the common vertex, so the last node takes over the edge and
                    // successor of the later head, which is freed: A, B, C and C, D become A, B,
                    // C, D.
                    OutlineNode *first = chains[j];
                    last->edge = first->edge;
                    last->next = first->next;
                    delete first;
                    chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                } else if (laterLast->vertex == chains[k]->vertex) {
                    OutlineNode *first = chains[k];
                    laterLast->edge = first->edge;
                    laterLast->next = first->next;
                    delete first;
                    chains[k] = chains[j];
                    chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
        }
    }
}

} // namespace SupportGen
