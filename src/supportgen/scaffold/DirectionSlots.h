#pragma once

namespace SupportGen {

class DiamondNode;

// Three node pointers of a lattice node, one per plan direction 0 to 2 (links, chain
// starts). Any other direction names no neighbour: it reads null and writes nothing.
// The slots never own.
class DirectionSlots
{
public:
    static bool isDirection(int direction) { return direction >= 0 && direction <= 2; }

    DiamondNode *at(int direction) const { return isDirection(direction) ? m_nodes[direction] : nullptr; }
    void set(int direction, DiamondNode *node)
    {
        if (isDirection(direction))
            m_nodes[direction] = node;
    }
    DiamondNode *const *begin() const { return m_nodes; }
    DiamondNode *const *end() const { return m_nodes + 3; }

private:
    DiamondNode *m_nodes[3] = {nullptr, nullptr, nullptr};
};

} // namespace SupportGen
