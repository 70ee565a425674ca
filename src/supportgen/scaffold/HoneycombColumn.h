#pragma once

#include "DirectionSlots.h"
#include "NodeList.h"
#include "StandingNode.h"

#include <memory>
#include <vector>

namespace SupportGen {

class SlaTriangle;
class SpaceDiamondNode;

// A column with its boundary neighbours: the nodes whose pillars are picked, marked,
// hidden and collected together with the column's, the column first.
class PillarGroup
{
public:
    StandingNode *const *begin() const { return m_nodes; }
    StandingNode *const *end() const { return m_nodes + m_count; }

private:
    friend class HoneycombColumn;
    StandingNode *m_nodes[4] = {};
    int m_count = 0;
};

// A column of the honeycomb: a platform or an auxiliary node. It links to a neighbour in
// each of its three plan directions (a column of the other grid or a boundary node; the
// links do not own) and keeps the strut joints that climb it, which it owns, so that the
// chains of its three edges share their joints.
class HoneycombColumn : public StandingNode
{
public:
    HoneycombColumn(const Point3d &position, double topHeight) : StandingNode(position, topHeight) {}
    ~HoneycombColumn() override;

    // Null for a direction outside 0 to 2; the setter then does nothing.
    DiamondNode *link(int direction) const { return m_links.at(direction); }
    void setLink(int direction, DiamondNode *node) { m_links.set(direction, node); }

    // Takes the joint over (also when it throws std::bad_alloc: the joint is then freed).
    void addColumnNode(std::unique_ptr<SpaceDiamondNode> node);
    // The first joint whose z differs from z by less than 1e-6, or null.
    SpaceDiamondNode *columnNodeAt(double z) const;
    std::uint32_t columnNodeCount() const { return m_columnNodes.size(); }

    // This column, then the boundary nodes among its links in direction order.
    PillarGroup pillarGroup();
    // Appends the triangles of every pillar of the group that is not hidden.
    void collectPillarTriangles(std::vector<SlaTriangle *> &out);

private:
    DirectionSlots m_links;
    NodeList<SpaceDiamondNode, 3, 3> m_columnNodes;
};

} // namespace SupportGen
