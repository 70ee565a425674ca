#pragma once

#include "DiamondNode.h"
#include "DirectionSlots.h"

namespace SupportGen {

// A strut joint on a column (kind 3): its partner is the joint at the other end of its
// vertical step on the same column, and its links lead to the chain's neighbours on the
// other columns, each under this column's direction index (0 to 2). It owns nothing.
class SpaceDiamondNode : public DiamondNode
{
public:
    explicit SpaceDiamondNode(const Point3d &position) : DiamondNode(position) {}

    int kind() const override { return SpaceDiamondKind; }

    DiamondNode *partner() const { return m_partner; }
    void setPartner(DiamondNode *partner) { m_partner = partner; }
    // Null for a direction outside 0 to 2; the setter then does nothing.
    DiamondNode *link(int direction) const { return m_links.at(direction); }
    void setLink(int direction, DiamondNode *node) { m_links.set(direction, node); }

private:
    DiamondNode *m_partner = nullptr;
    DirectionSlots m_links;
};

} // namespace SupportGen
