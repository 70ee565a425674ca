#pragma once

#include "StandingNode.h"

namespace SupportGen {

// Where a lattice edge meets the surface's outline (kind 4): a column of its own,
// climbed by a vertical chain of boundary nodes (upper and lower). Its owner is the
// chain node it is tied to, or the platform or auxiliary node that made it; neither the
// owner nor the chain neighbours are owned. It owns its pillar. Top height starts at 0.
class BoundaryNode : public StandingNode
{
public:
    explicit BoundaryNode(const Point3d &position) : StandingNode(position, 0.0) {}

    int kind() const override { return BoundaryKind; }

    DiamondNode *owner() const { return m_owner; }
    void setOwner(DiamondNode *owner) { m_owner = owner; }
    BoundaryNode *upper() const { return m_upper; }
    void setUpper(BoundaryNode *upper) { m_upper = upper; }
    BoundaryNode *lower() const { return m_lower; }
    void setLower(BoundaryNode *lower) { m_lower = lower; }

private:
    DiamondNode *m_owner = nullptr;
    BoundaryNode *m_upper = nullptr;
    BoundaryNode *m_lower = nullptr;
};

} // namespace SupportGen
