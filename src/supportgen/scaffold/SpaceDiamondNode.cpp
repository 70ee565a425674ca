/*
 * Looks up and stores a joint's chain neighbours, testing the direction index before it touches
 * the slots.
 */
#include "SpaceDiamondNode.h"

#include "LinkDirection.h"

namespace SupportGen {

DiamondNode *SpaceDiamondNode::link(int direction) const
{
    return isLinkDirection(direction) ? m_links[direction] : nullptr;
}

void SpaceDiamondNode::setLink(int direction, DiamondNode *node)
{
    if (isLinkDirection(direction))
        m_links[direction] = node;
}

} // namespace SupportGen
