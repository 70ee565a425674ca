#pragma once

class StlEdge;
class StlVertex;

namespace SupportGen {

// A node of a wall chain: a run of outline edges that lie on top of a wall. The edge
// leads from this node's vertex to the next node's; the last node has neither.
struct OutlineNode {
    StlVertex *vertex = nullptr;
    StlEdge *edge = nullptr;
    OutlineNode *next = nullptr;
};

} // namespace SupportGen
