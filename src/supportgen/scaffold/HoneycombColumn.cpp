#include "HoneycombColumn.h"

#include "BoundaryNode.h"
#include "SpaceDiamondNode.h"

#include <cmath>

namespace SupportGen {

namespace {

// Joints this close in height are one: every chain of a column climbs from z = 0 by the
// same rise and step, so equal heights differ only by rounding.
constexpr double SameJointHeight = 1e-6;

} // namespace

HoneycombColumn::~HoneycombColumn()
{
    m_columnNodes.deleteItems();
}

void HoneycombColumn::addColumnNode(std::unique_ptr<SpaceDiamondNode> node)
{
    m_columnNodes.append(node.get());
    node.release();
}

SpaceDiamondNode *HoneycombColumn::columnNodeAt(double z) const
{
    for (SpaceDiamondNode *node : m_columnNodes)
        if (std::fabs(node->position().z - z) < SameJointHeight)
            return node;
    return nullptr;
}

PillarGroup HoneycombColumn::pillarGroup()
{
    PillarGroup group;
    group.m_nodes[group.m_count++] = this;
    for (DiamondNode *neighbour : m_links)
        if (neighbour && neighbour->kind() == BoundaryKind)
            group.m_nodes[group.m_count++] = static_cast<BoundaryNode *>(neighbour);
    return group;
}

void HoneycombColumn::collectPillarTriangles(std::vector<SlaTriangle *> &out)
{
    for (StandingNode *node : pillarGroup())
        if (node->hasVisiblePillar())
            out.insert(out.end(), node->pillar()->triangles().begin(), node->pillar()->triangles().end());
}

} // namespace SupportGen
