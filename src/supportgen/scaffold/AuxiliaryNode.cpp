#include "AuxiliaryNode.h"

#include "BoundaryNode.h"
#include "PlatformNode.h"

namespace SupportGen {

namespace {

// The platform neighbour under link k shows this node its panel of this direction.
constexpr int PanelTowardAuxiliary[3] = {2, 0, 1};

// The neighbour under link k still needs this node's pillar.
bool keepsPillar(DiamondNode *neighbour, int link)
{
    if (!neighbour)
        return false;
    if (neighbour->kind() == DiamondNode::PlatformKind)
        return static_cast<PlatformNode *>(neighbour)->panelVisible(PanelTowardAuxiliary[link]);
    if (neighbour->kind() != DiamondNode::BoundaryKind)
        return false;
    auto *boundary = static_cast<BoundaryNode *>(neighbour);
    boundary->hidePillarIfMarked();
    return boundary->hasVisiblePillar();
}

} // namespace

void AuxiliaryNode::panelDeleted()
{
    hidePillarIfMarked();
    for (int k = 0; k < 3; ++k)
        if (keepsPillar(link(k), k))
            return;
    hidePillar();
}

} // namespace SupportGen
